#pragma once
// File-system paths to and from the UTF-8 text the rest of the program holds.
// A path's own string() is in the system's narrow encoding, which on Windows is
// the ANSI code page and loses every character outside it.

#include <filesystem>
#include <string>
#include <string_view>

namespace vibrel::platform {

std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace vibrel::platform
