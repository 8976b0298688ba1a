#pragma once
// UTF-8 text to and from the UTF-16 of the Windows API (Windows only). Bytes
// that are not UTF-8, and lone surrogates, become U+FFFD.

#include <string>
#include <string_view>

namespace vibrel::platform {

std::wstring utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::wstring_view utf16);

}  // namespace vibrel::platform
