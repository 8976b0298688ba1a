#pragma once
// The display's real pointer, moved and pressed through the X server (XTest),
// so that a click lands on whatever is on the screen under it at that moment,
// as the user's mouse does. A test that uses it must run alone on its display
// (RUN_SERIAL): another test's window could be where it clicks.

#include <gtk/gtk.h>

#include <utility>

namespace vibrel::e2e {

class RealPointer {
 public:
  // Clicks in the window of `widget`; it must be on the screen.
  explicit RealPointer(GtkWidget* widget);

  // Moves the pointer to `point`, in the window's coordinates, and lets the
  // window see it arrive.
  void move_to(std::pair<int, int> point);
  // Presses and releases the left button where the pointer is; the window
  // sees the click as the main loop runs.
  void click();

 private:
  GdkWindow* window_;
};

}  // namespace vibrel::e2e
