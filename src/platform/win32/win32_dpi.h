#pragma once
// Logical (device-independent) pixels to the physical pixels of a window's
// monitor, with the per-monitor calls looked up at run time: Windows before
// 10 (1607) has only the system DPI.

#include "platform/logical_size.h"
#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

inline constexpr UINT kDefaultDpi = 96;

UINT dpi_for_window(HWND window);
int to_physical(double logical, UINT dpi);
double to_logical(int physical, UINT dpi);
// The outer size of a window with `style` whose client area is `client`
// physical pixels (AdjustWindowRectExForDpi, else AdjustWindowRectEx).
SIZE outer_size(SIZE client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace vibrel::platform
