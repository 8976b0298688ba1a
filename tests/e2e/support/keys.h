#pragma once
// Keys and mouse buttons as the user's: real key and button events through
// the toolkit, delivered to the window that holds a widget, which hands them
// to the widget with the focus (a key) or to the widget under the pointer
// (a button).

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <expected>
#include <string>

namespace vibrel::e2e {

// Presses and releases `keyval` with `modifiers` held, in the window of `widget`.
std::expected<void, std::string> press_key(GtkWidget* widget, guint keyval,
                                           GdkModifierType modifiers = GdkModifierType(0));

// Presses and releases mouse button `button` (GDK's number: 1 the left, 3
// the context menu's, 8 back, 9 forward) with `modifiers` held, at (x, y) in
// `widget`, by default its middle.
std::expected<void, std::string> press_button(GtkWidget* widget, guint button);
std::expected<void, std::string> press_button_at(GtkWidget* widget, guint button, double x,
                                                 double y,
                                                 GdkModifierType modifiers = GdkModifierType(0));

}  // namespace vibrel::e2e
