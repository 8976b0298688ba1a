#pragma once
// An HRESULT as a user-facing text: "0x80070002: The system cannot find the
// file specified. (os error 2147942402)".

#include <string>

#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

std::string hresult_text(HRESULT result);

}  // namespace vibrel::platform
