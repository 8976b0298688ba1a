#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "url/parse_error.h"

namespace vibrel::url {

// Whether a domain's last label (ignoring one trailing dot) is a number, which
// makes the whole host an IPv4 address or an error.
bool ends_in_a_number(std::string_view domain);

// Parses 1 to 4 dot-separated numbers, each decimal, octal ("0" prefix) or
// hexadecimal ("0x" prefix), the last one filling the remaining bytes.
std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);

}  // namespace vibrel::url
