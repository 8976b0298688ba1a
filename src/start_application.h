#pragma once

#include "platform/platform.h"

namespace vibrel {

inline constexpr char kUnableToCreateThread[] = "unable to create thread with 8MiB stack";
inline constexpr char kErrorWhileRunning[] = "error while running Vibrel";
inline constexpr char kFailedToSetupApp[] = "Failed to setup app: ";
inline constexpr std::size_t kStartupThreadStackSize = 8 * 1024 * 1024;
inline constexpr char kStartupThreadName[] = "vibrel-generated-config";
// A launch that finds the profile held by a Vibrel it cannot reach says so and
// ends with this status: it did not do what it was asked (no window opened
// anywhere), but nothing is broken either, so it is no fail-fast.
inline constexpr int kProfileInUseExitStatus = 1;
inline constexpr char kProfileInUse[] =
    "Vibrel is already running for this user, and this launch cannot reach it to open a "
    "window there (no shared session bus). Its profile is in use: ";
inline constexpr char kProfileInUseAdvice[] = "Close the running Vibrel and start it again.";

// The program's life from start to exit: defines and builds the application,
// then hands this thread to the event loop. Does not return: the process ends
// with status 0 after the last window has closed, or in fatal_stop. A launch
// while the program already runs for this user hands over to the running one
// (which opens another window) and ends with status 0.
[[noreturn]] void start_application(platform::Platform& platform);

}  // namespace vibrel
