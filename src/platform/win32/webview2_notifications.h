#pragma once
// A page's notifications (NotificationReceived), shown as the program's own
// instead of the engine's: with the program's name and icon, the page's title
// and body (win32_notification_toast.h). The page hears what becomes of each:
// shown, clicked, closed. A click brings the program's window forward,
// restored if minimised, and then runs the page's click handler; a
// notification the page closes itself (CloseRequested) is taken down without
// a word back. One that cannot be shown is left to the engine, and without
// the interface that carries the event (an old runtime) the engine's own
// handling stays.

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_ui_thread.h"
#include "platform/win32/win32_notification_toast.h"

namespace vibrel::platform {

// At most this many of a view's notifications are on screen; a page that
// shows more closes its oldest.
inline constexpr std::size_t kNotificationsShownAtOnce = 8;

class WebView2Notifications {
 public:
  // `owner` gives the program's window a notification belongs to; `show`
  // shows one (empty, the program's own).
  WebView2Notifications(std::function<HWND()> owner, NotificationToaster show,
                        std::shared_ptr<UiThreadQueue> ui_thread);
  ~WebView2Notifications();
  WebView2Notifications(const WebView2Notifications&) = delete;
  WebView2Notifications& operator=(const WebView2Notifications&) = delete;

  HRESULT attach(ICoreWebView2* view, EventRegistrations& registrations);
  // Takes every notification down (the view goes); the page hears no more.
  void end();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vibrel::platform
