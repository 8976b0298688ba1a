#pragma once
// The user's known folders (SHGetKnownFolderPath).

#include <filesystem>
#include <optional>

namespace vibrel::platform {

enum class KnownFolder { LocalAppData, Downloads };

// None when Windows cannot say.
std::optional<std::filesystem::path> known_folder_path(KnownFolder folder);

}  // namespace vibrel::platform
