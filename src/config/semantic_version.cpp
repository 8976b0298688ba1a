/*
 * Parses a version by cutting optional parts off the end, build metadata first and then the
 * pre-release, until only the three numbers remain. Each part is checked as it is cut, and the
 * first failure ends the parse with an error naming that part.
 */
#include "config/semantic_version.h"

#include <charconv>

namespace vibrel {
namespace {

bool identifiers_valid(std::string_view text, bool numeric_without_leading_zero) {
  if (text.empty()) return false;
  std::size_t start = 0;
  // The "<=" gives a trailing dot one more round: "a." leaves start at 2, equal to the size, and
  // the empty part found there is refused.
  while (start <= text.size()) {
    std::size_t end = text.find('.', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    if (part.empty()) return false;
    bool all_digits = true;
    for (char c : part) {
      bool alnum =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!alnum) return false;
      if (c < '0' || c > '9') all_digits = false;
    }
    // With the flag set, "01" is refused while "0" and "0a" pass. Build metadata is checked
    // without it, so "01" is valid there.
    if (numeric_without_leading_zero && all_digits && part.size() > 1 && part[0] == '0')
      return false;
    start = end + 1;
  }
  return true;
}

std::expected<std::uint64_t, VersionError> number(std::string_view part, const char* name) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars stops at the first non-digit, so "1x" parses as 1 and only the end check refuses
  // it. A value beyond 64 bits is reported through ec.
  if (part.empty() || ec != std::errc{} || end != part.data() + part.size() ||
      (part.size() > 1 && part[0] == '0')) {
    return std::unexpected(VersionError{std::string("invalid ") + name + " version number"});
  }
  return value;
}

}  // namespace

std::expected<SemanticVersion, VersionError> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // The "+" must be handled before the "-", since build metadata may contain hyphens: "1.0.0+a-b"
  // has no pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    if (!identifiers_valid(build, false))
      return std::unexpected(VersionError{"invalid build metadata"});
    version.build_metadata = std::string(build);
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    std::string_view pre = text.substr(dash + 1);
    if (!identifiers_valid(pre, true)) return std::unexpected(VersionError{"invalid pre-release"});
    version.pre_release = std::string(pre);
    text = text.substr(0, dash);
  }
  std::size_t first = text.find('.');
  std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
  // Exactly two dots are required, which also guarantees that the positions used below are valid.
  if (second == std::string_view::npos || text.find('.', second + 1) != std::string_view::npos) {
    return std::unexpected(VersionError{"expected MAJOR.MINOR.PATCH"});
  }
  auto major = number(text.substr(0, first), "major");
  // For "1.20.3" the dots are at 1 and 4, so the minor part has 4 - 1 - 1 = 2 characters.
  auto minor = number(text.substr(first + 1, second - first - 1), "minor");
  auto patch = number(text.substr(second + 1), "patch");
  if (!major) return std::unexpected(major.error());
  if (!minor) return std::unexpected(minor.error());
  if (!patch) return std::unexpected(patch.error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace vibrel
