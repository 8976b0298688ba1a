#pragma once

#include <expected>
#include <string>

#include "shell/application.h"

namespace vibrel {

inline constexpr char kStartUrlIsValid[] = "start URL is valid";

// The setup step: builds the main window on the dashboard. Keeps no reference
// to the window; the application owns it.
std::expected<void, std::string> setup_main_window(Application& app);

}  // namespace vibrel
