#pragma once
// Windows extended-length paths ("\\?\C:\..."): the prefix turns off the
// system's path normalisation, so a path keeps it unless its ordinary form
// names exactly the same item. Only Windows-style paths ever carry it.

#include <string>
#include <string_view>

namespace vibrel {

inline constexpr std::string_view kExtendedLengthPrefix = "\\\\?\\";

bool has_extended_length_prefix(std::string_view path);

// "\\?\C:\dir\file" gives "C:\dir\file" when that ordinary form means the same
// path: a drive path of at most 260 UTF-16 units in all (prefix included),
// whose components are at most 255 units long, are not "..", hold no reserved
// character, are no reserved device name and do not end in a space or a dot.
// Any other path comes back unchanged.
std::string strip_extended_length_prefix(std::string_view path);

}  // namespace vibrel
