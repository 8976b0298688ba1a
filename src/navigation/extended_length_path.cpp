/*
 * Shortens a prefixed path only when every check on it passes. The length and drive-root checks
 * come first, then the backslash-separated components are tested from left to right. The first one
 * that fails ends the walk and returns the input as it was, so doubt keeps the prefix.
 */
#include "navigation/extended_length_path.h"

#include <array>
#include <cctype>
#include <cstddef>

namespace vibrel {
namespace {

constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxComponent = 255;
constexpr std::string_view kReservedCharacters = "<>:\"/\\|?*";
constexpr std::array<std::string_view, 22> kDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// UTF-16 code units of a UTF-8 text: one per code point, two above U+FFFF.
std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    // Continuation bytes add nothing, so only lead bytes count: F0 9F 98 80 gives 2, and C3 A9
    // gives 1.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Only `a` is uppercased, so `b` must already be upper case, as the entries of kDeviceNames are.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

// "NUL" and "nul.txt" both name the device, wherever they stand in a path.
bool is_device_name(std::string_view component) {
  // The stem ends at the first dot and then loses trailing spaces, so "nul .tar.gz" is tested as
  // "nul".
  auto stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (auto name : kDeviceNames) {
    if (equals_ignoring_case(stem, name)) return true;
  }
  return false;
}

bool is_ordinary_component(std::string_view component) {
  if (component.empty() || component == "..") return false;
  if (utf16_length(component) > kMaxComponent) return false;
  for (unsigned char c : component) {
    if (c < 0x20 || kReservedCharacters.find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  if (component.back() == ' ' || component.back() == '.') return false;
  return !is_device_name(component);
}

bool is_drive_root(std::string_view text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         text[2] == '\\';
}

}  // namespace

bool has_extended_length_prefix(std::string_view path) {
  return path.starts_with(kExtendedLengthPrefix);
}

std::string strip_extended_length_prefix(std::string_view path) {
  // The limit counts the four-unit prefix, so a shortened path has at most 256 units.
  if (!has_extended_length_prefix(path) || utf16_length(path) > kMaxPath) return std::string(path);
  const auto ordinary = path.substr(kExtendedLengthPrefix.size());
  if (!is_drive_root(ordinary)) return std::string(path);
  auto rest = ordinary.substr(3);
  // A trailing separator names the same folder in either form.
  if (rest.ends_with('\\')) rest.remove_suffix(1);
  if (rest.empty()) return std::string(ordinary);
  for (;;) {
    // With no separator left, `end` is npos and substr takes the whole rest, so the last component
    // is tested before the path is accepted. For "a\nul" the walk passes "a", fails on "nul" and
    // keeps the prefix.
    const auto end = rest.find('\\');
    if (!is_ordinary_component(rest.substr(0, end))) return std::string(path);
    if (end == std::string_view::npos) return std::string(ordinary);
    rest = rest.substr(end + 1);
  }
}

}  // namespace vibrel
