#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "url/parse_error.h"

namespace vibrel::url {

// Parses a host and returns it serialised: "[...]" for IPv6, dotted IPv4, an
// ASCII domain, or (for non-special schemes, is_opaque) the percent-encoded
// opaque host. The input must not be empty unless is_opaque.
std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque);

}  // namespace vibrel::url
