/*
 * Translates between the logical positions the program keeps and the physical pixels Windows works
 * in. On the way in, place_window finds the monitor whose logical area holds the wanted point and
 * sets the hidden window's normal rectangle there, and show_command then picks how it appears. On
 * the way out, report_window_placement reads that rectangle back, takes the frame off and hands
 * the result to the program's callback. The monitor list is read afresh at each use, so a changed
 * display setup is taken into account.
 */
#include "platform/win32/win32_window_placement.h"

#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_platform.h"

namespace vibrel::platform {
namespace {

constexpr int kMdtEffectiveDpi = 0;  // MONITOR_DPI_TYPE's MDT_EFFECTIVE_DPI

// The monitor's scale (GetDpiForMonitor, Windows 8.1 and later), else the
// system's.
UINT dpi_for_monitor(HMONITOR monitor) {
  using Function = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // Looked up once, on the first call; the result, null included, serves all later ones.
  static const auto get = [] {
    HMODULE shcore = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shcore ? reinterpret_cast<Function>(
                        reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  UINT x = 0, y = 0;
  if (get && monitor && SUCCEEDED(get(monitor, kMdtEffectiveDpi, &x, &y)) && x) return x;
  return dpi_for_window(nullptr);
}

struct Monitor {
  RECT physical;
  UINT dpi;
  bool primary;
};

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(handle, &info)) {
    // A monitor whose details cannot be read is left out, and the enumeration goes on.
    reinterpret_cast<std::vector<Monitor>*>(data)->push_back(
        {info.rcMonitor, dpi_for_monitor(handle), (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

std::vector<Monitor> all_monitors() {
  std::vector<Monitor> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

// Origin and size are both divided by the monitor's own scale: one at physical x -2880, 2880 wide
// at 144 DPI, becomes x -1920, 1920 wide.
MonitorArea logical_area(const Monitor& monitor) {
  const RECT& r = monitor.physical;
  return {to_logical(r.left, monitor.dpi), to_logical(r.top, monitor.dpi),
          to_logical(r.right - r.left, monitor.dpi), to_logical(r.bottom - r.top, monitor.dpi),
          monitor.primary};
}

// The physical point of a logical position: at the scale of the monitor whose
// logical area holds it, else at the primary monitor's.
POINT to_physical_point(const WindowPosition& at) {
  std::vector<Monitor> monitors = all_monitors();
  UINT dpi = dpi_for_window(nullptr);
  for (const Monitor& monitor : monitors) {
    MonitorArea area = logical_area(monitor);
    if (at.x >= area.x && at.x < area.x + area.width && at.y >= area.y &&
        at.y < area.y + area.height) {
      // Only the offset into the monitor is scaled, then added to its physical corner. On a
      // monitor from physical -2880 (logical -1920) at 144 DPI, logical x -1820 is 100 in, so 150
      // physical, giving -2730.
      return {monitor.physical.left + to_physical(at.x - area.x, monitor.dpi),
              monitor.physical.top + to_physical(at.y - area.y, monitor.dpi)};
    }
    if (monitor.primary) dpi = monitor.dpi;
  }
  // Reached when no monitor holds the point, for instance after one was unplugged.
  return {to_physical(at.x, dpi), to_physical(at.y, dpi)};
}

}  // namespace

void place_window(HWND window, const WindowAttributes& attributes, SIZE outer) {
  if (!attributes.position) return;
  POINT at = to_physical_point(*attributes.position);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // Read first so that the fields not set below keep their present values.
  if (!::GetWindowPlacement(window, &placement)) return;
  placement.rcNormalPosition = {at.x, at.y, at.x + outer.cx, at.y + outer.cy};
  placement.showCmd = SW_HIDE;  // shown by show_command's call
  ::SetWindowPlacement(window, &placement);
}

int show_command(const WindowAttributes& attributes) {
  // Maximised wins over `focused`, and SW_SHOWMAXIMIZED activates the window either way.
  if (attributes.maximized) return SW_SHOWMAXIMIZED;
  return attributes.focused ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
}

void report_window_placement(HWND window, const WindowAttributes& attributes) {
  // The visibility test also drops the moves and sizes that creation itself causes before the
  // window is shown.
  if (!attributes.placement_changed || !::IsWindowVisible(window) || ::IsIconic(window)) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(window, &placement)) return;
  DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  DWORD ex_style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
  WindowPlacementChange change;
  // Full screen takes the frame away (Win32TopLevel::set_full_screen).
  if (attributes.decorations && (style & WS_CAPTION) == 0) {
    change.state = WindowState::FullScreen;
  } else if (::IsZoomed(window)) {
    change.state = WindowState::Maximized;
  }
  UINT dpi = dpi_for_window(window);
  // The outer size of an empty client area is the frame alone. At 96 DPI, a normal rectangle 816
  // wide with 16 of frame reports an inner width of 800.
  SIZE frame = outer_size({0, 0}, style, ex_style, dpi);
  const RECT& normal = placement.rcNormalPosition;
  change.inner_size = {to_logical(normal.right - normal.left - frame.cx, dpi),
                       to_logical(normal.bottom - normal.top - frame.cy, dpi)};
  // The normal rectangle is the one the window returns to, so a maximised window still reports its
  // restored place.
  change.position = WindowPosition{to_logical(normal.left, dpi), to_logical(normal.top, dpi)};
  attributes.placement_changed(change);
}

std::vector<MonitorArea> win32_monitors() {
  std::vector<MonitorArea> out;
  for (const Monitor& monitor : all_monitors()) out.push_back(logical_area(monitor));
  return out;
}

std::vector<MonitorArea> Win32Platform::monitors() { return win32_monitors(); }

}  // namespace vibrel::platform
