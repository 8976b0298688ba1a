#pragma once
// The boundary between the toolkit and our code. GLib and WebKit call back
// into C++ from C: nothing thrown may unwind through them, and work that
// touches widgets must run on the main thread. Every signal handler and
// every posted task of this backend goes through these two.

#include <glib.h>

#include <exception>
#include <functional>

namespace vibrel::platform {

// Runs `fn`; anything it throws is written to standard error with `where` and
// goes no further. The caller's default answer stands when `fn` throws.
template <typename Fn>
void guarded(const char* where, Fn&& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    g_printerr("vibrel: error in %s: %s\n", where, e.what());
  } catch (...) {
    g_printerr("vibrel: error in %s\n", where);
  }
}

// Runs `fn`, guarded, on the main thread: now when called there, else at the
// main loop's next turn.
void on_main_thread(std::function<void()> fn);

// Runs `fn`, guarded, at the main loop's next turn, even when called there.
void post_to_main_thread(std::function<void()> fn);

}  // namespace vibrel::platform
