#include "navigation/shell_open.h"

#include <string_view>

#include "navigation/extended_length_path.h"

namespace vibrel {
namespace {

constexpr std::string_view kExploreVerb = "explore";
constexpr std::string_view kFolderClass = "folder";

// Shows the folder itself, selected in its parent's view.
std::expected<void, platform::ShellError> open_folder_directly(platform::Platform& platform,
                                                               const std::string& target) {
  std::string folder;
  if (has_extended_length_prefix(target)) {
    folder = strip_extended_length_prefix(target);
  } else {
    auto absolute = platform.full_path(target);
    if (!absolute) return std::unexpected(std::move(absolute.error()));
    folder = std::move(*absolute);
  }
  return platform.open_folder_and_select_items(folder, {folder});
}

}  // namespace

std::expected<void, platform::ShellError> shell_open(platform::Platform& platform,
                                                     const std::string& target,
                                                     const std::optional<std::string>& program) {
  platform::ShellRequest request;
  if (program) {
    request.file = *program;
    request.parameters = target;
    return platform.shell_execute(request);
  }
  if (platform.probe_path(target) == platform::PathKind::Folder) {
    // A failed direct attempt is not the caller's concern: the file manager
    // still gets the folder, by name, through the shell.
    if (open_folder_directly(platform, target)) return {};
    request.verb = std::string(kExploreVerb);
    request.class_name = std::string(kFolderClass);
  }
  request.file = target;
  return platform.shell_execute(request);
}

}  // namespace vibrel
