/*
 * Copies a window's pixels from the display into a GdkPixbuf, then reads colours from that copy or
 * writes it to a file.
 */
#include "screenshot.h"

namespace vibrel::e2e {

// Takes over the caller's reference; copies of a Screenshot share the pixbuf, and the last to go
// releases it.
Screenshot::Screenshot(GdkPixbuf* pixbuf) : pixbuf_(pixbuf, g_object_unref) {}

std::expected<Screenshot, std::string> Screenshot::of_window(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GdkWindow* window = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
  if (!window) return std::unexpected(std::string("the widget is not in a realised window"));
  // Everything drawn so far must have reached the display.
  gdk_display_sync(gdk_window_get_display(window));
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                 gdk_window_get_height(window));
  if (!pixbuf) return std::unexpected(std::string("the window could not be read"));
  return Screenshot(pixbuf);
}

int Screenshot::width() const { return gdk_pixbuf_get_width(pixbuf_.get()); }
int Screenshot::height() const { return gdk_pixbuf_get_height(pixbuf_.get()); }

Rgb Screenshot::pixel(int x, int y) const {
  GdkPixbuf* p = pixbuf_.get();
  // Rows can be padded, so they are stepped by rowstride: with 3 channels and a rowstride of 304,
  // pixel (2, 1) starts at byte 304 + 6 = 310. x and y must lie within width() and height().
  const guint8* row =
      gdk_pixbuf_read_pixels(p) + static_cast<std::ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(p);
  const guint8* at = row + static_cast<std::ptrdiff_t>(x) * gdk_pixbuf_get_n_channels(p);
  return Rgb{at[0], at[1], at[2]};
}

bool Screenshot::save_png(const std::filesystem::path& path) const {
  return gdk_pixbuf_save(pixbuf_.get(), path.c_str(), "png", nullptr, nullptr);
}

}  // namespace vibrel::e2e
