#pragma once
// A picture of a window as the display shows it, for checking what a page
// rendered.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace vibrel::e2e {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Screenshot {
 public:
  // The whole toplevel window that holds `widget`, decorations excluded.
  static std::expected<Screenshot, std::string> of_window(GtkWidget* widget);

  int width() const;
  int height() const;
  Rgb pixel(int x, int y) const;
  // For a human looking at a failure.
  bool save_png(const std::filesystem::path& path) const;

 private:
  explicit Screenshot(GdkPixbuf* pixbuf);
  std::shared_ptr<GdkPixbuf> pixbuf_;
};

}  // namespace vibrel::e2e
