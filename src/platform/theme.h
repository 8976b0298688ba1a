#pragma once

namespace vibrel::platform {

// The frame and page colour scheme a window starts with.
enum class Theme { Light, Dark };

}  // namespace vibrel::platform
