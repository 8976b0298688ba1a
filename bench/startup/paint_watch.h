#pragma once
// Watches the X display for the first pixels of a program's page: its
// top-level window (found by the program's pid) and, in the middle of it, the
// moment the toolkit's background gives way to the page's colour.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace vibrel::bench {

class PaintWatch {
 public:
  // Connects to $DISPLAY; throws when there is none.
  PaintWatch();
  ~PaintWatch();
  PaintWatch(const PaintWatch&) = delete;
  PaintWatch& operator=(const PaintWatch&) = delete;

  struct Moments {
    std::chrono::steady_clock::time_point shown;    // the window was first seen
    std::chrono::steady_clock::time_point painted;  // the colour was first seen
  };

  // Polls every `interval` until a viewable top-level window of `pid` shows
  // `colour` (0xRRGGBB) at its centre; none after `timeout`.
  std::optional<Moments> wait_for_colour(pid_t pid, std::uint32_t colour,
                                         std::chrono::milliseconds interval,
                                         std::chrono::milliseconds timeout);

 private:
  std::optional<::Window> window_of(pid_t pid);
  std::optional<std::uint32_t> centre_pixel(::Window window);

  Display* display_ = nullptr;
  Atom pid_atom_ = None;
};

}  // namespace vibrel::bench
