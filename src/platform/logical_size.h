#pragma once
// A size in device-independent pixels; the window system multiplies it by the
// scale factor of the monitor the window is on.

namespace vibrel::platform {

struct LogicalSize {
  double width = 0;
  double height = 0;

  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

}  // namespace vibrel::platform
