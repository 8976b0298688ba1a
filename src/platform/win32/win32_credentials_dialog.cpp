/*
 * Asks for a user name and password in a small owned popup window and reports the outcome through
 * a callback, with credentials for sign-in and an empty optional otherwise. The object owns the
 * window, and the window points back to it through its user data, so either may go first and each
 * path cuts that link before going on. A guard timer keeps the controls disabled after the dialog
 * appears or moves, and input handlers check the same flag before answering. Everything ends in
 * one answer step that runs the callback at most once.
 */
#include "platform/win32/win32_credentials_dialog.h"

#include <commctrl.h>

#include <array>
#include <string>
#include <utility>

#include "platform/authentication_gate.h"
#include "platform/site_permission_request.h"
#include "platform/system/utf16.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_guard.h"

namespace vibrel::platform {
namespace {

constexpr int kUserId = 100;
constexpr int kPasswordId = 101;
constexpr UINT_PTR kGuardTimer = 1;
// These styles go both to the size calculation and to window creation. They must stay the same in
// both, or the client area no longer fits the fixed control layout.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// "_Sign In" names its access key the toolkit's way; Win32 writes "&Sign In".
std::wstring button_text(const char* label) {
  std::wstring text = utf8_to_utf16(label);
  for (wchar_t& c : text) {
    if (c == L'_') c = L'&';
  }
  return text;
}

std::wstring text_of(HWND control) {
  // The reported length leaves out the terminator, so one more character is reserved, then the
  // string is cut to what was copied. For "abc" the buffer holds 4 and ends at 3; an empty field
  // gives 1, then 0.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), int(text.size()))));
  return text;
}

class Win32CredentialsDialog final : public CredentialsDialog {
 public:
  explicit Win32CredentialsDialog(CredentialsAnswered answered) : answered_(std::move(answered)) {}

  // The callback is dropped first, so destroying the dialog never counts as an answer. Clearing
  // the user data before DestroyWindow sends the teardown messages to DefWindowProcW instead of
  // this dying object. The font goes last, once the controls using it are gone.
  ~Win32CredentialsDialog() override {
    answered_ = nullptr;
    if (HWND window = std::exchange(window_, nullptr)) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      DestroyWindow(window);
    }
    if (font_) DeleteObject(font_);
  }

  bool create(HWND owner, const std::string& message) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The class is registered on first use only; later dialogs find it already there.
    if (!GetClassInfoExW(instance, kCredentialsDialogClassName, &window_class)) {
      window_class.lpfnWndProc = &Win32CredentialsDialog::procedure;
      window_class.hInstance = instance;
      window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
      window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      window_class.lpszClassName = kCredentialsDialogClassName;
      if (!RegisterClassExW(&window_class)) return false;
    }
    UINT dpi = owner ? dpi_for_window(owner) : kDefaultDpi;
    auto px = [dpi](int logical) { return to_physical(logical, dpi); };
    SIZE outer = outer_size({px(360), px(150)}, kStyle, kExStyle, dpi);
    RECT over{};
    if (owner) GetWindowRect(owner, &over);
    // Centred across the owner, with a third of the spare height above. For an owner spanning 100
    // to 1100 and a dialog 400 wide, x is 100 + (1000 - 400) / 2 = 400.
    int x = owner ? over.left + (over.right - over.left - outer.cx) / 2 : CW_USEDEFAULT;
    int y = owner ? over.top + (over.bottom - over.top - outer.cy) / 3 : CW_USEDEFAULT;
    window_ = CreateWindowExW(kExStyle, kCredentialsDialogClassName,
                              utf8_to_utf16(kAuthenticationTitle).c_str(), kStyle, x, y, outer.cx,
                              outer.cy, owner, nullptr, instance, this);
    if (!window_) return false;

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      // A negative height asks for that character height, without the internal leading a positive
      // one would include. If the metrics can't be read, font_ stays null and the controls keep
      // their default font.
      metrics.lfMessageFont.lfHeight = -px(12);
      font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    // Positions and sizes are given in logical units and scaled here. A child window takes its
    // control id through the menu parameter.
    auto child = [&](const wchar_t* kind, const std::wstring& text, DWORD style, int id, int left,
                     int top, int width, int height, DWORD ex_style = 0) {
      HWND made =
          CreateWindowExW(ex_style, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, px(left),
                          px(top), px(width), px(height), window_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
      if (made && font_) SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      return made;
    };
    // The host only: never the site's realm text.
    child(L"STATIC", utf8_to_utf16(message), SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, -1, 12, 12,
          336, 20);
    child(L"STATIC", button_text(kAuthenticationUserLabel), SS_RIGHT, -1, 12, 47, 84, 20);
    child(L"STATIC", button_text(kAuthenticationPasswordLabel), SS_RIGHT, -1, 12, 79, 84, 20);
    controls_[0] = child(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kUserId, 104, 44, 244, 24,
                         WS_EX_CLIENTEDGE);
    controls_[1] = child(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, kPasswordId, 104,
                         76, 244, 24, WS_EX_CLIENTEDGE);
    // The button row ends flush with the fields: 172 + 84 leaves a gap of 8 before 264, and 264 +
    // 84 = 348, the same as 104 + 244, which keeps a margin of 12 in the width of 360.
    controls_[2] = child(L"BUTTON", button_text(kAuthenticationSignInLabel),
                         WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 172, 114, 84, 26);
    controls_[3] = child(L"BUTTON", button_text(kAuthenticationCancelLabel),
                         WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 264, 114, 84, 26);
    for (HWND control : controls_) {
      if (!control) return false;
      // Key messages go to the focused control and not to its parent, so each control is
      // subclassed to handle Enter, Esc and Tab.
      SetWindowSubclass(control, &Win32CredentialsDialog::control_procedure, 0,
                        reinterpret_cast<DWORD_PTR>(this));
    }
    // Needs all four controls to exist, and comes before the window is shown so that it first
    // appears with them disabled.
    guard();
    ShowWindow(window_, SW_SHOWNORMAL);
    GetWindowRect(window_, &place_);
    return true;
  }

 private:
  // Disables every field and button, so that no key or click reaches them,
  // until the dialog has been before the user's eyes, where it is now, for a while.
  void guard() {
    guarded_ = true;
    for (HWND control : controls_) EnableWindow(control, FALSE);
    // Setting a timer under an id already running replaces it, so each further move starts the
    // full delay again.
    SetTimer(window_, kGuardTimer, static_cast<UINT>(kPromptAnswerDelay.count()), nullptr);
  }

  // Window timers repeat, so this one is stopped on its first tick. Focus moves to the user name
  // only if the dialog is already active, so that it isn't pulled from another window.
  void guard_over() {
    KillTimer(window_, kGuardTimer);
    guarded_ = false;
    for (HWND control : controls_) EnableWindow(control, TRUE);
    if (GetActiveWindow() == window_) SetFocus(controls_[0]);
  }

  // Answers once; the answer may let this dialog go, so nothing of it is
  // touched afterwards.
  void answer(bool sign_in) {
    // The callback is moved to a local, which outlives the dialog if the call destroys it. The
    // member is then emptied explicitly, since a moved-from callable needn't be empty, and a
    // second or nested answer finds nothing to call.
    auto answered = std::move(answered_);
    answered_ = nullptr;
    std::optional<Credentials> given;
    if (sign_in) {
      std::wstring password = text_of(controls_[1]);
      given = Credentials{utf16_to_utf8(text_of(controls_[0])), utf16_to_utf8(password)};
      // Wipes this UTF-16 copy once it is converted; the compiler may not drop this call as it
      // could a plain fill of a dying string.
      SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
    }
    if (answered) guarded("the sign-in dialog's answer", [&] { answered(std::move(given)); });
  }

  void move_focus(HWND from, bool back) {
    std::size_t at = 0;
    while (at < controls_.size() && controls_[at] != from) ++at;
    // Going back adds 3 instead of subtracting 1, which keeps the unsigned index from wrapping
    // below zero: from 0, (0 + 3) % 4 = 3. Forward from 3, 4 % 4 = 0.
    std::size_t next = (at + (back ? controls_.size() - 1 : 1)) % controls_.size();
    SetFocus(controls_[next]);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The creation parameter is the dialog object. Messages arriving before this one find no
    // pointer and get default handling.
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self =
        reinterpret_cast<Win32CredentialsDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
      case WM_TIMER:
        if (wparam == kGuardTimer) self->guard_over();
        return 0;
      case WM_WINDOWPOSCHANGED: {
        RECT now{};
        GetWindowRect(window, &now);
        // This message also comes for changes that leave the rectangle alone, such as stacking
        // order; those don't restart the guard. The visibility test skips changes made while the
        // window is still being created, before the controls exist.
        if (!EqualRect(&now, &self->place_) && IsWindowVisible(window)) {
          self->place_ = now;
          self->guard();
        }
        break;
      }
      case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED &&
            (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
          // A click during the guard is swallowed, not kept for later.
          if (!self->guarded_) self->answer(LOWORD(wparam) == IDOK);
          return 0;
        }
        break;
      case WM_CLOSE:  // the close box and Alt+F4: Cancel
        // Disabled controls don't block the close box, so the flag is tested here too. The window
        // isn't destroyed here; it lasts until its object goes.
        if (!self->guarded_) self->answer(false);
        return 0;
      case WM_NCDESTROY: {
        // Taken down from outside (its owner went): the request goes unanswered.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Forgotten before answering, because the callback may delete the dialog, whose destructor
        // must not destroy this window again.
        self->window_ = nullptr;
        self->answer(false);
        return 0;
      }
      default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  // The keys a dialog box gives its fields and buttons: Enter signs in, Esc
  // cancels, Tab moves on.
  static LRESULT CALLBACK control_procedure(HWND control, UINT message, WPARAM wparam,
                                            LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32CredentialsDialog*>(data);
    switch (message) {
      case WM_KEYDOWN:
        if (wparam == VK_RETURN || wparam == VK_ESCAPE) {
          // The dialog and this control may be gone after the answer, so the handler returns
          // without touching either.
          if (!self->guarded_) self->answer(wparam == VK_RETURN);
          return 0;
        }
        if (wparam == VK_TAB) {
          self->move_focus(control, GetKeyState(VK_SHIFT) < 0);
          return 0;
        }
        break;
      case WM_CHAR:
        // The key press has been dealt with already; its character is swallowed so that the edit
        // field doesn't beep at it.
        if (wparam == L'\r' || wparam == 0x1b || wparam == L'\t') return 0;
        break;
      case WM_NCDESTROY:
        RemoveWindowSubclass(control, &Win32CredentialsDialog::control_procedure, 0);
        break;
      default:
        break;
    }
    return DefSubclassProc(control, message, wparam, lparam);
  }

  CredentialsAnswered answered_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  // The order is also the Tab order, and move_focus wraps round at both ends.
  std::array<HWND, 4> controls_{};  // user name, password, Sign In, Cancel
  bool guarded_ = false;
  // Window rectangle in screen coordinates when last shown or moved; a different one restarts the
  // guard.
  RECT place_{};
};

}  // namespace

std::unique_ptr<CredentialsDialog> show_credentials_dialog(HWND owner, const std::string& message,
                                                           CredentialsAnswered answered) {
  auto dialog = std::make_unique<Win32CredentialsDialog>(std::move(answered));
  // On failure the partly built dialog is destroyed on return, along with any window and font it
  // made, and the caller gets null.
  if (!dialog->create(owner, message)) return nullptr;
  return dialog;
}

}  // namespace vibrel::platform
