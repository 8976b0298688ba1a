#pragma once
// The answer to one request for the local origin, ready to hand to the engine.

#include <cstdint>
#include <string>
#include <vector>

namespace vibrel {

struct ResponseHeader {
  std::string name;
  std::string value;

  bool operator==(const ResponseHeader&) const = default;
};

struct LocalResponse {
  std::uint16_t status = 0;
  std::vector<ResponseHeader> headers;  // sent in this order, nothing added
  std::string body;                     // bytes
};

}  // namespace vibrel
