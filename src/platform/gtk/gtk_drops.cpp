/*
 * Turns GTK's drag signals on a web view into DragEvent reports. The state of a drag lives in one
 * Drops, attached to the view as object data, where the signal handlers look it up. Motion reports
 * Entered once and then Over; a leave waits in an idle callback that a further motion or a drop
 * cancels. A drop offering a URI list takes two steps: on_drop requests the data, then on_data
 * reports the paths and finishes the drag.
 */
#include "platform/gtk/gtk_drops.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_guard.h"

namespace vibrel::platform {
namespace {

constexpr char kDropsKey[] = "vibrel-drops";
constexpr char kUriListTarget[] = "text/uri-list";

struct Drops {
  std::function<void(const DragEvent&)> report;
  // Set by the first motion and cleared when a left or a drop is reported; it decides between
  // Entered and Over.
  bool inside = false;
  // GTK says "left" just before it says "dropped"; the left is held back for a
  // turn of the loop so that a drop ends a drag without a left before it.
  guint pending_leave = 0;
  double drop_x = 0;
  double drop_y = 0;

  void send(DragEvent event) {
    if (!report) return;
    // Nothing reacts to drags; losing one report is harmless.
    guarded("a drag report", [&] { report(event); });
  }

  void cancel_pending_leave() {
    if (pending_leave) g_source_remove(std::exchange(pending_leave, 0));
  }

  // The idle callback holds a bare pointer to this object, so it must not outlive it.
  ~Drops() { cancel_pending_leave(); }
};

Drops& drops_of(GtkWidget* widget) {
  return *static_cast<Drops*>(g_object_get_data(G_OBJECT(widget), kDropsKey));
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                   gpointer) {
  Drops& drops = drops_of(widget);
  drops.cancel_pending_leave();
  DragEvent event;
  event.kind = drops.inside ? DragKind::Over : DragKind::Entered;
  event.x = x;
  event.y = y;
  drops.inside = true;
  drops.send(std::move(event));
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean send_left(gpointer data) {
  auto& drops = *static_cast<Drops*>(data);
  // The source ends with this call; a kept id would make a later cancel remove a source that is
  // gone.
  drops.pending_leave = 0;
  drops.inside = false;
  DragEvent event;
  event.kind = DragKind::Left;
  drops.send(std::move(event));
  return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer) {
  // This signal returns nothing, so it is stopped by name, where on_motion and on_drop return
  // TRUE.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  Drops& drops = drops_of(widget);
  drops.cancel_pending_leave();
  drops.pending_leave = g_idle_add(send_left, &drops);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  Drops& drops = drops_of(widget);
  drops.cancel_pending_leave();
  drops.drop_x = x;
  drops.drop_y = y;
  GdkAtom uri_list = gdk_atom_intern_static_string(kUriListTarget);
  // A drag without a URI list, such as plain text, has no paths to wait for and is reported at
  // once.
  if (g_list_find(gdk_drag_context_list_targets(context), uri_list)) {
    gtk_drag_get_data(widget, context, uri_list, time);  // the drop ends in on_data
    return TRUE;
  }
  drops.inside = false;
  DragEvent event;
  event.kind = DragKind::Dropped;
  event.x = x;
  event.y = y;
  drops.send(std::move(event));
  gtk_drag_finish(context, TRUE, FALSE, time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
             guint time, gpointer) {
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  Drops& drops = drops_of(widget);
  DragEvent event;
  event.kind = DragKind::Dropped;
  event.x = drops.drop_x;
  event.y = drops.drop_y;
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = uris; *uri; ++uri) {
      // Only file URIs give a path, with escapes decoded: a%20b.txt becomes "a b.txt". Others give
      // null and are left out; the drop is reported even if no path remains.
      if (g_autofree gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        event.paths.emplace_back(path);
      }
    }
    g_strfreev(uris);
  }
  drops.inside = false;
  drops.send(std::move(event));
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

void intercept_drops(WebKitWebView* view, std::function<void(const DragEvent&)> report) {
  auto* drops = new Drops{std::move(report)};
  g_object_set_data_full(G_OBJECT(view), kDropsKey, drops,
                         [](gpointer data) { delete static_cast<Drops*>(data); });
  // Connected before the view's own handlers run (they are the class's, run
  // last), and each stops the signal there.
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), nullptr);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), nullptr);
}

}  // namespace vibrel::platform
