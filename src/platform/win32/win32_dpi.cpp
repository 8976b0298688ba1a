// DPI awareness of the process (the order of fallbacks is the program's,
// engine/make_dpi_aware.cpp; each call here is one step of it) and the
// conversions windows need.

#include "platform/win32/win32_dpi.h"

#include <cmath>

#include "platform/win32/win32_platform.h"

namespace vibrel::platform {
namespace {

enum ProcessDpiAwareness { kProcessPerMonitorDpiAware = 2 };

// Gives null when the library or the function is absent, which callers take as "not on this
// Windows". A library not yet loaded is looked for in System32 only, and it is never freed, so the
// pointer stays valid.
template <typename Function>
Function find(const wchar_t* library, const char* name) {
  HMODULE module = ::GetModuleHandleW(library);
  if (!module) module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

// Unavailable means that the function doesn't exist here, Failed that it exists and refused; the
// two steps below make the same distinction.
DpiCallResult Win32Platform::set_dpi_awareness_context(DpiAwarenessContext context) {
  using Function = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  auto set = find<Function>(L"user32.dll", "SetProcessDpiAwarenessContext");
  if (!set) return DpiCallResult::Unavailable;
  DPI_AWARENESS_CONTEXT value = context == DpiAwarenessContext::PerMonitorAwareV2
                                    ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
                                    : DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
  return set(value) ? DpiCallResult::Succeeded : DpiCallResult::Failed;
}

DpiCallResult Win32Platform::set_dpi_awareness_per_monitor() {
  using Function = HRESULT(WINAPI*)(int);
  auto set = find<Function>(L"shcore.dll", "SetProcessDpiAwareness");
  if (!set) return DpiCallResult::Unavailable;
  return SUCCEEDED(set(kProcessPerMonitorDpiAware)) ? DpiCallResult::Succeeded
                                                    : DpiCallResult::Failed;
}

DpiCallResult Win32Platform::set_dpi_aware() {
  using Function = BOOL(WINAPI*)();
  auto set = find<Function>(L"user32.dll", "SetProcessDPIAware");
  if (!set) return DpiCallResult::Unavailable;
  return set() ? DpiCallResult::Succeeded : DpiCallResult::Failed;
}

// Tries the window's own DPI, then the screen's, then 96, so the result is never 0. A null window
// goes straight to the screen's. The function is looked up once, at the first call.
UINT dpi_for_window(HWND window) {
  using Function = UINT(WINAPI*)(HWND);
  static const auto get = find<Function>(L"user32.dll", "GetDpiForWindow");
  if (get && window) {
    if (UINT dpi = get(window)) return dpi;
  }
  HDC screen = ::GetDC(nullptr);
  int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

// Rounds to the nearest pixel, halves away from zero: 36 at 144 DPI is 54, and 1 is 1.5, so 2.
int to_physical(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / kDefaultDpi));
}

// Not rounded: 55 at 144 DPI is about 36.67. A DPI of 0 counts as 96 and so avoids a division by
// zero.
double to_logical(int physical, UINT dpi) {
  return static_cast<double>(physical) * kDefaultDpi / (dpi ? dpi : kDefaultDpi);
}

// The frame is added around a client area at 0,0, so left and top usually turn negative and the
// size is the difference of the edges: -8 to 808 is 816 wide. The window is taken to have no menu.
SIZE outer_size(SIZE client, DWORD style, DWORD ex_style, UINT dpi) {
  using Function = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi = find<Function>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT rect{0, 0, client.cx, client.cy};
  if (!adjust_for_dpi || !adjust_for_dpi(&rect, style, FALSE, ex_style, dpi)) {
    ::AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace vibrel::platform
