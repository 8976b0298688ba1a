#pragma once
// Z85, the ZeroMQ Base-85 text form of binary data: each group of four bytes,
// read most-significant first, becomes five characters, most significant first.

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace vibrel {

enum class Z85Error { LengthNotMultipleOfFour };

std::expected<std::string, Z85Error> z85_encode(std::span<const std::byte> bytes);

}  // namespace vibrel
