/*
 * Decides whether a UTF-8 domain mixes writing directions acceptably, using ICU direction classes
 * as one-bit masks so that a set of classes is a single integer. split_labels decodes, classifies
 * and cuts at dots in one pass, and also reports whether right-to-left text or Arabic numbers
 * occur. Without them passes_bidi_check accepts at once; otherwise it walks the labels left to
 * right, applies satisfies_bidi_rule to those that are not plain ASCII, and remembers whether a
 * right-to-left one has gone by.
 */
#include "url/bidi_rule.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

namespace vibrel::url {
namespace {

constexpr std::uint32_t mask(UCharDirection direction) { return std::uint32_t{1} << direction; }

constexpr std::uint32_t kRightToLeft = mask(U_RIGHT_TO_LEFT) | mask(U_RIGHT_TO_LEFT_ARABIC);
constexpr std::uint32_t kMakesBidiDomain = kRightToLeft | mask(U_ARABIC_NUMBER);
constexpr std::uint32_t kNeutralsAndNumbers =
    mask(U_EUROPEAN_NUMBER) | mask(U_EUROPEAN_NUMBER_SEPARATOR) | mask(U_COMMON_NUMBER_SEPARATOR) |
    mask(U_EUROPEAN_NUMBER_TERMINATOR) | mask(U_OTHER_NEUTRAL) | mask(U_BOUNDARY_NEUTRAL) |
    mask(U_DIR_NON_SPACING_MARK);
constexpr std::uint32_t kAllowedInRtl = kRightToLeft | mask(U_ARABIC_NUMBER) | kNeutralsAndNumbers;
constexpr std::uint32_t kAllowedInLtr = mask(U_LEFT_TO_RIGHT) | kNeutralsAndNumbers;
constexpr std::uint32_t kRtlEnd = kRightToLeft | mask(U_EUROPEAN_NUMBER) | mask(U_ARABIC_NUMBER);
constexpr std::uint32_t kLtrEnd = mask(U_LEFT_TO_RIGHT) | mask(U_EUROPEAN_NUMBER);

struct Label {
  std::vector<std::uint32_t> directions;  // one mask per code point
  // Only lower-case letters keep this true, so the input has to be case-mapped already.
  bool ldh = true;
  bool starts_with_digit = false;
};

std::vector<Label> split_labels(std::string_view domain, bool& is_bidi_domain) {
  std::vector<Label> labels(1);
  is_bidi_domain = false;
  std::int32_t at = 0;
  const auto length = static_cast<std::int32_t>(domain.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(domain.data());
  while (at < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c == '.') {
      labels.emplace_back();
      continue;
    }
    Label& label = labels.back();
    // U8_NEXT gives a negative value for an ill-formed sequence; it is classed as neutral and also
    // clears ldh.
    const std::uint32_t direction = c < 0 ? mask(U_OTHER_NEUTRAL) : mask(u_charDirection(c));
    if (label.directions.empty()) label.starts_with_digit = c >= '0' && c <= '9';
    label.directions.push_back(direction);
    label.ldh = label.ldh && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    is_bidi_domain = is_bidi_domain || (direction & kMakesBidiDomain) != 0;
  }
  return labels;
}

// The list must not be empty, because front() is read at once; the caller skips empty labels. The
// first code point fixes the label's direction, and with it the allowed classes and endings.
bool satisfies_bidi_rule(const std::vector<std::uint32_t>& directions) {
  const bool rtl = (directions.front() & kRightToLeft) != 0;
  if (!rtl && directions.front() != mask(U_LEFT_TO_RIGHT)) return false;
  const std::uint32_t allowed = rtl ? kAllowedInRtl : kAllowedInLtr;
  bool european_number = false;
  bool arabic_number = false;
  for (std::uint32_t direction : directions) {
    if ((direction & allowed) == 0) return false;
    european_number = european_number || direction == mask(U_EUROPEAN_NUMBER);
    arabic_number = arabic_number || direction == mask(U_ARABIC_NUMBER);
  }
  if (rtl && european_number && arabic_number) return false;
  // Trailing combining marks do not count as the ending, so the test looks at what they attach to.
  // Stopping at 1 keeps the index valid.
  std::size_t end = directions.size();
  while (end > 1 && directions[end - 1] == mask(U_DIR_NON_SPACING_MARK)) --end;
  return (directions[end - 1] & (rtl ? kRtlEnd : kLtrEnd)) != 0;
}

}  // namespace

bool passes_bidi_check(std::string_view unicode_domain) {
  bool is_bidi_domain = false;
  const std::vector<Label> labels = split_labels(unicode_domain, is_bidi_domain);
  if (!is_bidi_domain) return true;
  bool after_rtl_label = false;
  for (const Label& label : labels) {
    if (label.directions.empty()) continue;
    if (label.ldh) {
      if (after_rtl_label && label.starts_with_digit) return false;
      continue;
    }
    if (!satisfies_bidi_rule(label.directions)) return false;
    // A left-to-right label that passed holds none of these classes, so only right-to-left labels
    // set the flag.
    for (std::uint32_t direction : label.directions) {
      after_rtl_label = after_rtl_label || (direction & kMakesBidiDomain) != 0;
    }
  }
  return true;
}

}  // namespace vibrel::url
