#pragma once

#include <string>
#include <string_view>

namespace vibrel::url {

bool is_valid_utf8(std::string_view bytes);

// Decodes and re-encodes UTF-8 the way the Encoding Standard's decoder does:
// each maximal ill-formed subsequence becomes U+FFFD; a BOM is kept.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace vibrel::url
