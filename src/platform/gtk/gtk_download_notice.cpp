/*
 * Shows one bar per view for downloads that have ended, adding to its content while it is up
 * rather than opening another. The two entry points at the end record the outcome in the view's
 * Notice, then update() builds the bar if there is none, rewrites its text and restarts its timer.
 * The timer, a button response or the end of the widget tree all finish in on_destroyed, which
 * resets the shared state so that the next download can build a new bar.
 */
#include "platform/gtk/gtk_download_notice.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/download_notice.h"
#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_object_data.h"
#include "platform/gtk/gtk_view_box.h"

namespace vibrel::platform {
namespace {

constexpr char kNoticeKey[] = "vibrel-download-notice";
constexpr char kShowInFolder[] = "Show in folder";
// Positive, so it cannot be taken for one of GTK's own responses, which are negative; the close
// box sends GTK_RESPONSE_CLOSE.
constexpr gint kShowResponse = 1;

// The view's notice and what it says; the widgets exist only while it is up.
struct Notice {
  std::function<void(std::vector<std::string>)> show_in_folder;
  DownloadNotice content;
  GtkWidget* up = nullptr;  // the event box holding the bar; owned by the view box
  GtkLabel* message = nullptr;
  GtkWidget* show_button = nullptr;
  // Source id of the running timer, 0 when there is none; it is zeroed whenever the source ends or
  // is removed, so that no stale id is removed later.
  guint timeout = 0;
  bool pointer_on = false;

  Notice() = default;
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;
  ~Notice() {
    if (up) {
      // Disconnected first, so that destroying the box does not call on_destroyed on a Notice that
      // is itself being destroyed. The timer must then be removed here, as it holds a pointer to
      // this object.
      g_signal_handlers_disconnect_by_data(up, this);
      gtk_widget_destroy(up);
    }
    if (timeout) g_source_remove(timeout);
  }
};

Notice& notice_of(WebKitWebView* view) { return object_data<Notice>(view, kNoticeKey); }

void take_down(Notice& notice) {
  if (notice.up) gtk_widget_destroy(notice.up);  // "destroy" forgets it
}

gboolean on_time_up(gpointer data) {
  auto* notice = static_cast<Notice*>(data);
  // This source ends by the return value below; with the id cleared, on_destroyed does not try to
  // remove it as well.
  notice->timeout = 0;
  take_down(*notice);
  return G_SOURCE_REMOVE;
}

// The notice leaves a while after the last change, never under the pointer.
void restart_clock(Notice& notice) {
  if (notice.timeout) g_source_remove(std::exchange(notice.timeout, 0));
  if (notice.pointer_on) return;
  notice.timeout =
      g_timeout_add_seconds(static_cast<guint>(kDownloadNoticeShown.count()), on_time_up, &notice);
}

void on_destroyed(GtkWidget*, gpointer data) {
  auto* notice = static_cast<Notice*>(data);
  notice->up = nullptr;
  notice->message = nullptr;
  notice->show_button = nullptr;
  // A destroyed box gets no leave event, and a flag left set would keep the next bar's timer from
  // starting.
  notice->pointer_on = false;
  if (notice->timeout) g_source_remove(std::exchange(notice->timeout, 0));
  notice->content.closed();
}

gboolean on_crossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  // Moving onto one of the bar's own buttons is no leaving.
  if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  auto* notice = static_cast<Notice*>(data);
  // Entering stops the timer; leaving starts the full time again, not what remained of it.
  notice->pointer_on = event->type == GDK_ENTER_NOTIFY;
  restart_clock(*notice);
  return FALSE;
}

void on_response(GtkInfoBar*, gint response, gpointer data) {
  auto* notice = static_cast<Notice*>(data);
  guarded("the download notice", [&] {
    // The paths are read before take_down, whose "destroy" handler tells the content that the bar
    // has closed.
    if (response == kShowResponse && notice->show_in_folder) {
      notice->show_in_folder(notice->content.saved_paths());
    }
    take_down(*notice);
  });
}

void put_up(Notice& notice, WebKitWebView* view) {
  GtkBox* bar = prompt_bar_of(view);
  if (!bar) return;
  GtkWidget* info = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(info), GTK_MESSAGE_INFO);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(info), TRUE);
  GtkWidget* message = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
  gtk_label_set_xalign(GTK_LABEL(message), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(info))), message);
  GtkWidget* show = gtk_info_bar_add_button(GTK_INFO_BAR(info), kShowInFolder, kShowResponse);
  // A click leaves the keyboard where the user was typing.
  gtk_widget_set_focus_on_click(show, FALSE);
  g_signal_connect(info, "response", G_CALLBACK(on_response), &notice);

  // The event box has a window of its own to receive the crossing events for the whole bar.
  GtkWidget* box = gtk_event_box_new();
  gtk_widget_add_events(box, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_container_add(GTK_CONTAINER(box), info);
  g_signal_connect(box, "enter-notify-event", G_CALLBACK(on_crossing), &notice);
  g_signal_connect(box, "leave-notify-event", G_CALLBACK(on_crossing), &notice);
  g_signal_connect(box, "destroy", G_CALLBACK(on_destroyed), &notice);
  gtk_box_pack_end(bar, box, FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  notice.up = box;
  notice.message = GTK_LABEL(message);
  notice.show_button = show;
}

void update(WebKitWebView* view) {
  Notice& notice = notice_of(view);
  if (!notice.up) put_up(notice, view);
  // Without a prompt bar nothing is shown, but the content keeps the download and the next one
  // tries again.
  if (!notice.up) return;
  std::string text = notice.content.text();
  gtk_label_set_text(notice.message, text.c_str());
  atk_object_set_name(gtk_widget_get_accessible(notice.up), text.c_str());
  // Set on each update, after put_up's show_all has made the button visible: a bar with no saved
  // paths, or a view with no handler, offers no button.
  gtk_widget_set_visible(notice.show_button,
                         notice.show_in_folder && !notice.content.saved_paths().empty());
  restart_clock(notice);
}

}  // namespace

void set_download_notice_handler(WebKitWebView* view,
                                 std::function<void(std::vector<std::string>)> show_in_folder) {
  // A bar already up keeps its button as it is until the next update.
  notice_of(view).show_in_folder = std::move(show_in_folder);
}

void notice_download_saved(WebKitWebView* view, const std::string& path) {
  notice_of(view).content.saved(path);
  update(view);
}

void notice_download_failed(WebKitWebView* view, const std::string& path,
                            const std::string& reason) {
  notice_of(view).content.failed(path, reason);
  update(view);
}

}  // namespace vibrel::platform
