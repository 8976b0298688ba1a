#pragma once
// The constant settings of the main window.

#include "platform/logical_size.h"

namespace vibrel {

inline constexpr char kMainWindowLabel[] = "main";
inline constexpr char kMainWindowStartUrl[] = "https://myvibrel.com/dashboard";
inline constexpr char kMainWindowTitle[] = "Vibrel";
inline constexpr platform::LogicalSize kMainWindowInnerSize{1280.0, 820.0};
inline constexpr platform::LogicalSize kMainWindowMinInnerSize{900.0, 600.0};

}  // namespace vibrel
