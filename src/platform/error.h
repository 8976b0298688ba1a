#pragma once
// The error value that platform operations return. `description` is the text the
// fatal messages and the bridge replies are built from.

#include <string>

namespace vibrel::platform {

struct Error {
  std::string description;
};

}  // namespace vibrel::platform
