#pragma once
// The gtk backend, for the executable and the real-engine tests, without
// exposing the toolkit's headers to them.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace vibrel::platform {

// How the desktop tells the program's windows apart from other programs'.
struct DesktopNames {
  // The window class (X11) or application id (Wayland) that the desktop
  // matches against the launcher's desktop entry; empty: the executable's name.
  std::string application_id;
  // The name shown where the desktop lists programs rather than windows (a
  // sound mixer, for one); empty: the application id.
  std::string display_name;
};

std::unique_ptr<Platform> make_gtk_platform(DesktopNames names = {});

}  // namespace vibrel::platform
