#pragma once

#include <expected>
#include <string>

#include "shell/application.h"

namespace vibrel {

inline constexpr char kStartUrlIsValid[] = "start URL is valid";

// The setup step: builds the main window on the dashboard. Keeps no reference
// to the window; the application owns it.
std::expected<void, std::string> setup_main_window(Application& app);

// What a later launch of the program gets: the main window brought to the
// front (un-minimised, raised, focused), and nothing else; its arguments are
// ignored. Should the main window be gone while the run goes on, a new one is
// built, in the same engine context, under a label of its own ("main-2", ...);
// a window that cannot be built is reported on standard error.
//
// NOTE: a later launch does not open one more window. Each would be one more
// view of the same service and the same login, and a desktop program that is
// already running is expected to come forward instead.
void bring_main_window_forward(Application& app);

}  // namespace vibrel
