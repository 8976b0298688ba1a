#pragma once
// The answer to one request for the local origin, ready to hand to the engine.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/web_view.h"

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

// The same answer in the form the engine takes it.
inline platform::SchemeResponse to_scheme_response(const LocalResponse& response) {
  platform::SchemeResponse out;
  out.status = response.status;
  for (const auto& header : response.headers) out.headers.emplace_back(header.name, header.value);
  out.body.assign(response.body.begin(), response.body.end());
  return out;
}

}  // namespace vibrel
