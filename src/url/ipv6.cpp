/*
 * Converts between IPv6 text and eight 16-bit pieces. parse_ipv6 scans from left to right, storing
 * pieces in order and noting in compress where those after "::" begin; once the scan is over it
 * moves these to the end, which leaves zeros in the gap. serialize_ipv6 works in two passes, first
 * choosing the zero run to shorten and then writing the pieces.
 */
#include "url/ipv6.h"

#include <optional>
#include <utility>

#include "url/code_points.h"

namespace vibrel::url {
namespace {

constexpr std::string_view kInvalidIpv6 = "invalid IPv6 address";

std::unexpected<ParseError> invalid() {
  return std::unexpected(ParseError{std::string(kInvalidIpv6)});
}

}  // namespace

std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input) {
  // The zero start matters: pieces skipped by "::" are not written, and the IPv4 branch builds on
  // the old value.
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at_end = [&] { return pointer >= input.size(); };

  if (!input.empty() && input[0] == ':') {
    if (input.size() < 2 || input[1] != ':') return invalid();
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (!at_end()) {
    if (piece_index == 8) return invalid();
    // A single separator is consumed after its piece further down, so a colon seen here is the
    // second one of "::". It takes up one piece index of its own.
    if (input[pointer] == ':') {
      if (compress) return invalid();
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !at_end() && is_ascii_hex_digit(input[pointer])) {
      value = value * 16 + static_cast<unsigned>(hex_value(input[pointer]));
      ++pointer;
      ++length;
    }
    if (!at_end() && input[pointer] == '.') {
      if (length == 0) return invalid();
      // The digits just read as hex were the first decimal number, so step back and read them
      // again. The IPv4 part fills two pieces and must therefore start at index 6 or lower.
      pointer -= length;
      if (piece_index > 6) return invalid();
      int numbers_seen = 0;
      while (!at_end()) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (input[pointer] == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return invalid();
          }
        }
        if (at_end() || !is_ascii_digit(input[pointer])) return invalid();
        while (!at_end() && is_ascii_digit(input[pointer])) {
          const auto number = static_cast<unsigned>(input[pointer] - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return invalid();
          } else {
            *ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return invalid();
          ++pointer;
        }
        // Two numbers share a piece: 192 then 168 gives 192 * 256 + 168 = 0xC0A8.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return invalid();
      break;
    }
    if (!at_end() && input[pointer] == ':') {
      ++pointer;
      if (at_end()) return invalid();
    } else if (!at_end()) {
      return invalid();
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // For "1::2" the scan leaves 1 at index 0 and 2 at index 2, with compress 2 and piece_index 3.
    // One swap moves the 2 to index 7. Going from the back keeps the order of several pieces.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return invalid();
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // Find the first longest run of zero pieces; a single zero is not compressed.
  std::optional<std::size_t> compress;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    // Being strictly greater keeps the earlier of two equal runs.
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out;
  out.reserve(39);
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress && *compress == i) {
      // The piece before has already written its own colon, so one more completes "::"; at index 0
      // both are needed.
      out.append(i == 0 ? "::" : ":");
      ignore_zero = true;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Skips leading zeros, but the last digit is written regardless, so a zero piece prints "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

}  // namespace vibrel::url
