/*
 * Shows a permission question as a bar across the top of the view and reports the user's choice
 * once. show() creates a child window, stores the labels as window properties and calls place(),
 * which starts a delay during which choices are ignored. Painting and clicking both take their
 * rectangles from site_permission_prompt_parts, so what is drawn is what is hit. A choice goes
 * from the window procedure through choose(), which takes the bar down before it calls back.
 * hide() and destruction with the view drop the callback without calling it.
 */
#include "platform/win32/win32_site_permission_prompt.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/system/utf16.h"
#include "platform/win32/win32_dpi.h"

namespace vibrel::platform {
namespace {

// Repaints the buttons once the bar answers.
constexpr UINT_PTR kGuardTimer = 1;
// Logical sizes: the bar's height, the space around its parts.
constexpr int kBarHeight = 40;
constexpr int kPadding = 12;
constexpr int kGap = 6;

// The labels the bar draws, kept in the window for painting and layout.
constexpr wchar_t kAllowProperty[] = L"VibrelPromptAllow";
constexpr wchar_t kBlockProperty[] = L"VibrelPromptBlock";
// Set while the bar answers nothing.
constexpr wchar_t kGuardedProperty[] = L"VibrelPromptGuarded";

// Succeeds at once when the class is there from an earlier prompt; the class then keeps the
// procedure it was first given.
bool register_class(WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (GetClassInfoExW(instance, kSitePermissionPromptClassName, &window_class)) return true;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = GetSysColorBrush(COLOR_INFOBK);
  window_class.lpszClassName = kSitePermissionPromptClassName;
  return RegisterClassExW(&window_class) != 0;
}

// Goes through WM_GETFONT, which the bar's procedure answers from font_; null once the bar has let
// go of its window.
HFONT font_of(HWND bar) { return reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)); }

// Measures with the font the bar paints with, since the button widths come from this. The old font
// is selected back before the DC is released.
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

// A missing property gives an empty label, so layout and painting still work, with a button only
// as wide as its padding.
std::wstring label_of(HWND bar, const wchar_t* property) {
  auto* text = static_cast<const std::wstring*>(GetPropW(bar, property));
  return text ? *text : std::wstring();
}

// The property owns a heap string. The previous one is deleted first; deleting the null that
// RemovePropW gives for an absent property does nothing.
void set_label(HWND bar, const wchar_t* property, const std::string& label) {
  delete static_cast<std::wstring*>(RemovePropW(bar, property));
  SetPropW(bar, property, new std::wstring(utf8_to_utf16(label)));
}

// Windows does not free what a property points at, so this has to run before the window is gone. A
// second call finds nothing left, as when hide() is followed by WM_NCDESTROY.
void drop_properties(HWND bar) {
  delete static_cast<std::wstring*>(RemovePropW(bar, kAllowProperty));
  delete static_cast<std::wstring*>(RemovePropW(bar, kBlockProperty));
  RemovePropW(bar, kGuardedProperty);
}

// PtInRect leaves out the right and bottom edges, so a point on the border between Block and the
// close box belongs to the close box alone.
bool contains(const RECT& area, POINT at) { return PtInRect(&area, at) != FALSE; }

void draw_button(HDC dc, RECT area, const std::wstring& label, bool enabled) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  FrameRect(dc, &area, GetSysColorBrush(COLOR_BTNSHADOW));
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &area,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

// Laid out from the right edge, the message taking what is left. With a client area of 800 by 40,
// padding 12, gap 6 and labels 50 wide, the close box is 760 to 800, Block 686 to 760, Allow 606
// to 680 and the message 12 to 600.
SitePermissionPromptParts site_permission_prompt_parts(HWND bar) {
  SitePermissionPromptParts parts;
  RECT client{};
  GetClientRect(bar, &client);
  UINT dpi = dpi_for_window(bar);
  const int padding = to_physical(kPadding, dpi);
  const int gap = to_physical(kGap, dpi);
  const int height = client.bottom - client.top;
  parts.close = {client.right - height, client.top, client.right, client.bottom};
  int right = parts.close.left;
  int width = text_width(bar, label_of(bar, kBlockProperty)) + 2 * padding;
  parts.block = {right - width, client.top + gap, right, client.bottom - gap};
  right = parts.block.left - gap;
  width = text_width(bar, label_of(bar, kAllowProperty)) + 2 * padding;
  parts.allow = {right - width, client.top + gap, right, client.bottom - gap};
  right = parts.allow.left - gap;
  parts.message = {client.left + padding, client.top, right, client.bottom};
  return parts;
}

std::optional<std::uint64_t> SitePermissionPromptBar::show(
    HWND view, SitePermissionPrompt prompt, std::function<void(PromptChoice)> chosen) {
  // An earlier prompt is replaced without its callback being called. This has to come before the
  // new callback is stored, as hide() clears it.
  hide();
  if (!view || !IsWindow(view) || !register_class(&SitePermissionPromptBar::procedure)) {
    return std::nullopt;
  }
  view_ = view;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    metrics.lfMessageFont.lfHeight = -to_physical(14, dpi_for_window(view));
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // Created hidden and without a size; place() gives it one. Passing this lets WM_NCCREATE tie the
  // window to the object.
  window_ = CreateWindowExW(0, kSitePermissionPromptClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, 0,
                            0, 0, 0, view, nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) {
    // Gives back the font and forgets the view.
    hide();
    return std::nullopt;
  }
  prompt_ = std::move(prompt);
  chosen_ = std::move(chosen);
  // The window's text is the prompt's sentence, for screen readers too.
  SetWindowTextW(window_, utf8_to_utf16(prompt_.message).c_str());
  set_label(window_, kAllowProperty, prompt_.allow_label);
  set_label(window_, kBlockProperty, prompt_.block_label);
  // An empty rectangle differs from any real position of the bar, so place() starts the delay for
  // each new prompt.
  placed_ = {};
  place();
  // Shown without activation: the keyboard stays in the page.
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  return ++id_;
}

void SitePermissionPromptBar::withdraw(std::uint64_t id) {
  // A late withdrawal leaves a newer prompt alone: if one show() returned 4 and the next 5,
  // withdraw(4) does nothing.
  if (window_ && id == id_) hide();
}

void SitePermissionPromptBar::place() {
  if (!window_ || !view_ || !IsWindow(view_)) return;
  RECT area{};
  GetClientRect(view_, &area);
  // Above the engine's window, which shares the view with it.
  SetWindowPos(window_, HWND_TOP, 0, 0, area.right - area.left,
               to_physical(kBarHeight, dpi_for_window(view_)), SWP_NOACTIVATE);
  // Compared in screen coordinates: the bar sits at 0,0 in the view, so only these show that the
  // whole window was moved. An unchanged place leaves a running delay as it is.
  RECT now{};
  GetWindowRect(window_, &now);
  if (EqualRect(&now, &placed_)) return;
  placed_ = now;
  guard();
}

// Safe to repeat, as each handle is emptied when it is taken. The user data is cleared before
// DestroyWindow so that the procedure no longer reaches this object, and the font is deleted only
// when the window that paints with it is gone.
void SitePermissionPromptBar::hide() {
  chosen_ = nullptr;
  if (HWND window = std::exchange(window_, nullptr)) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    drop_properties(window);
    DestroyWindow(window);
  }
  if (font_) DeleteObject(std::exchange(font_, nullptr));
  view_ = nullptr;
}

bool SitePermissionPromptBar::answering() const {
  return std::chrono::steady_clock::now() >= guarded_until_;
}

// The buttons are greyed out, and nothing counts, until the user has had the
// bar before their eyes, where it is now, for a while.
void SitePermissionPromptBar::guard() {
  // This time decides whether a choice counts; the property only decides how the buttons look.
  // Setting the timer again under the same id restarts it, so a bar that keeps moving stays grey.
  guarded_until_ = std::chrono::steady_clock::now() + kPromptAnswerDelay;
  SetPropW(window_, kGuardedProperty, reinterpret_cast<HANDLE>(1));
  SetTimer(window_, kGuardTimer, static_cast<UINT>(kPromptAnswerDelay.count()), nullptr);
  InvalidateRect(window_, nullptr, TRUE);
}

void SitePermissionPromptBar::choose(PromptChoice choice) {
  if (!answering()) return;  // not seen long enough to be meant
  // Taken before the bar goes, so the choice is made exactly once; nothing of
  // this bar is touched afterwards, since the choice may show the next one.
  auto chosen = std::exchange(chosen_, nullptr);
  hide();
  if (chosen) chosen(choice);
}

// A click on the message or in a gap does nothing.
void SitePermissionPromptBar::clicked(POINT at) {
  SitePermissionPromptParts parts = site_permission_prompt_parts(window_);
  if (contains(parts.allow, at)) {
    choose(PromptChoice::Allow);
  } else if (contains(parts.block, at)) {
    choose(PromptChoice::Block);
  } else if (contains(parts.close, at)) {
    choose(PromptChoice::Dismiss);
  }
}

LRESULT CALLBACK SitePermissionPromptBar::procedure(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<SitePermissionPromptBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_MOUSEACTIVATE:
      // A click on the bar does not activate its window.
      return MA_NOACTIVATE;
    case WM_SETFONT:
      return 0;  // the bar's own font, kept by its owner
    case WM_GETFONT:
      return self ? reinterpret_cast<LRESULT>(self->font_) : 0;
    case WM_LBUTTONUP:
      if (self)
        self->clicked({static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
      return 0;
    case WM_KEYDOWN:
      if (self && wparam == VK_ESCAPE) self->choose(PromptChoice::Dismiss);
      return 0;
    case WM_TIMER:
      if (wparam == kGuardTimer) {
        // A window timer repeats until it is killed. It may also fire a little before the steady
        // clock reaches guarded_until_, and then it is set again for 50 ms, so the buttons never
        // look ready too early.
        KillTimer(window, kGuardTimer);
        if (self && self->answering()) {
          RemovePropW(window, kGuardedProperty);
          InvalidateRect(window, nullptr, TRUE);
        } else if (self) {
          SetTimer(window, kGuardTimer, 50, nullptr);
        }
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      SitePermissionPromptParts parts = site_permission_prompt_parts(window);
      RECT client{};
      GetClientRect(window, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
      HFONT font = self ? self->font_ : nullptr;
      HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      // One more than the length, for the terminator GetWindowTextW writes; the resize then cuts
      // it off again. A text of 6 characters gets a buffer of 7.
      std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
      text.resize(static_cast<std::size_t>(
          GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &parts.message,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      bool enabled = GetPropW(window, kGuardedProperty) == nullptr;
      draw_button(dc, parts.allow, label_of(window, kAllowProperty), enabled);
      draw_button(dc, parts.block, label_of(window, kBlockProperty), enabled);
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
      // A pen must not be deleted while it is selected into a DC.
      SelectObject(dc, old_pen);
      DeleteObject(pen);
      if (old) SelectObject(dc, old);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCDESTROY:
      // Taken down with the view: nobody is told.
      drop_properties(window);
      // After hide() the user data is empty and this is skipped. Otherwise the view took the bar
      // with it, and font_ stays until the next hide() deletes it.
      if (self && self->window_ == window) {
        self->window_ = nullptr;
        self->view_ = nullptr;
        self->chosen_ = nullptr;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace vibrel::platform
