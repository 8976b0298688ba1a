/*
 * Works in two passes: the first makes each path absolute and groups it under its parent, the
 * second opens one view per group. An error in the first pass returns before a view is opened; an
 * error in the second stops there and leaves earlier views open.
 */
#include "navigation/show_in_folder.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "navigation/extended_length_path.h"
#include "platform/utf8_path.h"

namespace vibrel {
namespace {

constexpr std::string_view kEmptyPath = "cannot make an empty path absolute";
constexpr std::string_view kMissingPath = "path doesn't exist";
constexpr std::string_view kNoParent = "Path doesn't have a parent: ";

std::expected<std::string, std::string> existing_absolute_path(platform::Platform& platform,
                                                               const std::string& path) {
  const auto ordinary = strip_extended_length_prefix(path);
  if (ordinary.empty()) return std::unexpected(std::string(kEmptyPath));
  auto absolute = platform.full_path(ordinary);
  if (!absolute) return std::unexpected(std::move(absolute.error().message));
  std::error_code error;
  // With an error_code the check doesn't throw; a failed check returns false and is reported as a
  // missing path.
  if (!std::filesystem::exists(platform::path_from_utf8(*absolute), error)) {
    return std::unexpected(std::string(kMissingPath));
  }
  return std::move(*absolute);
}

// The folder holding `path`; nothing for a root. A trailing separator names
// the same item, so "/a/b/" lives in "/a" like "/a/b".
std::optional<std::string> parent_folder(const std::string& path) {
  std::filesystem::path item = platform::path_from_utf8(path);
  // A path ending in a separator has an empty filename, and parent_path() then only drops that
  // separator. Without this step the item itself would be returned as its folder. The second
  // condition leaves a root untouched for the next test.
  if (!item.has_filename() && item.has_relative_path()) item = item.parent_path();
  if (!item.has_relative_path()) return std::nullopt;
  return platform::path_to_utf8(item.parent_path());
}

}  // namespace

std::expected<void, std::string> show_in_folder(platform::Platform& platform,
                                                const std::vector<std::string>& paths) {
  // Given "/b/y", "/a/x" and "/b/z", this holds "/a" with one item and "/b" with two. Views open
  // in the map's sorted order, while items keep the caller's order within their folder.
  std::map<std::string, std::vector<std::string>> items_by_folder;
  for (const auto& path : paths) {
    auto absolute = existing_absolute_path(platform, path);
    if (!absolute) return std::unexpected(std::move(absolute.error()));
    auto folder = parent_folder(*absolute);
    if (!folder) return std::unexpected(std::string(kNoParent) + *absolute);
    items_by_folder[*folder].push_back(std::move(*absolute));
  }
  for (const auto& [folder, items] : items_by_folder) {
    auto shown = platform.open_folder_and_select_items(folder, items);
    if (!shown) return std::unexpected(std::move(shown.error().message));
  }
  return {};
}

}  // namespace vibrel
