/*
 * Sends synthetic pointer events through XTest at screen positions worked out from the window's
 * origin.
 */
#include "real_pointer.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <chrono>

#include "main_loop.h"

namespace vibrel::e2e {
namespace {

Display* x_display_of(GdkWindow* window) {
  return GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
}

}  // namespace

RealPointer::RealPointer(GtkWidget* widget)
    : window_(gtk_widget_get_window(gtk_widget_get_toplevel(widget))) {}

void RealPointer::move_to(std::pair<int, int> point) {
  int x = 0, y = 0;
  gdk_window_get_origin(window_, &x, &y);
  Display* display = x_display_of(window_);
  // XTest takes positions on the screen, not in the window: with the origin at (100, 50), the
  // point (10, 20) is sent as (110, 70). Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(display, -1, x + point.first, y + point.second, CurrentTime);
  XFlush(display);
  run_for(std::chrono::milliseconds(200));
}

void RealPointer::click() {
  Display* display = x_display_of(window_);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

}  // namespace vibrel::e2e
