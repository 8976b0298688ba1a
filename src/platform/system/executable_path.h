#pragma once
// Where the running program's executable file is.

#include <filesystem>
#include <optional>

namespace vibrel::platform {

std::optional<std::filesystem::path> executable_path();

}  // namespace vibrel::platform
