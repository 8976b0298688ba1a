#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "url/parse_error.h"

namespace vibrel::url {

// UTS #46 ToASCII with the options the URL Standard sets (hyphens unchecked,
// bidi and joiner rules checked, non-transitional), followed by the rejection
// of empty results and of code points no domain may hold. be_strict turns on
// the STD3 rules and the DNS length limits. Input is UTF-8; ill-formed
// sequences count as U+FFFD and so fail.
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain,
                                                       bool be_strict = false);

}  // namespace vibrel::url
