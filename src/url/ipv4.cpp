/*
 * Recognises, converts and prints IPv4 addresses, including short forms and mixed radices.
 * ends_in_a_number tells whether a domain has to be read as an address; parse_ipv4 then splits at
 * dots, reads the parts with parse_ipv4_number and packs them into 32 bits. Ranges are checked
 * only in parse_ipv4, because a part's limit depends on its position and on the number of parts.
 */
#include "url/ipv4.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "url/code_points.h"

namespace vibrel::url {
namespace {

constexpr std::string_view kInvalidIpv4 = "invalid IPv4 address";

// Anything above this is out of range however it is used; clamping keeps long
// digit strings from overflowing.
constexpr std::uint64_t kNumberCeiling = std::uint64_t{1} << 40;

// Gives nullopt for empty text or a digit outside the radix. A bare "0x" has no digits left after
// its prefix and yields 0, while a lone "0" is read as decimal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    unsigned digit = 0;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = static_cast<unsigned>(hex_value(c));
    } else if (c >= '0' && c < static_cast<char>('0' + std::min(radix, 10u))) {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    // Before the clamp the value is at most 2^40 * 16 + 15, which fits easily in 64 bits.
    value = std::min(value * radix + digit, kNumberCeiling);
  }
  return value;
}

std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  // "09" counts as a number here although it is not valid octal, so parse_ipv4 rejects it instead
  // of it passing as a name.
  if (all_digits) return true;
  return parse_ipv4_number(last).has_value();
}

std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  // Drops one trailing dot. A lone empty part is kept and fails as a number, so numbers is not
  // empty below.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::unexpected(ParseError{std::string(kInvalidIpv4)});
  std::vector<std::uint64_t> numbers;
  numbers.reserve(parts.size());
  for (std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::unexpected(ParseError{std::string(kInvalidIpv4)});
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::unexpected(ParseError{std::string(kInvalidIpv4)});
  }
  // With n parts the last one covers 5 - n bytes: "1.2.3" allows it up to 65535 and becomes
  // 0x01020003, or 1.2.0.3. A single part needs a shift by 32, hence the 64-bit type.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::unexpected(ParseError{std::string(kInvalidIpv4)});
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  out.reserve(15);
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.append(std::to_string((address >> shift) & 0xFF));
    if (shift != 0) out.push_back('.');
  }
  return out;
}

}  // namespace vibrel::url
