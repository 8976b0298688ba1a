#include "platform/free_download_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace vibrel::platform {
namespace {

// Compression suffixes that are read together with a ".tar" before them.
constexpr std::array<std::string_view, 7> kTarCompressions = {"gz", "bz2",  "xz", "zst",
                                                              "lz", "lzma", "z"};

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Position in `name` where the extension starts, or npos. The first character
// never starts one, and a dot with nothing after it is not one.
std::size_t extension_start(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
    return std::string_view::npos;
  }
  auto last = name.substr(dot + 1);
  bool compressed = std::ranges::any_of(kTarCompressions, [&](std::string_view suffix) {
    return equals_ignoring_case(last, suffix);
  });
  if (compressed && dot > 4 && equals_ignoring_case(name.substr(dot - 4, 4), ".tar")) {
    return dot - 4;
  }
  return dot;
}

}  // namespace

std::string free_download_path(const std::string& proposed_path,
                               const std::function<bool(const std::string&)>& exists) {
  if (!exists(proposed_path)) return proposed_path;
  auto slash = proposed_path.rfind('/');
  std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::string_view name = std::string_view(proposed_path).substr(name_start);
  auto ext = extension_start(name);
  std::size_t split = ext == std::string_view::npos ? proposed_path.size() : name_start + ext;
  auto stem = proposed_path.substr(0, split);
  auto extension = proposed_path.substr(split);
  for (unsigned long n = 1;; ++n) {
    auto candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace vibrel::platform
