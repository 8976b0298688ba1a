#pragma once
// The folder the web engine keeps its profile in: the user's local
// application-data folder joined with the application identifier, created with
// any missing parents. It is prepared before anything else about the engine, so
// it exists after the first start even where the engine is missing.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vibrel {

struct DataFolderError {
  std::string description;  // the system's I/O error text
  std::filesystem::path folder;
};

// None when the system cannot say where local application data lives: the
// engine then uses its own default location.
std::expected<std::optional<std::filesystem::path>, DataFolderError> ensure_user_data_folder(
    platform::Platform& platform, std::string_view identifier);

}  // namespace vibrel
