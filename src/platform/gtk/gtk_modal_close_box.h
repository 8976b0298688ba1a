#pragma once
// The close box of a window over which a modal dialog runs (a print dialog, a
// page's script dialog). The toolkit keeps every event from a window while a
// modal dialog holds its grab, the close box's too, so a dialog that a page
// opens again and again would hold the window for good. Held while the dialog
// runs, a ModalCloseBox hears the close box all the same: it cancels the
// dialogs over the window at once, and close_if_asked(), once the dialog has
// returned, closes the window as its close box would have. It stands in for
// the toolkit's event handler meanwhile: one at a time.

#include <gtk/gtk.h>

namespace vibrel::platform {

class ModalCloseBox {
 public:
  // `window` may be null: then nothing is watched.
  explicit ModalCloseBox(GtkWindow* window);
  ~ModalCloseBox();
  ModalCloseBox(const ModalCloseBox&) = delete;
  ModalCloseBox& operator=(const ModalCloseBox&) = delete;

  bool asked() const { return asked_; }
  // Closes the window when its close box was used while watched.
  void close_if_asked();

 private:
  static void handle(GdkEvent* event, gpointer data);

  GtkWindow* window_ = nullptr;  // held
  bool asked_ = false;
};

}  // namespace vibrel::platform
