#include "platform/gtk/gtk_full_screen_notice.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_object_data.h"
#include "platform/gtk/gtk_view_box.h"
#include "platform/gtk/web_extension/screen_holder_reports.h"
#include "platform/screen_notice.h"

namespace vibrel::platform {
namespace {

constexpr char kStateKey[] = "vibrel-full-screen-notice";
constexpr char kNoticeName[] = "vibrel-screen-notice";

// The documents of one chain report one after the other: the notice waits this
// long after the last before it names one.
constexpr std::chrono::milliseconds kReportsSettle{150};
// How long full screen may go without any report before the page is named.
constexpr std::chrono::milliseconds kReportsAwaited{1000};

enum class Shown { None, FullScreen, Pointer };

struct Notice {
  WebKitWebView* view = nullptr;
  GtkWidget* widget = nullptr;  // the frame in the overlay, cleared as it goes
  GtkLabel* label = nullptr;
  Shown shown = Shown::None;
  std::string named;  // the site the full-screen notice named in this full screen
  bool full_screen = false;
  std::map<int, std::string> holders;  // of the fullscreen element, by depth
  guint settle = 0;
  guint hide = 0;

  explicit Notice(WebKitWebView* web_view) : view(web_view) {}
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;
  ~Notice() { stop_timers(); }

  void stop_timers() {
    if (settle) g_source_remove(std::exchange(settle, 0));
    if (hide) g_source_remove(std::exchange(hide, 0));
  }
};

Notice& notice_of(WebKitWebView* view) { return object_data<Notice>(view, kStateKey, view); }

// How a document's site (its origin, or its address when the origin is
// opaque) is named: by its host.
std::string site_name(const std::string& site) {
  if (site.empty()) return kUnnamedFramedSite;
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(site.c_str());
  const gchar* host = origin ? webkit_security_origin_get_host(origin) : nullptr;
  std::string out = host && *host ? host : kUnnamedFramedSite;
  if (origin) webkit_security_origin_unref(origin);
  return out;
}

void take_down(Notice& notice) {
  if (notice.hide) g_source_remove(std::exchange(notice.hide, 0));
  if (GtkWidget* widget = std::exchange(notice.widget, nullptr)) gtk_widget_destroy(widget);
  notice.label = nullptr;
  notice.shown = Shown::None;
}

gboolean on_notice_time_over(gpointer data) {
  auto& notice = *static_cast<Notice*>(data);
  notice.hide = 0;
  take_down(notice);
  return G_SOURCE_REMOVE;
}

void on_widget_destroyed(GtkWidget*, gpointer data) {
  auto& notice = *static_cast<Notice*>(data);
  notice.widget = nullptr;
  notice.label = nullptr;
  notice.shown = Shown::None;
}

void show(Notice& notice, Shown kind, const std::string& text) {
  GtkOverlay* overlay = overlay_of(notice.view);
  if (!overlay) return;
  if (!notice.widget) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_widget_set_name(frame, kNoticeName);
    gtk_style_context_add_class(gtk_widget_get_style_context(frame), "app-notification");
    gtk_widget_set_halign(frame, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(frame, GTK_ALIGN_START);
    gtk_widget_set_margin_top(frame, 24);
    gtk_widget_set_can_focus(frame, FALSE);
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_widget_set_can_focus(label, FALSE);
    gtk_widget_set_margin_start(label, 18);
    gtk_widget_set_margin_end(label, 18);
    gtk_widget_set_margin_top(label, 12);
    gtk_widget_set_margin_bottom(label, 12);
    gtk_container_add(GTK_CONTAINER(frame), label);
    gtk_overlay_add_overlay(overlay, frame);
    // Clicks go through it to the page, as if it were not there.
    gtk_overlay_set_overlay_pass_through(overlay, frame, TRUE);
    g_signal_connect(frame, "destroy", G_CALLBACK(on_widget_destroyed), &notice);
    notice.widget = frame;
    notice.label = GTK_LABEL(label);
  }
  gtk_label_set_text(notice.label, text.c_str());
  atk_object_set_name(gtk_widget_get_accessible(notice.widget), text.c_str());
  gtk_widget_show_all(notice.widget);
  notice.shown = kind;
  if (notice.hide) g_source_remove(notice.hide);
  notice.hide =
      g_timeout_add(static_cast<guint>(std::chrono::milliseconds(kScreenNoticeTime).count()),
                    on_notice_time_over, &notice);
}

// The site of the document that asked for full screen: the deepest holder, or
// the page itself when none has reported.
std::string full_screen_site(const Notice& notice) {
  if (!notice.holders.empty()) return notice.holders.rbegin()->second;
  const gchar* uri = webkit_web_view_get_uri(notice.view);
  return uri ? uri : "";
}

gboolean on_settled(gpointer data) {
  auto& notice = *static_cast<Notice*>(data);
  notice.settle = 0;
  if (!notice.full_screen) return G_SOURCE_REMOVE;
  std::string name = site_name(full_screen_site(notice));
  // Once per full screen and site: a later report of the same chain is no news.
  if (name != notice.named) {
    notice.named = name;
    show(notice, Shown::FullScreen, full_screen_notice(name));
  }
  return G_SOURCE_REMOVE;
}

void settle_after(Notice& notice, std::chrono::milliseconds wait) {
  if (notice.settle) g_source_remove(notice.settle);
  notice.settle = g_timeout_add(static_cast<guint>(wait.count()), on_settled, &notice);
}

void forget_page(Notice& notice) {
  notice.stop_timers();
  notice.holders.clear();
  notice.named.clear();
  take_down(notice);
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kScreenHolderMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kScreenHolderFormat))) {
    return TRUE;
  }
  const gchar* what = nullptr;
  const gchar* site = nullptr;
  gdouble depth = 0;
  gboolean held = FALSE;
  g_variant_get(parameters, "(&s&sdb)", &what, &site, &depth, &held);
  if (!(depth >= 0 && depth < 1000)) return TRUE;
  guarded("a full-screen report", [&] {
    Notice& notice = notice_of(view);
    if (g_strcmp0(what, kHoldsFullScreen) == 0) {
      if (held) {
        notice.holders[static_cast<int>(depth)] = site;
      } else {
        notice.holders.erase(static_cast<int>(depth));
      }
      if (notice.full_screen && held) settle_after(notice, kReportsSettle);
    } else if (g_strcmp0(what, kHoldsPointer) == 0) {
      if (held) {
        show(notice, Shown::Pointer, pointer_lock_notice(site_name(site)));
      } else if (notice.shown == Shown::Pointer) {
        take_down(notice);
      }
    }
  });
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) forget_page(notice_of(view));
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  forget_page(notice_of(view));
}

}  // namespace

void attach_full_screen_notice(WebKitWebView* view) {
  notice_of(view);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
}

void full_screen_notice_changed(WebKitWebView* view, bool full_screen) {
  Notice& notice = notice_of(view);
  notice.full_screen = full_screen;
  if (full_screen) {
    notice.named.clear();
    settle_after(notice, notice.holders.empty() ? kReportsAwaited : kReportsSettle);
    return;
  }
  // Out of full screen: its notice goes, a pointer's stays.
  if (notice.settle) g_source_remove(std::exchange(notice.settle, 0));
  notice.holders.clear();
  notice.named.clear();
  if (notice.shown == Shown::FullScreen) take_down(notice);
}

}  // namespace vibrel::platform
