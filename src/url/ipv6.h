#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "url/parse_error.h"

namespace vibrel::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Parses the text between the brackets: hex pieces, one optional "::" and an
// optional embedded IPv4 address at the end.
std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input);

// Lower-case hex pieces without leading zeros; the first longest run of two
// or more zero pieces becomes "::". No brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace vibrel::url
