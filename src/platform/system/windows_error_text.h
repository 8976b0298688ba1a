#pragma once
// The system's own text for a Windows error code (GetLastError), in UTF-8,
// with the code after it: "Access is denied. (os error 5)". Windows only.

#include <string>

namespace vibrel::platform {

std::string windows_error_text(unsigned long code);

}  // namespace vibrel::platform
