#pragma once
// The top-level window of the win32 backend.

#include <expected>
#include <memory>

#include "platform/win32/win32_windows.h"
#include "platform/window.h"

namespace vibrel::platform {

inline constexpr wchar_t kTopLevelWindowClass[] = L"VibrelWindow";

// Sized to the attributes' inner size in logical pixels on the monitor the
// window system places it on, never smaller than the minimum inner size.
// The window keeps each of its child windows sized to its client area and
// hands the keyboard focus to the first of them.
std::expected<std::unique_ptr<Window>, Error> create_win32_window(WindowAttributes attributes);

// Brings the top-level `window` forward as the user's own doing: restored if
// minimised, raised and focused (Window::present, and a click on one of the
// program's notifications).
void present_window(HWND window);

}  // namespace vibrel::platform
