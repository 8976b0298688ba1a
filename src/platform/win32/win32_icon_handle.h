#pragma once
// Icons of the window system: the executable's icon group and icons made from
// pixels, owned by a handle that destroys them.

#include <memory>
#include <type_traits>

#include "platform/rgba_image.h"
#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

// The icon group the executable carries (the system's standard
// application-icon identifier, IDI_APPLICATION).
inline constexpr WORD kApplicationIconId = 32512;

struct IconDestroyer {
  void operator()(HICON icon) const noexcept { ::DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

// None for an empty or inconsistent image.
IconHandle icon_from_rgba(const RgbaImage& image);

}  // namespace vibrel::platform
