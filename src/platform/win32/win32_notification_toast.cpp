#include "platform/win32/win32_notification_toast.h"

#include <shellapi.h>

#include <string_view>
#include <utility>

#include "platform/system/utf16.h"
#include "platform/win32/win32_icon_handle.h"

namespace vibrel::platform {
namespace {

constexpr UINT kIconId = 1;
constexpr UINT kIconMessage = WM_APP + 1;
constexpr wchar_t kEllipsis = L'\u2026';

bool register_class(WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (GetClassInfoExW(instance, kNotificationToastClassName, &window_class)) return true;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kNotificationToastClassName;
  return RegisterClassExW(&window_class) != 0;
}

// `text` in a fixed field of the shell's, with its terminating zero; what
// does not fit is cut, never inside a surrogate pair, and ends in an ellipsis.
template <std::size_t N>
void put_text(wchar_t (&field)[N], std::wstring_view text) {
  std::size_t length = text.size();
  bool cut = length > N - 1;
  if (cut) {
    length = N - 2;
    if (IS_HIGH_SURROGATE(text[length - 1])) --length;
  }
  text.copy(field, length);
  if (cut) field[length++] = kEllipsis;
  field[length] = L'\0';
}

// The executable's icon group at `size` pixels; the system's application icon
// for a build without one.
IconHandle program_icon(int size) {
  HANDLE loaded = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kApplicationIconId),
                             IMAGE_ICON, size, size, 0);
  if (loaded) return IconHandle(static_cast<HICON>(loaded));
  return IconHandle(CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512))));  // IDI_APPLICATION
}

std::wstring window_title(HWND window) {
  std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  title.resize(static_cast<std::size_t>(GetWindowTextW(window, title.data(), int(title.size()))));
  return title;
}

class BalloonToast final : public NotificationToast {
 public:
  explicit BalloonToast(NotificationToastEnded ended) : ended_(std::move(ended)) {}

  ~BalloonToast() override {
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    remove_icon();
    DestroyWindow(window_);
  }

  bool show(HWND owner, const NotificationToastContent& content) {
    if (!owner || !IsWindow(owner) || !register_class(&BalloonToast::procedure)) return false;
    // Owned by the program's window, so it goes with it; never shown.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kNotificationToastClassName, L"", WS_POPUP, 0, 0, 0,
                              0, owner, nullptr, GetModuleHandleW(nullptr), this);
    if (!window_) return false;
    small_icon_ = program_icon(GetSystemMetrics(SM_CXSMICON));
    large_icon_ = program_icon(GetSystemMetrics(SM_CXICON));

    NOTIFYICONDATAW icon = fields();
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    icon.uCallbackMessage = kIconMessage;
    icon.hIcon = small_icon_.get();
    put_text(icon.szTip, window_title(owner));
    if (!Shell_NotifyIconW(NIM_ADD, &icon)) return false;
    icon_added_ = true;
    icon.uVersion = NOTIFYICON_VERSION_4;
    if (!Shell_NotifyIconW(NIM_SETVERSION, &icon)) return false;

    NOTIFYICONDATAW balloon = fields();
    balloon.uFlags = NIF_INFO;
    put_text(balloon.szInfoTitle, utf8_to_utf16(content.title));
    // A balloon without text is one taken down: an empty body is a space.
    std::wstring body = utf8_to_utf16(content.body);
    put_text(balloon.szInfo, body.empty() ? std::wstring_view(L" ") : std::wstring_view(body));
    balloon.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
    balloon.hBalloonIcon = large_icon_.get();
    return Shell_NotifyIconW(NIM_MODIFY, &balloon) != FALSE;
  }

 private:
  NOTIFYICONDATAW fields() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    return data;
  }

  void remove_icon() {
    if (!std::exchange(icon_added_, false)) return;
    NOTIFYICONDATAW icon = fields();
    Shell_NotifyIconW(NIM_DELETE, &icon);
  }

  // The one report; the callee may let this go, so nothing of it is touched after.
  void end(NotificationToastEnd how) {
    auto ended = std::exchange(ended_, nullptr);
    if (ended) ended(how);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<BalloonToast*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    if (message == kIconMessage) {
      // With NOTIFYICON_VERSION_4 the event is in the low word.
      switch (LOWORD(lparam)) {
        case NIN_BALLOONUSERCLICK:
        case NIN_SELECT:  // the icon stands for its notification
        case NIN_KEYSELECT:
          self->end(NotificationToastEnd::Clicked);
          break;
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONHIDE:
          self->end(NotificationToastEnd::Dismissed);
          break;
        default:
          break;
      }
      return 0;
    }
    if (message == WM_DESTROY) {
      // The program's window went first, taking this one with it.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->remove_icon();
      self->window_ = nullptr;
      self->end(NotificationToastEnd::Dismissed);
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  NotificationToastEnded ended_;
  HWND window_ = nullptr;
  bool icon_added_ = false;
  IconHandle small_icon_;
  IconHandle large_icon_;
};

}  // namespace

std::unique_ptr<NotificationToast> show_notification_toast(HWND owner,
                                                           const NotificationToastContent& content,
                                                           NotificationToastEnded ended) {
  auto toast = std::make_unique<BalloonToast>(std::move(ended));
  if (!toast->show(owner, content)) return nullptr;
  return toast;
}

}  // namespace vibrel::platform
