#pragma once
// The box a web view sits in inside its window, top to bottom:
//
//   GtkBox (vertical)            the window's one child
//   ├── find bar                 a GtkSearchBar, hidden until asked for
//   ├── prompt bar               a vertical GtkBox for prompts about the page
//   │                            (a site's permission requests), empty when
//   │                            none is up
//   └── GtkOverlay               fills the rest of the window
//       ├── WebKitWebView        the overlay's main child
//       └── (overlays)           pages of the program shown over the view
//                                (a crashed page, a failed load)
//
// Each feature finds its place with the functions below and adds its own
// widgets there; the box itself knows none of them.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vibrel::platform {

// Puts `view` into a new box of this shape and adds the box to `container`.
void place_in_view_box(GtkContainer* container, WebKitWebView* view);

// Destroys the box of `view` with everything in it (the view included).
void destroy_view_box(WebKitWebView* view);

// The parts below are null once the box has been destroyed.

// The box itself: keys pressed anywhere inside it bubble up to it.
GtkWidget* view_box_of(WebKitWebView* view);

// The slot above the prompt bar that holds the view's find bar.
GtkBox* find_bar_slot_of(WebKitWebView* view);

// The prompt bar: add a prompt with gtk_box_pack_start, remove it with
// gtk_widget_destroy. It takes no room while it holds nothing.
GtkBox* prompt_bar_of(WebKitWebView* view);

// The overlay holding the view: add a page with gtk_overlay_add_overlay, and
// it covers the view (and takes its input) until it is destroyed.
GtkOverlay* overlay_of(WebKitWebView* view);

}  // namespace vibrel::platform
