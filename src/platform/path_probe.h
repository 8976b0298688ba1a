#pragma once
// What a target text names on this machine's file system, following links the
// way the desktop's file manager would.

#include <expected>
#include <string>

#include "platform/platform.h"

namespace vibrel::platform {

// A folder, or a link that can be followed to one; anything else (a file, a
// dangling link, an address that spells no path) is NotFolder.
PathKind probe_local_path(const std::string& path);

// The absolute, lexically normal form of `path`.
std::expected<std::string, ShellError> full_local_path(const std::string& path);

}  // namespace vibrel::platform
