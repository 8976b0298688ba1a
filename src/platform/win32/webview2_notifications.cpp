/*
 * Shows page notifications as the program's own toasts and reports back to the page what became of
 * them. The received event builds a toast, marks the notification handled and stores both in a
 * shared list under a fresh id. From there an entry leaves by a click or dismissal, by the page's
 * own close, by being pushed out when the list is full, or when everything is ended. Callbacks
 * carry the id and a weak reference to the state, so one that comes late finds nothing and does no
 * harm.
 */
#include "platform/win32/webview2_notifications.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

#include "platform/win32/win32_window.h"

namespace vibrel::platform {
namespace {

// A notification on screen, and the page's side of it.
struct Shown {
  unsigned id = 0;
  ComPtr<ICoreWebView2Notification> notification;
  std::unique_ptr<NotificationToast> toast;
  // Set only once the subscription has succeeded, so the destructor removes just what was added.
  std::optional<EventRegistrationToken> close_requested;

  Shown() = default;
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;
  // The body runs before the members are destroyed, so the notification is still there to
  // unsubscribe from.
  ~Shown() {
    if (close_requested) notification->remove_CloseRequested(*close_requested);
  }
};

}  // namespace

struct WebView2Notifications::State {
  std::function<HWND()> owner;
  NotificationToaster show;
  std::shared_ptr<UiThreadQueue> ui_thread;
  std::deque<std::unique_ptr<Shown>> shown;  // oldest first
  // Raised before use, so the first notification gets id 1.
  unsigned next_id = 0;

  // Moves the entry out of the list and hands it to the caller; null when the id is no longer
  // there. Whichever ending comes first gets the entry, and a later one for the same id does
  // nothing.
  std::unique_ptr<Shown> take(unsigned id) {
    auto found =
        std::find_if(shown.begin(), shown.end(), [&](const auto& one) { return one->id == id; });
    if (found == shown.end()) return nullptr;
    auto taken = std::move(*found);
    shown.erase(found);
    return taken;
  }

  // Makes room before adding, so the list never exceeds the limit. With a limit of 3 and three
  // entries, the oldest is closed and the new one becomes the third. The evicted page is told its
  // notification closed, since no toast is left to report it.
  void keep(std::unique_ptr<Shown> one) {
    while (shown.size() >= kNotificationsShownAtOnce) {
      auto oldest = std::move(shown.front());
      shown.pop_front();
      oldest->toast.reset();
      oldest->notification->ReportClosed();
    }
    shown.push_back(std::move(one));
  }

  // The toast is gone from the screen: clicked, or dismissed.
  void ended(unsigned id, NotificationToastEnd how) {
    auto done = take(id);
    if (!done) return;  // the page closed it first
    done->toast.reset();
    if (how == NotificationToastEnd::Clicked) {
      // The window comes forward before the page hears of the click. A missing window skips only
      // this step.
      if (HWND window = owner ? owner() : nullptr) present_window(window);
      done->notification->ReportClicked();
    }
    // A click ends the toast as well, so the page gets both reports, clicked first.
    done->notification->ReportClosed();
  }
};

WebView2Notifications::WebView2Notifications(std::function<HWND()> owner, NotificationToaster show,
                                             std::shared_ptr<UiThreadQueue> ui_thread)
    : state_(std::make_shared<State>()) {
  state_->owner = std::move(owner);
  // An empty toaster selects the program's standard toast.
  state_->show = show ? std::move(show) : NotificationToaster(show_notification_toast);
  state_->ui_thread = std::move(ui_thread);
}

WebView2Notifications::~WebView2Notifications() { end(); }

void WebView2Notifications::end() {
  // The list is emptied before the toasts are destroyed, so a callback during their destruction
  // cannot find an entry half gone. The pages get no closed report on this path.
  auto gone = std::move(state_->shown);
  state_->shown.clear();
}

HRESULT WebView2Notifications::attach(ICoreWebView2* view, EventRegistrations& registrations) {
  auto view24 = query<ICoreWebView2_24>(view, IID_ICoreWebView2_24);
  // A runtime without this interface is no error: nothing is attached and notifications stay with
  // the engine.
  if (!view24) return S_OK;

  // A strong reference in the close handler would form a ring: the state holds the entry, the
  // entry the notification, and the notification the handler.
  std::weak_ptr<State> weak = state_;
  auto received = make_handler<ICoreWebView2NotificationReceivedEventHandler>(
      IID_ICoreWebView2NotificationReceivedEventHandler,
      [weak](ICoreWebView2*, ICoreWebView2NotificationReceivedEventArgs* args) {
        auto state = weak.lock();
        if (!state) return S_OK;
        ComPtr<ICoreWebView2Notification> notification;
        HRESULT got = args->get_Notification(&notification);
        if (FAILED(got)) return got;
        if (!notification) return S_OK;
        HWND owner = state->owner ? state->owner() : nullptr;
        if (!owner) return S_OK;  // no window to bring forward: the engine's own

        NotificationToastContent content;
        LPWSTR text = nullptr;
        if (SUCCEEDED(notification->get_Title(&text))) content.title = take_co_string(text);
        if (SUCCEEDED(notification->get_Body(&text))) content.body = take_co_string(text);
        unsigned id = ++state->next_id;
        // Told outside the toast's own window procedure: the toast is let go there.
        auto ended = [weak, id, ui_thread = state->ui_thread](NotificationToastEnd how) {
          ui_thread->post([weak, id, how] {
            if (auto state = weak.lock()) state->ended(id, how);
          });
        };
        auto shown = std::make_unique<Shown>();
        shown->id = id;
        shown->notification = notification;
        run_guarded("a page's notification",
                    [&] { shown->toast = state->show(owner, content, std::move(ended)); });
        // No toast, whether the toaster declined or failed: handled stays unset and the entry is
        // dropped.
        if (!shown->toast) return S_OK;  // left to the engine
        HRESULT handled = args->put_Handled(TRUE);
        // Returning here destroys the entry and its toast with it, so the notification is not on
        // screen twice if the engine shows its own.
        if (FAILED(handled)) return handled;

        auto close = make_handler<ICoreWebView2NotificationCloseRequestedEventHandler>(
            IID_ICoreWebView2NotificationCloseRequestedEventHandler,
            [weak, id](ICoreWebView2Notification*, IUnknown*) {
              // The page's own close: nothing to report back.
              if (auto state = weak.lock()) state->take(id);
              return S_OK;
            });
        EventRegistrationToken token{};
        // Without this subscription the toast still works; it just does not follow a close made by
        // the page.
        if (SUCCEEDED(notification->add_CloseRequested(close.Get(), &token))) {
          shown->close_requested = token;
        }
        notification->ReportShown();
        // Stored last, once the entry is complete. The toast's end is posted to the queue rather
        // than handled at once, so it looks for the id after this event has stored it.
        state->keep(std::move(shown));
        return S_OK;
      });
  return registrations.add<ICoreWebView2_24>(
      view24.Get(), &ICoreWebView2_24::add_NotificationReceived,
      &ICoreWebView2_24::remove_NotificationReceived, received);
}

}  // namespace vibrel::platform
