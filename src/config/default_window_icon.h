#pragma once
// The icon every window gets unless it is given one of its own: the
// executable's application icon at the system's large-icon size.

#include <optional>

#include "platform/platform.h"
#include "platform/rgba_image.h"

namespace vibrel {

// Every failure is silent: windows then simply have no default icon.
std::optional<platform::RgbaImage> load_default_window_icon(platform::Platform& platform);

inline constexpr char kMonochromeIconsNotSupported[] = "monochrome icons are not supported";

}  // namespace vibrel
