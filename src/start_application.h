#pragma once

#include "platform/platform.h"

namespace vibrel {

inline constexpr char kUnableToCreateThread[] = "unable to create thread with 8MiB stack";
inline constexpr char kErrorWhileRunning[] = "error while running Vibrel";
inline constexpr char kFailedToSetupApp[] = "Failed to setup app: ";
inline constexpr std::size_t kStartupThreadStackSize = 8 * 1024 * 1024;
inline constexpr char kStartupThreadName[] = "vibrel-generated-config";

// The program's life from start to exit: defines and builds the application,
// then hands this thread to the event loop. Does not return: the process ends
// with status 0 after the last window has closed, or in fatal_stop.
[[noreturn]] void start_application(platform::Platform& platform);

}  // namespace vibrel
