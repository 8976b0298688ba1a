#pragma once
// Replacing a file's contents so that a reader, or the file after a crash or a
// power cut, sees either the old contents or the new, never a part.

#include <expected>
#include <filesystem>
#include <string_view>

#include "platform/error.h"

namespace vibrel::platform {

// Writes `contents` to a new file beside `path`, flushes it to the disk and
// renames it over `path`. On failure `path` is as it was and no temporary
// file is left behind.
std::expected<void, Error> replace_file(const std::filesystem::path& path,
                                        std::string_view contents);

}  // namespace vibrel::platform
