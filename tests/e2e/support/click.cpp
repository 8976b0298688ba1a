#include "click.h"

#include <gtk/gtk.h>

#include "page_script.h"

namespace vibrel::e2e {

std::expected<void, std::string> click_element(WebKitWebView* view, const std::string& id,
                                               GdkModifierType modifiers) {
  auto rect =
      evaluate(view, "(() => { const r = document.getElementById(" + nlohmann::json(id).dump() +
                         ").getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()");
  if (!rect) return std::unexpected(rect.error());
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  if (!window) return std::unexpected(std::string("the web view has no window"));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = (*rect)[0].get<double>();
    event->button.y = (*rect)[1].get<double>();
    event->button.button = 1;
    event->button.state = modifiers;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  return {};
}

}  // namespace vibrel::e2e
