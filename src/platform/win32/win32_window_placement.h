#pragma once
// A top-level window's placement in logical units: opening it where and how
// the program asks (SetWindowPlacement), and reading back where the user has
// put it (GetWindowPlacement). A position in logical units is the physical
// one scaled by the DPI of the monitor it lies on, so a place on a monitor
// means the same place after that monitor's scale changes.

#include <vector>

#include "platform/monitor_area.h"
#include "platform/win32/win32_windows.h"
#include "platform/window.h"

namespace vibrel::platform {

// Puts the window, created but not shown yet, at `attributes.position`, with
// the outer size `outer` (physical pixels). Nothing without a position.
void place_window(HWND window, const WindowAttributes& attributes, SIZE outer);

// The ShowWindow command that shows the window as `attributes` ask.
int show_command(const WindowAttributes& attributes);

// Tells `attributes.placement_changed` where the window is now and how it is
// shown; nothing while it is hidden or minimised.
void report_window_placement(HWND window, const WindowAttributes& attributes);

// Every monitor, in logical units of its own scale, the primary one marked.
std::vector<MonitorArea> win32_monitors();

}  // namespace vibrel::platform
