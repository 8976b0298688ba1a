#pragma once
// The one host name of the Vibrel service. The main window starts on it and
// the navigation policy keeps the window on it (and on its "www." host).

#include <string_view>

namespace vibrel {

inline constexpr std::string_view kServiceDomain = "myvibrel.com";

}  // namespace vibrel
