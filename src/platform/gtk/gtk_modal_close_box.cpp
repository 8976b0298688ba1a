/*
 * Stands in GTK's event path while a window is watched: that window's delete event sets a flag and
 * answers its dialogs with cancel, other events pass on to GTK, and the destructor restores GTK's
 * handler.
 */
#include "platform/gtk/gtk_modal_close_box.h"

namespace vibrel::platform {
namespace {

// Ends every dialog over `window` as cancelled, which ends its run.
void cancel_dialogs_over(GtkWindow* window) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    auto* top = GTK_WINDOW(item->data);
    if (GTK_IS_DIALOG(top) && gtk_window_get_transient_for(top) == window) {
      gtk_dialog_response(GTK_DIALOG(top), GTK_RESPONSE_CANCEL);
    }
  }
  g_list_free(toplevels);
}

}  // namespace

ModalCloseBox::ModalCloseBox(GtkWindow* window) {
  if (!window) return;
  // The reference keeps the pointer usable should the window be destroyed while the dialog runs.
  window_ = GTK_WINDOW(g_object_ref(window));
  gdk_event_handler_set(handle, this, nullptr);
}

ModalCloseBox::~ModalCloseBox() {
  if (!window_) return;
  gdk_event_handler_set(reinterpret_cast<GdkEventFunc>(gtk_main_do_event), nullptr, nullptr);
  g_object_unref(window_);
}

void ModalCloseBox::close_if_asked() {
  if (asked_ && window_) gtk_window_close(window_);
}

void ModalCloseBox::handle(GdkEvent* event, gpointer data) {
  auto* self = static_cast<ModalCloseBox*>(data);
  if (event->type == GDK_DELETE &&
      event->any.window == gtk_widget_get_window(GTK_WIDGET(self->window_))) {
    self->asked_ = true;
    cancel_dialogs_over(self->window_);
    // Not passed on to GTK, so the window stays until close_if_asked().
    return;
  }
  gtk_main_do_event(event);
}

}  // namespace vibrel::platform
