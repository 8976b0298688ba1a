/*
 * Checks and repairs UTF-8 with one shared step: sequence_length() judges the bytes at a position
 * and reports a complete sequence or how much to skip. is_valid_utf8() stops at the first
 * ill-formed one, while to_valid_utf8() goes on and writes one replacement character per skipped
 * part. Both advance by at least one byte a step, so they end on any input.
 */
#include "url/utf8.h"

#include <cstddef>

namespace vibrel::url {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed sequence that starts at `at`, or 0 when it is
// ill-formed; then `skip` says how many bytes form the ill-formed subpart.
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& skip) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  skip = 1;
  if (lead < 0x80) return 1;
  std::size_t needed = 0;
  // These limits hold for the second byte alone; the loop resets them after it. The narrowed ones
  // shut out overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (at + i >= bytes.size()) return 0;
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    if (byte < lower || byte > upper) return 0;
    lower = 0x80;
    upper = 0xBF;
    // Grows with each accepted byte, so the byte that fails is not swallowed: E2 82 41 ends with
    // skip 2, which gives one replacement character and then a normal "A".
    skip = i + 1;
  }
  return needed + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    std::size_t skip = 0;
    const std::size_t length = sequence_length(bytes, at, skip);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t skip = 0;
    const std::size_t length = sequence_length(bytes, at, skip);
    if (length == 0) {
      out.append(kReplacementCharacter);
      at += skip;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace vibrel::url
