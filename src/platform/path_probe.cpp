/*
 * Answers questions about local paths through std::filesystem, with error codes in place of
 * exceptions from the file system calls.
 */
#include "platform/path_probe.h"

#include <filesystem>
#include <system_error>

#include "platform/utf8_path.h"

namespace vibrel::platform {

PathKind probe_local_path(const std::string& path) {
  // The error is not read: when the check fails, is_directory gives false, which becomes
  // NotFolder.
  std::error_code error;
  return std::filesystem::is_directory(path_from_utf8(path), error) ? PathKind::Folder
                                                                    : PathKind::NotFolder;
}

std::expected<std::string, ShellError> full_local_path(const std::string& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path_from_utf8(path), error);
  if (error) return std::unexpected(ShellError{error.value(), error.message()});
  // Normalising works on the text alone: /a/../b becomes /b even where a is a link.
  return path_to_utf8(absolute.lexically_normal());
}

}  // namespace vibrel::platform
