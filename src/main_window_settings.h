#pragma once
// The constant settings of the main window.

#include <string>

#include "navigation/service_domain.h"
#include "platform/logical_size.h"

namespace vibrel {

inline constexpr char kMainWindowLabel[] = "main";
// The dashboard on the service's bare domain: https, no port, user, query or fragment.
inline std::string main_window_start_url() {
  return "https://" + std::string(kServiceDomain) + "/dashboard";
}
inline constexpr char kMainWindowTitle[] = "Vibrel";
inline constexpr platform::LogicalSize kMainWindowInnerSize{1280.0, 820.0};
inline constexpr platform::LogicalSize kMainWindowMinInnerSize{900.0, 600.0};

}  // namespace vibrel
