/*
 * Joins the platform's base folder with the identifier and makes the result exist; a base folder
 * the platform cannot name is an empty result, while a failed creation is an error.
 */
#include "engine/ensure_user_data_folder.h"

#include <system_error>

namespace vibrel {

std::expected<std::optional<std::filesystem::path>, DataFolderError> ensure_user_data_folder(
    platform::Platform& platform, std::string_view identifier) {
  auto base = platform.local_app_data_folder();
  if (!base) return std::optional<std::filesystem::path>{};
  auto folder = *base / std::filesystem::path(identifier);
  std::error_code error;
  // A folder that is there already sets no error, so later starts pass as well.
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(DataFolderError{error.message(), folder});
  return std::optional<std::filesystem::path>{std::move(folder)};
}

}  // namespace vibrel
