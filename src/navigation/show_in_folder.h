#pragma once
// Shows file-system items selected in the file manager, one view per folder.

#include <expected>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vibrel {

// Checks every path before showing any: each must be non-empty, exist once
// made absolute, and have a parent folder. Blocks on the file system and the
// shell, so it belongs on a worker thread. Fails with the text a page is
// answered with.
std::expected<void, std::string> show_in_folder(platform::Platform& platform,
                                                const std::vector<std::string>& paths);

}  // namespace vibrel
