/*
 * Shows a bar in a child window across the top of a view. saved() and failed() add to content_ and
 * go through update(), which creates the window when there is none, sets its text and button,
 * sizes it and starts the hide timer. Painting and clicks both take their rectangles from
 * download_notice_parts(), so what is drawn is what can be clicked. The window procedure finds its
 * DownloadNoticeBar through the window's user data, which hide() clears before destroying the
 * window. A timer, a click, the destructor or the end of the view takes the bar down.
 */
#include "platform/win32/win32_download_notice.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/system/utf16.h"
#include "platform/win32/win32_dpi.h"

namespace vibrel::platform {
namespace {

constexpr UINT_PTR kHideTimer = 1;
// Logical sizes: the bar's height, the space around its parts.
constexpr int kBarHeight = 36;
constexpr int kPadding = 12;
constexpr int kGap = 6;

// A class name can be registered once per module, so a class that is there already counts as
// success.
bool register_class(WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (GetClassInfoExW(instance, kDownloadNoticeClassName, &window_class)) return true;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = GetSysColorBrush(COLOR_INFOBK);
  window_class.lpszClassName = kDownloadNoticeClassName;
  return RegisterClassExW(&window_class) != 0;
}

HFONT font_of(HWND bar) { return reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)); }

// Measures in the bar's own font, as painting does; with no font both use the device context's
// default. The old font goes back before the context is released.
int text_width(HWND bar, const std::wstring& text) {
  SIZE extent{};
  HDC dc = GetDC(bar);
  HFONT font = font_of(bar);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  if (old) SelectObject(dc, old);
  ReleaseDC(bar, dc);
  return extent.cx;
}

// Whether the bar offers "Show in folder": kept in the window, for painting.
constexpr wchar_t kOffersShowProperty[] = L"VibrelOffersShowInFolder";

bool contains(const RECT& area, POINT at) { return PtInRect(&area, at) != FALSE; }

}  // namespace

// Lays the parts out from the right edge, the message taking what is left. At 96 DPI, in a bar 400
// wide and 36 high with a label 90 wide: the close square is 364 to 400, the button is 90 + 24 =
// 114 wide, from 250 to 364 and from 6 to 30 down, and the message runs from 12 to 244. Without
// the button the message reaches 364.
DownloadNoticeParts download_notice_parts(HWND bar) {
  DownloadNoticeParts parts;
  RECT client{};
  GetClientRect(bar, &client);
  UINT dpi = dpi_for_window(bar);
  const int padding = to_physical(kPadding, dpi);
  const int gap = to_physical(kGap, dpi);
  const int height = client.bottom - client.top;
  parts.close = {client.right - height, client.top, client.right, client.bottom};
  int right = parts.close.left;
  if (GetPropW(bar, kOffersShowProperty)) {
    int width = text_width(bar, utf8_to_utf16(kShowInFolder)) + 2 * padding;
    parts.show_in_folder = {right - width, client.top + gap, right, client.bottom - gap};
    right = parts.show_in_folder.left - gap;
  }
  parts.message = {client.left + padding, client.top, right, client.bottom};
  return parts;
}

void DownloadNoticeBar::saved(HWND view, const std::string& path) {
  content_.saved(path);
  update(view);
}

void DownloadNoticeBar::failed(HWND view, const std::string& path, const std::string& reason) {
  content_.failed(path, reason);
  update(view);
}

void DownloadNoticeBar::update(HWND view) {
  if (window_ && view != view_) hide();
  if (!window_) {
    if (!view || !IsWindow(view) || !register_class(&DownloadNoticeBar::procedure)) return;
    view_ = view;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // If the metrics can't be read, font_ stays null and the bar is drawn in the default font. The
    // negative height asks for character height rather than cell height: 14 logical pixels at 144
    // DPI give -21.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      metrics.lfMessageFont.lfHeight = -to_physical(14, dpi_for_window(view));
      font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    // Created hidden and with no size; place() and ShowWindow() below do the rest. The last
    // argument reaches the procedure in WM_NCCREATE.
    window_ = CreateWindowExW(0, kDownloadNoticeClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0,
                              0, view, nullptr, GetModuleHandleW(nullptr), this);
    if (!window_) return;
    if (font_) SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  // The window's text is what it says, for screen readers too.
  SetWindowTextW(window_, utf8_to_utf16(content_.text()).c_str());
  // The button needs both a handler and at least one saved file, so a bar that tells only of
  // failures has none. The value 1 is just a mark: GetPropW gives null when the property is
  // absent.
  if (show_in_folder_ && !content_.saved_paths().empty()) {
    SetPropW(window_, kOffersShowProperty, reinterpret_cast<HANDLE>(1));
  } else {
    RemovePropW(window_, kOffersShowProperty);
  }
  place();
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  // The bar may be up already with an older text, so it is painted anew as a whole.
  InvalidateRect(window_, nullptr, TRUE);
  restart_clock();
}

void DownloadNoticeBar::place() {
  if (!window_ || !view_ || !IsWindow(view_)) return;
  RECT area{};
  GetClientRect(view_, &area);
  // Above the engine's window, which shares the view with it.
  SetWindowPos(window_, HWND_TOP, 0, 0, area.right - area.left,
               to_physical(kBarHeight, dpi_for_window(view_)), SWP_NOACTIVATE);
}

// Does nothing harmful when no bar is up. window_ and the user data are cleared before
// DestroyWindow, because that call sends messages to the procedure at once, and they must find no
// object to act on.
void DownloadNoticeBar::hide() {
  if (HWND window = std::exchange(window_, nullptr)) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    RemovePropW(window, kOffersShowProperty);
    DestroyWindow(window);
  }
  if (font_) DeleteObject(std::exchange(font_, nullptr));
  view_ = nullptr;
  pointer_on_ = false;
  content_.closed();
}

// The bar leaves a while after the last change, never under the pointer.
void DownloadNoticeBar::restart_clock() {
  if (!window_) return;
  // The old timer goes in either case: with the pointer on the bar none runs, and otherwise the
  // full time starts again.
  KillTimer(window_, kHideTimer);
  if (pointer_on_) return;
  SetTimer(window_, kHideTimer,
           static_cast<UINT>(std::chrono::milliseconds(kDownloadNoticeShown).count()), nullptr);
}

// The handler and the paths are copied out before hide(), which closes content_. After the handler
// is called no member is used, so it may even destroy this bar. A missing button has an empty
// rectangle, which contains no point.
void DownloadNoticeBar::clicked(POINT at) {
  DownloadNoticeParts parts = download_notice_parts(window_);
  if (contains(parts.show_in_folder, at)) {
    auto show = show_in_folder_;
    std::vector<std::string> paths = content_.saved_paths();
    hide();
    if (show) show(std::move(paths));
  } else if (contains(parts.close, at)) {
    hide();
  }
}

// self is null until WM_NCCREATE has stored it and again once hide() has cleared it, so the cases
// that use it test it first.
LRESULT CALLBACK DownloadNoticeBar::procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<DownloadNoticeBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_SETFONT:
      return 0;  // the bar's own font, kept by its owner
    // text_width() has only the window handle and gets the font through this message.
    case WM_GETFONT:
      return self ? reinterpret_cast<LRESULT>(self->font_) : 0;
    case WM_MOUSEMOVE:
      // Only the first move of a visit does anything. TrackMouseEvent reports one leave and then
      // stops, so it is asked again on each visit; without WM_MOUSELEAVE, pointer_on_ would stay
      // set and the bar would not time out.
      if (self && !self->pointer_on_) {
        self->pointer_on_ = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
        self->restart_clock();
      }
      return 0;
    case WM_MOUSELEAVE:
      if (self) {
        self->pointer_on_ = false;
        self->restart_clock();
      }
      return 0;
    case WM_LBUTTONUP:
      // Nothing of the window is touched afterwards: the click may take it down.
      if (self)
        self->clicked({static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
      return 0;
    case WM_TIMER:
      if (self && wparam == kHideTimer) self->hide();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      DownloadNoticeParts parts = download_notice_parts(window);
      RECT client{};
      GetClientRect(window, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
      HFONT font = self ? self->font_ : nullptr;
      HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      // One more than the length, for the terminating null that GetWindowTextW writes; the resize
      // then cuts the string to the characters copied.
      std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
      text.resize(static_cast<std::size_t>(
          GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &parts.message,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      if (!IsRectEmpty(&parts.show_in_folder)) {
        FillRect(dc, &parts.show_in_folder, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &parts.show_in_folder, GetSysColorBrush(COLOR_BTNSHADOW));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        std::wstring label = utf8_to_utf16(kShowInFolder);
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &parts.show_in_folder,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      // The close box: a cross in the middle of its square.
      int arm = (parts.close.bottom - parts.close.top) / 6;
      POINT middle{(parts.close.left + parts.close.right) / 2,
                   (parts.close.top + parts.close.bottom) / 2};
      HPEN pen = CreatePen(PS_SOLID, std::max(1, arm / 3), GetSysColor(COLOR_INFOTEXT));
      HGDIOBJ old_pen = SelectObject(dc, pen);
      MoveToEx(dc, middle.x - arm, middle.y - arm, nullptr);
      LineTo(dc, middle.x + arm + 1, middle.y + arm + 1);
      MoveToEx(dc, middle.x + arm, middle.y - arm, nullptr);
      LineTo(dc, middle.x - arm - 1, middle.y + arm + 1);
      // A pen still selected into a device context can't be deleted, so the old one goes back
      // first.
      SelectObject(dc, old_pen);
      DeleteObject(pen);
      if (old) SelectObject(dc, old);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCDESTROY:
      // Taken down with the view.
      RemovePropW(window, kOffersShowProperty);
      // self is still set here when the window was not taken down by hide(), as when Windows
      // destroys it along with its parent. Forgetting the handle keeps later calls off a dead
      // window and lets update() create a new one.
      if (self && self->window_ == window) {
        self->window_ = nullptr;
        self->view_ = nullptr;
        self->pointer_on_ = false;
        self->content_.closed();
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace vibrel::platform
