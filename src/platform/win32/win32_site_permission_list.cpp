/*
 * Runs a modal window that lists remembered permission answers and lets the user change them.
 * show_site_permission_list keeps a SitePermissionListWindow on its stack, disables the owner and
 * pumps messages until the window is gone. Button presses arrive in the window procedure, go
 * through change() to the caller's handler, and end in fill(), which reads the answers afresh
 * instead of editing the list box. The list box and ids_ share one order, so a selected index
 * leads straight to an answer's id.
 */
#include "platform/win32/win32_site_permission_list.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/site_permission_list_texts.h"
#include "platform/system/utf16.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_guard.h"

namespace vibrel::platform {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr char kAllowLabel[] = "&Allow";
constexpr char kBlockLabel[] = "&Block";
constexpr char kForgetLabel[] = "Ask &next time";
constexpr char kCloseLabel[] = "&Close";
constexpr char kAllowed[] = "Allowed";
constexpr char kBlocked[] = "Blocked";
constexpr int kIntroId = 104;
constexpr int kEmptyId = 105;

// Holds the window, its controls and its font. The window finds this object through GWLP_USERDATA,
// so the object must not move and is not copyable.
class SitePermissionListWindow {
 public:
  explicit SitePermissionListWindow(const RememberedSitePermissionHandlers& handlers)
      : handlers_(handlers) {}

  // The window goes first because its controls still use the font. This also cleans up after a
  // create() that failed halfway.
  ~SitePermissionListWindow() {
    close();
    if (font_) DeleteObject(font_);
  }
  SitePermissionListWindow(const SitePermissionListWindow&) = delete;
  SitePermissionListWindow& operator=(const SitePermissionListWindow&) = delete;

  bool create(HWND owner) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The class stays registered after the window closes, so a second opening finds it here;
    // registering it again would fail.
    if (!GetClassInfoExW(instance, kSitePermissionListClassName, &window_class)) {
      window_class.lpfnWndProc = &SitePermissionListWindow::procedure;
      window_class.hInstance = instance;
      window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
      window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      window_class.lpszClassName = kSitePermissionListClassName;
      if (!RegisterClassExW(&window_class)) return false;
    }
    UINT dpi = owner ? dpi_for_window(owner) : kDefaultDpi;
    auto px = [dpi](int logical) { return to_physical(logical, dpi); };
    SIZE outer = outer_size({px(460), px(320)}, kStyle, kExStyle, dpi);
    RECT over{};
    if (owner) GetWindowRect(owner, &over);
    // Centred across the owner, with a third of the spare height above. An owner at 100,100 of
    // 1000 by 800 and a window of 460 by 350 give x = 100 + 540 / 2 = 370 and y = 100 + 450 / 3 =
    // 250.
    int x = owner ? over.left + (over.right - over.left - outer.cx) / 2 : CW_USEDEFAULT;
    int y = owner ? over.top + (over.bottom - over.top - outer.cy) / 3 : CW_USEDEFAULT;
    window_ = CreateWindowExW(kExStyle, kSitePermissionListClassName,
                              utf8_to_utf16(kSitePermissionListTitle).c_str(), kStyle, x, y,
                              outer.cx, outer.cy, owner, nullptr, instance, this);
    if (!window_) return false;

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      // A negative height asks for the size of the characters, without the font's internal
      // leading.
      metrics.lfMessageFont.lfHeight = -px(12);
      font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    // Makes one control from logical coordinates, scaled here. The font has to exist by now, since
    // each control is given it as it is made.
    auto child = [&](const wchar_t* kind, const char* text, DWORD style, int id, int left, int top,
                     int width, int height, DWORD ex_style = 0) {
      HWND made = CreateWindowExW(
          ex_style, kind, utf8_to_utf16(text).c_str(), WS_CHILD | WS_VISIBLE | style, px(left),
          px(top), px(width), px(height), window_,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
      if (made && font_) SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      return made;
    };
    // Stops at the first control that cannot be made. New child windows go to the bottom of the
    // z-order, so the order here is also the Tab order: list, Allow, Block, Ask next time, Close.
    bool made =
        child(L"STATIC", kSitePermissionListIntro, SS_LEFT | SS_NOPREFIX, kIntroId, 12, 12, 436,
              44) &&
        (lines_ = child(L"LISTBOX", "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                        kSitePermissionListLinesId, 12, 64, 320, 210, WS_EX_CLIENTEDGE)) &&
        (empty_ = child(L"STATIC", kNoRememberedAnswers, SS_CENTER | SS_NOPREFIX, kEmptyId, 24, 80,
                        296, 20)) &&
        (allow_ = child(L"BUTTON", kAllowLabel, WS_TABSTOP | BS_PUSHBUTTON,
                        kSitePermissionListAllowId, 344, 64, 104, 26)) &&
        (block_ = child(L"BUTTON", kBlockLabel, WS_TABSTOP | BS_PUSHBUTTON,
                        kSitePermissionListBlockId, 344, 96, 104, 26)) &&
        (forget_ = child(L"BUTTON", kForgetLabel, WS_TABSTOP | BS_PUSHBUTTON,
                         kSitePermissionListForgetId, 344, 128, 104, 26)) &&
        child(L"BUTTON", kCloseLabel, WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, 344, 284, 104, 26);
    if (!made) return false;
    // Above the list box, which it stands in for while nothing is remembered.
    SetWindowPos(empty_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    fill(std::nullopt);
    return true;
  }

  void show() {
    ShowWindow(window_, SW_SHOWNORMAL);
    SetFocus(lines_);
  }

  // False once close() has run or the window was destroyed with its owner; the message loop ends
  // on it.
  bool open() const { return window_ != nullptr; }
  HWND window() const { return window_; }

  // May be called again at no cost, as window_ is emptied first. Clearing the user data before
  // DestroyWindow keeps the messages of the destruction away from this object.
  void close() {
    if (HWND window = std::exchange(window_, nullptr)) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      DestroyWindow(window);
    }
  }

 private:
  // Reads the answers again and shows them, `keep` selected while it is there.
  void fill(const std::optional<std::string>& keep) {
    // Stays empty when there is no handler, which shows the same notice as having no answers.
    std::vector<RememberedSitePermission> answers;
    if (handlers_.remembered) {
      guarded("the remembered site permissions", [&] { answers = handlers_.remembered(); });
    }
    SendMessageW(lines_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(lines_, LB_RESETCONTENT, 0, 0);
    ids_.clear();
    for (const std::string& line : site_permission_list_lines(answers)) {
      SendMessageW(lines_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(utf8_to_utf16(line).c_str()));
    }
    // The list box has no LBS_SORT style, so line n belongs to ids_[n]. Sorting it would make the
    // buttons change the wrong answer.
    for (const RememberedSitePermission& answer : answers) ids_.push_back(answer.id);
    // An answer that was just forgotten is no longer found, so nothing is selected and the buttons
    // go grey. One that was allowed or blocked keeps its selection, even at a new index.
    auto kept = keep ? std::find(ids_.begin(), ids_.end(), *keep) : ids_.end();
    if (kept != ids_.end())
      SendMessageW(lines_, LB_SETCURSEL, static_cast<WPARAM>(kept - ids_.begin()), 0);
    SendMessageW(lines_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(lines_, nullptr, TRUE);
    ShowWindow(empty_, ids_.empty() ? SW_SHOWNA : SW_HIDE);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons are brought up to date by hand.
    selection_changed();
  }

  std::optional<std::string> selected() const {
    // LB_GETCURSEL gives LB_ERR, which is -1, when no line is selected.
    LRESULT at = SendMessageW(lines_, LB_GETCURSEL, 0, 0);
    if (at < 0 || static_cast<std::size_t>(at) >= ids_.size()) return std::nullopt;
    return ids_[static_cast<std::size_t>(at)];
  }

  void selection_changed() {
    BOOL any = selected() ? TRUE : FALSE;
    for (HWND button : {allow_, block_, forget_}) EnableWindow(button, any);
  }

  void change(RememberedChange change) {
    // A copy of the id, since fill() clears ids_ before it looks for the line to keep.
    auto id = selected();
    if (!id || !handlers_.change) return;
    guarded("changing a remembered site permission", [&] { handlers_.change(*id, change); });
    // The window may have gone while the handler ran, and then there is nothing to refill.
    if (window_) fill(id);
  }

  // Messages sent before WM_NCCREATE find no object and get the default handling, as do those sent
  // after close() has cleared the pointer. WM_NCCREATE itself goes on to DefWindowProcW, whose
  // result lets the creation continue.
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self =
        reinterpret_cast<SitePermissionListWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
      case WM_COMMAND:
        switch (LOWORD(wparam)) {
          case kSitePermissionListLinesId:
            if (HIWORD(wparam) == LBN_SELCHANGE) self->selection_changed();
            return 0;
          case kSitePermissionListAllowId:
            self->change(RememberedChange::Allow);
            return 0;
          case kSitePermissionListBlockId:
            self->change(RememberedChange::Block);
            return 0;
          case kSitePermissionListForgetId:
            self->change(RememberedChange::Forget);
            return 0;
          case IDOK:      // Enter
          case IDCANCEL:  // Close and Esc
            self->close();
            return 0;
          default:
            break;
        }
        break;
      case WM_CLOSE:
        self->close();
        return 0;
      case WM_NCDESTROY:
        // Taken down from outside: its owner went.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Tells open() that the window is gone, which ends the loop in show_site_permission_list.
        self->window_ = nullptr;
        break;
      default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  // A reference, so the caller's handlers must outlive this object.
  const RememberedSitePermissionHandlers& handlers_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HWND lines_ = nullptr;
  HWND empty_ = nullptr;
  HWND allow_ = nullptr;
  HWND block_ = nullptr;
  HWND forget_ = nullptr;
  std::vector<std::string> ids_;  // of the lines, in their order
};

}  // namespace

// Gives exactly one line per answer, repeated ones too, because fill() relies on equal positions
// in both lists.
std::vector<std::string> site_permission_list_lines(
    const std::vector<RememberedSitePermission>& answers) {
  std::vector<std::string> lines;
  lines.reserve(answers.size());
  for (const RememberedSitePermission& answer : answers) {
    lines.push_back(answer.site + " \u2014 " + answer.subject + ": " +
                    (answer.allowed ? kAllowed : kBlocked));
  }
  return lines;
}

// Returns without showing anything, and with the owner untouched, when the window cannot be made.
void show_site_permission_list(HWND owner, const RememberedSitePermissionHandlers& handlers) {
  SitePermissionListWindow list(handlers);
  if (!list.create(owner)) return;
  // Modal: the owner takes no input until the list is closed.
  bool disabled_owner = owner && IsWindowEnabled(owner);
  if (disabled_owner) EnableWindow(owner, FALSE);
  list.show();
  std::optional<WPARAM> quit;
  while (list.open()) {
    MSG message;
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // GetMessageW has taken WM_QUIT off the queue, so it is posted again below for the outer
      // message loop to see.
      quit = message.wParam;  // the program ends: so does the list
      break;
    }
    // The keys of a dialog box: Tab moves on, Esc closes.
    if (IsDialogMessageW(list.window(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Enabled again first, so that it is the window that gets activated.
  if (disabled_owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  list.close();
  if (quit) PostQuitMessage(static_cast<int>(*quit));
}

}  // namespace vibrel::platform
