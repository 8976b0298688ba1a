/*
 * Writes binary data as printable text, treating each four bytes as one 32-bit number and spelling
 * it as five base-85 digits.
 */
#include "shell/z85.h"

#include <cstdint>
#include <string_view>

namespace vibrel {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

}  // namespace

std::expected<std::string, Z85Error> z85_encode(std::span<const std::byte> bytes) {
  if (bytes.size() % 4 != 0) return std::unexpected(Z85Error::LengthNotMultipleOfFour);
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      value = (value << 8) | std::to_integer<std::uint32_t>(bytes[i + j]);
    }
    char group[5];
    // Remainders yield the lowest digit first, so the group fills from its end: bytes 0, 0, 0, 86
    // give 86 = 1 * 85 + 1, hence "00011".
    for (int k = 4; k >= 0; --k) {
      group[k] = kAlphabet[value % 85];
      value /= 85;
    }
    text.append(group, sizeof group);
  }
  return text;
}

}  // namespace vibrel
