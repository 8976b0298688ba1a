#pragma once
// Engine and toolkit callbacks are the boundary: nothing thrown may escape
// into GTK or WebKit. Every signal handler runs its work through guarded().

#include <glib.h>

#include <exception>

namespace vibrel::platform {

// Runs `fn`; an exception is reported on standard error with `where` and
// goes no further.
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

}  // namespace vibrel::platform
