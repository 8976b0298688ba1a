#pragma once
// Driving the GTK main loop from a test: the engine, the test server and the
// program's own posted tasks all run on it.

#include <chrono>
#include <functional>

namespace vibrel::e2e {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kDefaultTimeout = 15s;

// Runs the loop until `done` is true (true) or `timeout` has passed (false).
bool run_until(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = kDefaultTimeout);

// Runs the loop for `duration`, whatever happens.
void run_for(std::chrono::milliseconds duration);

}  // namespace vibrel::e2e
