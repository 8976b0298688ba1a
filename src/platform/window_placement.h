#pragma once
// Where a top-level window is and how it is shown, in device-independent
// pixels (GetWindowPlacement / SetWindowPlacement on Windows).

#include <optional>

#include "platform/logical_size.h"

namespace vibrel::platform {

// The top-left corner of the window's frame on the desktop.
struct WindowPosition {
  double x = 0;
  double y = 0;

  friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// The window as it is shown when it is neither maximised nor full screen, and
// whether it is maximised over that.
struct WindowPlacement {
  LogicalSize inner_size;
  // None where the window system does not let a program place its windows
  // (Wayland), or where it is left to place this one.
  std::optional<WindowPosition> position;
  bool maximized = false;

  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

enum class WindowState { Normal, Maximized, FullScreen };

// What the window reports after the user (or the window system) moved,
// resized, maximised or restored it. Size and position are those of the
// window as it is now: while it is maximised or full screen they are not its
// normal ones.
struct WindowPlacementChange {
  WindowState state = WindowState::Normal;
  LogicalSize inner_size;
  std::optional<WindowPosition> position;
};

}  // namespace vibrel::platform
