/*
 * Shows a line of white text on a black, slightly see-through bar, centred near the top of another
 * window, and takes it down by a timer. Each show makes a fresh window, place measures the text
 * and positions the bar, and hide destroys window and font. The text is kept only as the window's
 * title, which place and the paint code read back. The procedure finds its ScreenNotice through a
 * pointer in the window's user data.
 */
#include "platform/win32/win32_screen_notice.h"

#include <chrono>
#include <utility>

#include "platform/screen_notice.h"
#include "platform/system/utf16.h"
#include "platform/win32/win32_dpi.h"

namespace vibrel::platform {
namespace {

constexpr UINT_PTR kHideTimer = 1;
// Out of 255, so about 90 percent opaque.
constexpr BYTE kOpacity = 230;
// A click goes through to the page; the window is never activated and has no
// button on the task bar.
constexpr DWORD kExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT;

bool register_class(WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (GetClassInfoExW(instance, kScreenNoticeClassName, &window_class)) return true;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window_class.lpszClassName = kScreenNoticeClassName;
  return RegisterClassExW(&window_class) != 0;
}

}  // namespace

void ScreenNotice::show(HWND over, const std::string& text) {
  hide();
  if (!over || !IsWindow(over) || !register_class(&ScreenNotice::procedure)) return;
  over_ = over;
  UINT dpi = dpi_for_window(over);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // A negative height asks for the height of the characters rather than of the whole line cell.
    metrics.lfMessageFont.lfHeight = -to_physical(16, dpi);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // An owner has to be a top-level window, hence the root of `over`. The size stays zero until
  // place, which needs the window to exist to measure its text.
  window_ =
      CreateWindowExW(kExStyle, kScreenNoticeClassName, utf8_to_utf16(text).c_str(), WS_POPUP, 0, 0,
                      0, 0, GetAncestor(over, GA_ROOT), nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) return;
  // A layered window is not drawn until its attributes are set.
  SetLayeredWindowAttributes(window_, 0, kOpacity, LWA_ALPHA);
  place();
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  SetTimer(window_, kHideTimer,
           static_cast<UINT>(std::chrono::milliseconds(kScreenNoticeTime).count()), nullptr);
}

void ScreenNotice::place() {
  if (!window_ || !over_ || !IsWindow(over_)) return;
  UINT dpi = dpi_for_window(over_);
  // One more than the length, for the terminating zero; the resize then cuts to the characters
  // really copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window_, text.data(), int(text.size()))));
  SIZE extent{};
  HDC dc = GetDC(window_);
  // The paint code uses this same font; measuring with the default one would give a bar of the
  // wrong size.
  HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
  if (old) SelectObject(dc, old);
  ReleaseDC(window_, dc);
  int width = extent.cx + 2 * to_physical(18, dpi);
  int height = extent.cy + 2 * to_physical(12, dpi);
  RECT area{};
  GetWindowRect(over_, &area);
  // With an area from 100 to 1100 and a width of 236, x is 100 + (1000 - 236) / 2 = 482.
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + to_physical(24, dpi);
  SetWindowPos(window_, HWND_TOP, x, y, width, height, SWP_NOACTIVATE);
}

void ScreenNotice::hide() {
  if (HWND window = std::exchange(window_, nullptr)) {
    // With the pointer cleared, the messages that DestroyWindow sends find no object to change.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  if (font_) DeleteObject(std::exchange(font_, nullptr));
  over_ = nullptr;
}

LRESULT CALLBACK ScreenNotice::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ScreenNotice*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_TIMER:
      if (self && wparam == kHideTimer) self->hide();  // nothing of it is touched afterwards
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client{};
      GetClientRect(window, &client);
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      wchar_t text[512];
      int length = GetWindowTextW(window, text, 512);
      HGDIOBJ old = self && self->font_ ? SelectObject(dc, self->font_) : nullptr;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      DrawTextW(dc, text, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (old) SelectObject(dc, old);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCDESTROY:
      // Taken down with its owner.
      if (self) {
        // The font stays until the next hide, which the next show or the destructor calls.
        self->window_ = nullptr;
        self->over_ = nullptr;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace vibrel::platform
