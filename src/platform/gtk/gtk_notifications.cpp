/*
 * Answers a view's show-notification signal by sending the notification through the default
 * GApplication, and keeps an entry on the application so that later events find their way back. A
 * click returns as an application action carrying the entry's id, which is looked up to raise the
 * window and tell WebKit; the closed signal withdraws the desktop's copy and drops the entry. When
 * the application cannot send, the handler answers FALSE and WebKit's own display follows.
 */
#include "platform/gtk/gtk_notifications.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_object_data.h"

namespace vibrel::platform {
namespace {

constexpr char kShownKey[] = "vibrel-page-notifications";
constexpr char kClickedAction[] = "page-notification-clicked";
// The same action as above with the prefix that names an application's actions; the two must
// change together.
constexpr char kClickedDetailed[] = "app.page-notification-clicked";
constexpr char kIdPrefix[] = "page-notification-";
// The desktop does not say when the user dismisses a notification: past this
// many, the oldest are let go (and withdrawn).
constexpr std::size_t kKeptNotifications = 64;

// A notification sent for a page, kept so that a click can reach it.
struct Sent {
  std::string id;
  WebKitNotification* notification;  // held
  // Weak, so that a kept entry does not hold a closed view alive.
  GWeakRef view;

  Sent(std::string id, WebKitNotification* notification, WebKitWebView* view)
      : id(std::move(id)), notification(WEBKIT_NOTIFICATION(g_object_ref(notification))) {
    g_weak_ref_init(&this->view, view);
  }
  // GLib records the address of the weak reference, and the closed handler that of the entry, so a
  // Sent must stay where it was made; the deque holds pointers for that reason.
  Sent(const Sent&) = delete;
  Sent& operator=(const Sent&) = delete;
  ~Sent() {
    // The closed handler holds this entry as a raw pointer, and the notification may live on
    // through other references, so the handler must go with the entry.
    g_signal_handlers_disconnect_matched(notification, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         this);
    g_object_unref(notification);
    g_weak_ref_clear(&view);
  }
};

// The notifications sent under the application, kept on it.
struct SentNotifications {
  std::deque<std::unique_ptr<Sent>> sent;
};

SentNotifications& sent_of(GApplication* application) {
  return object_data<SentNotifications>(application, kShownKey);
}

void forget(GApplication* application, const Sent* gone) {
  std::erase_if(sent_of(application).sent, [&](const auto& sent) { return sent.get() == gone; });
}

// Brings the window forward as the user's own doing: restored if minimised,
// raised and focused.
void bring_forward(GtkWindow* window) {
  gtk_window_deiconify(window);
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // An X11 window manager may refuse focus to a request without a recent time, so the server is
  // asked for one.
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) time = gdk_x11_get_server_time(gdk_window);
#endif
  gtk_window_present_with_time(window, time);
}

void on_clicked(GSimpleAction*, GVariant* parameter, gpointer data) {
  auto* application = G_APPLICATION(data);
  guarded("a notification's click", [&] {
    const gchar* id = g_variant_get_string(parameter, nullptr);
    auto& sent = sent_of(application).sent;
    auto found =
        std::find_if(sent.begin(), sent.end(), [&](const auto& one) { return one->id == id; });
    if (found == sent.end()) return;
    // A strong reference or null; it keeps the view alive until the click has been delivered.
    g_autoptr(GObject) view = G_OBJECT(g_weak_ref_get(&(*found)->view));
    if (!view) return;  // its window has gone; the click has nothing to reach
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(top)) bring_forward(GTK_WINDOW(top));
    webkit_notification_clicked((*found)->notification);
  });
}

void on_closed(WebKitNotification*, gpointer data) {
  auto* sent = static_cast<Sent*>(data);
  GApplication* application = g_application_get_default();
  if (!application) return;
  // The id is read from the entry, so withdrawing comes before forgetting.
  g_application_withdraw_notification(application, sent->id.c_str());
  forget(application, sent);  // deletes `sent`
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  GApplication* application = g_application_get_default();
  if (!application || !g_application_get_is_registered(application) ||
      g_application_get_is_remote(application)) {
    return FALSE;
  }
  // Turned TRUE only once sent: if something throws before that, the engine still shows the
  // notification.
  gboolean handled = FALSE;
  guarded("a page's notification", [&] {
    // Added with the first notification and found by later ones, so a click runs on_clicked once.
    if (!g_action_map_lookup_action(G_ACTION_MAP(application), kClickedAction)) {
      g_autoptr(GSimpleAction) clicked = g_simple_action_new(kClickedAction, G_VARIANT_TYPE_STRING);
      g_signal_connect(clicked, "activate", G_CALLBACK(on_clicked), application);
      g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(clicked));
    }
    std::string id = kIdPrefix + std::to_string(webkit_notification_get_id(notification));
    const gchar* title = webkit_notification_get_title(notification);
    const gchar* body = webkit_notification_get_body(notification);
    g_autoptr(GNotification) sent = g_notification_new(title ? title : "");
    if (body && *body) g_notification_set_body(sent, body);
    if (const gchar* application_id = g_application_get_application_id(application)) {
      g_autoptr(GIcon) icon = g_themed_icon_new(application_id);
      g_notification_set_icon(sent, icon);
    }
    g_notification_set_default_action_and_target(sent, kClickedDetailed, "s", id.c_str());

    // Erasing an old entry also disconnects its closed handler, so a late close of the old
    // notification cannot withdraw the new one under the same id.
    auto& kept = sent_of(application).sent;
    // A page that shows the same notification again replaces it.
    std::erase_if(kept, [&](const auto& one) { return one->id == id; });
    // With 64 kept, the oldest goes and leaves 63, so the new entry makes 64 again.
    while (kept.size() >= kKeptNotifications) {
      g_application_withdraw_notification(application, kept.front()->id.c_str());
      kept.pop_front();
    }
    kept.push_back(std::make_unique<Sent>(id, notification, view));
    g_signal_connect(notification, "closed", G_CALLBACK(on_closed), kept.back().get());
    g_application_send_notification(application, id.c_str(), sent);
    handled = TRUE;
  });
  return handled;
}

}  // namespace

void send_notifications_as_application(WebKitWebView* view) {
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), nullptr);
}

}  // namespace vibrel::platform
