#include "platform/free_download_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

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

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest start of `text` of at most `max_bytes` bytes that does not split
// a UTF-8 character. A character is at most four bytes, so at most three are
// given back; bytes that are not UTF-8 are cut where they fall.
std::string_view cut_to(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  for (int back = 0; back < 3 && end > 0 && is_continuation_byte(text[end]); ++back) --end;
  if (is_continuation_byte(text[end])) end = max_bytes;
  return text.substr(0, end);
}

// A file name split where a number goes in: "report" + ".pdf".
struct NameParts {
  std::string_view stem;
  std::string_view extension;
};

// `stem` + `tag` + `extension`, cut to `max_bytes`. The stem gives way; an
// extension that would leave the stem less than half the room is no extension
// worth keeping, and the whole name is cut instead. Empty when nothing of the
// stem fits.
std::string fitted_name(NameParts parts, std::string_view tag, std::size_t max_bytes) {
  std::size_t whole = parts.stem.size() + tag.size() + parts.extension.size();
  if (whole <= max_bytes) {
    return std::string(parts.stem).append(tag).append(parts.extension);
  }
  if (tag.size() >= max_bytes) return {};
  std::size_t room = max_bytes - tag.size();
  if (parts.extension.size() <= room / 2) {
    auto stem = cut_to(parts.stem, room - parts.extension.size());
    if (stem.empty()) return {};
    return std::string(stem).append(tag).append(parts.extension);
  }
  std::string name = std::string(parts.stem).append(parts.extension);
  auto stem = cut_to(name, room);
  if (stem.empty()) return {};
  return std::string(stem).append(tag);
}

enum class SearchEnd { Found, Unusable, Exhausted };

struct SearchResult {
  SearchEnd end = SearchEnd::Exhausted;
  std::string path;
};

// The first free candidate among "<folder><name>", "<folder><stem> (1)<ext>", ...
SearchResult search(std::string_view folder, std::string_view name,
                    const std::function<NameState(const std::string&)>& probe,
                    std::size_t max_name_bytes) {
  auto ext = extension_start(name);
  NameParts parts{name.substr(0, ext), ext == std::string_view::npos ? "" : name.substr(ext)};
  for (unsigned n = 0; n < kMaxNameTries; ++n) {
    std::string tag = n == 0 ? "" : " (" + std::to_string(n) + ")";
    std::string candidate = fitted_name(parts, tag, max_name_bytes);
    if (candidate.empty()) return {SearchEnd::Unusable, {}};
    std::string path = std::string(folder).append(candidate);
    switch (probe(path)) {
      case NameState::Free:
        return {SearchEnd::Found, std::move(path)};
      case NameState::Unusable:
        return {SearchEnd::Unusable, {}};
      case NameState::Taken:
        break;
    }
  }
  return {SearchEnd::Exhausted, {}};
}

}  // namespace

std::string download_file_name(std::string_view suggested) {
  if (auto slash = suggested.rfind('/'); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  if (suggested.empty() || suggested == "." || suggested == "..") {
    return std::string(kFallbackDownloadName);
  }
  return std::string(suggested);
}

std::expected<std::string, Error> free_download_path(
    const std::string& proposed_path, const std::function<NameState(const std::string&)>& probe,
    std::size_t max_name_bytes) {
  auto slash = proposed_path.rfind('/');
  std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::string_view folder = std::string_view(proposed_path).substr(0, name_start);
  std::string_view name = std::string_view(proposed_path).substr(name_start);

  if (auto found = search(folder, name, probe, max_name_bytes); found.end == SearchEnd::Found) {
    return std::move(found.path);
  }
  if (name != kFallbackDownloadName) {
    if (auto found = search(folder, kFallbackDownloadName, probe, max_name_bytes);
        found.end == SearchEnd::Found) {
      return std::move(found.path);
    }
  }
  return std::unexpected(Error{"no free name for the download in " + std::string(folder)});
}

}  // namespace vibrel::platform
