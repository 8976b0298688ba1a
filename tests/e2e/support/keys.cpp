/*
 * Builds GDK events by hand and passes them straight to GTK's dispatcher, a press and then a
 * release, before returning. Key events name the toplevel's window and button events the widget's
 * own, with coordinates in that window. The functions report an error only when there is no
 * GdkWindow, as before the widget is realized; success does not mean that anything reacted to the
 * input.
 */
#include "keys.h"

namespace vibrel::e2e {

std::expected<void, std::string> press_key(GtkWidget* widget, guint keyval,
                                           GdkModifierType modifiers) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GdkWindow* window = gtk_widget_get_window(top);
  if (!window) return std::unexpected(std::string("the widget has no window"));
  GdkDisplay* display = gdk_window_get_display(window);
  // The engine reads the hardware key as well as the symbol, as from a keyboard.
  GdkKeymapKey* keys = nullptr;
  gint n_keys = 0;
  // Stays 0 when the keymap has no key for the symbol; otherwise the first matching entry is used.
  guint16 keycode = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                        &n_keys) &&
      n_keys > 0) {
    keycode = static_cast<guint16>(keys[0].keycode);
  }
  g_free(keys);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // Freeing the event releases its window, so the event needs a reference of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = modifiers;
    event->key.hardware_keycode = keycode;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  return {};
}

// Aims at the middle without modifiers: a widget of 800 by 600 is clicked at (400, 300).
std::expected<void, std::string> press_button(GtkWidget* widget, guint button) {
  return press_button_at(widget, button, gtk_widget_get_allocated_width(widget) / 2.0,
                         gtk_widget_get_allocated_height(widget) / 2.0);
}

std::expected<void, std::string> press_button_at(GtkWidget* widget, guint button, double x,
                                                 double y, GdkModifierType modifiers) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return std::unexpected(std::string("the widget has no window"));
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    // In the state below, releasing button 3 adds GDK_BUTTON1_MASK shifted by 2, which is
    // GDK_BUTTON3_MASK. GDK has masks for buttons 1 to 5 only, so 8 and 9 add nothing.
    event->button.button = button;
    // On release the button itself is among the buttons held, as from a mouse.
    event->button.state = type == GDK_BUTTON_RELEASE && button >= 1 && button <= 5
                              ? GdkModifierType(modifiers | (GDK_BUTTON1_MASK << (button - 1)))
                              : modifiers;
    gdk_event_set_device(event, pointer);
    gdk_event_set_source_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  return {};
}

}  // namespace vibrel::e2e
