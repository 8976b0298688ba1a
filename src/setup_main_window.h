#pragma once

#include <expected>
#include <string>

#include "shell/application.h"

namespace vibrel {

inline constexpr char kStartUrlIsValid[] = "start URL is valid";

// The setup step: builds the main window on the dashboard. Keeps no reference
// to the window; the application owns it.
std::expected<void, std::string> setup_main_window(Application& app);

// What a later launch of the program gets: one more main window, in the same
// engine context, under a label of its own ("main-2", "main-3", ...). A window
// that cannot be built is reported on standard error; the others go on.
void open_another_main_window(Application& app);

}  // namespace vibrel
