#include "platform/path_probe.h"

#include <filesystem>
#include <system_error>

namespace vibrel::platform {

PathKind probe_local_path(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error) ? PathKind::Folder : PathKind::NotFolder;
}

std::expected<std::string, ShellError> full_local_path(const std::string& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  if (error) return std::unexpected(ShellError{error.value(), error.message()});
  return absolute.lexically_normal().string();
}

}  // namespace vibrel::platform
