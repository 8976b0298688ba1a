#pragma once
// Percent-decoding of a URL path. A "%" that is not followed by two hexadecimal
// digits is kept as it is; the result is bytes, not necessarily valid UTF-8.

#include <string>
#include <string_view>

namespace vibrel {

std::string percent_decode(std::string_view text);

}  // namespace vibrel
