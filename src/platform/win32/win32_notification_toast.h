#pragma once
// A page's notification shown as the program's own: the balloon of a
// notification-area icon of the program (Shell_NotifyIconW with NIF_INFO),
// which Windows 10 and later show as a toast under the program's name and
// with its icon. Each notification has an icon of its own, on a hidden window
// owned by the program's window, for as long as it is on screen; a new icon
// goes to the notification area's overflow, out of sight, unless the user has
// chosen otherwise. The page's title and body are shown as plain text, cut to
// what a balloon holds.
//
// NOTE: the program keeps no icon in the notification area; the icon lives
// only while a notification shows, because a balloon is always some icon's.

#include <functional>
#include <memory>
#include <string>

#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

inline constexpr wchar_t kNotificationToastClassName[] = L"VibrelNotificationToast";

struct NotificationToastContent {
  std::string title;
  std::string body;
};

enum class NotificationToastEnd {
  Clicked,    // the user clicked it
  Dismissed,  // closed by the user, or gone by itself
};

// One notification on screen; letting it go takes it down.
class NotificationToast {
 public:
  virtual ~NotificationToast() = default;
};

// Called once, as the thread's messages are dispatched, when the notification
// ends; never after it is let go.
using NotificationToastEnded = std::function<void(NotificationToastEnd)>;

// Shows `content` as the program's, for the program's window `owner`. Null
// when it cannot be shown.
using NotificationToaster = std::function<std::unique_ptr<NotificationToast>(
    HWND owner, const NotificationToastContent& content, NotificationToastEnded ended)>;

// The program's own: a balloon of a notification-area icon.
std::unique_ptr<NotificationToast> show_notification_toast(HWND owner,
                                                           const NotificationToastContent& content,
                                                           NotificationToastEnded ended);

}  // namespace vibrel::platform
