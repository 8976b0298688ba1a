#pragma once
// Turns arbitrary bytes into valid UTF-8: each maximal ill-formed subsequence
// becomes one U+FFFD, the usual practice of browsers and the Unicode standard.

#include <string>
#include <string_view>

namespace vibrel {

std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace vibrel
