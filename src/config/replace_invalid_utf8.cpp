/*
 * Walks the bytes once, copying each well-formed sequence unchanged and putting a replacement
 * character where one breaks off. The lead byte fixes the expected length and the range of the
 * second byte, and the main loop counts how many bytes fit.
 */
#include "config/replace_invalid_utf8.h"

namespace vibrel {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

struct Lead {
  std::size_t length;  // 0: not a lead byte
  unsigned char second_min;
  unsigned char second_max;
};

// The second byte's range is what rules out overlong forms, surrogates and code
// points above U+10FFFF; later continuation bytes are always 80..BF.
constexpr Lead lead_of(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  // Must be tested before the E1..EF range, which includes ED and would let surrogates through.
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  // Only a starting size: a lone bad byte grows to three.
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Lead lead = lead_of(static_cast<unsigned char>(bytes[i]));
    std::size_t matched = lead.length == 0 ? 0 : 1;
    while (matched > 0 && matched < lead.length && i + matched < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[i + matched]);
      const bool fits = matched == 1 ? (byte >= lead.second_min && byte <= lead.second_max)
                                     : (byte >= 0x80 && byte <= 0xBF);
      if (!fits) break;
      ++matched;
    }
    if (matched != 0 && matched == lead.length) {
      out.append(bytes.substr(i, matched));
      i += matched;
    } else {
      out.append(kReplacementCharacter);
      // Skips only the bytes that fitted, so the offending byte is read afresh. E2 82 41 gives one
      // replacement character and then "A"; a byte that cannot lead is skipped alone, which keeps
      // the loop moving.
      i += matched == 0 ? 1 : matched;
    }
  }
  return out;
}

}  // namespace vibrel
