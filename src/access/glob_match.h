#pragma once
// Shell-style wildcard matching over a whole text, as the grant tables and the
// link scopes use it: `*` matches any run of characters, "/" included; `?`
// matches one character; `[abc]`, `[a-z]` and `[!a-z]` match one character of a
// class. Matching is case-sensitive and byte-wise. A `[` without its closing `]`
// stands for itself.

#include <string_view>

namespace vibrel {

bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace vibrel
