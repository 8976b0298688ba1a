#pragma once

#include <string>

namespace vibrel::url {

// Why an input is not a URL, in words a person can read ("invalid host").
struct ParseError {
  std::string description;
};

}  // namespace vibrel::url
