#pragma once
// The boundary between Windows and our code: window procedures, thread-pool
// callbacks and dialog callbacks are called from C, and nothing thrown may
// unwind through them.

#include <cstdio>
#include <exception>

namespace vibrel::platform {

// Runs `fn`; anything it throws is written to standard error with `where` and
// goes no further. The caller's default answer stands when `fn` throws.
template <typename Fn>
void guarded(const char* where, Fn&& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vibrel: error in %s: %s\n", where, e.what());
  } catch (...) {
    std::fprintf(stderr, "vibrel: error in %s\n", where);
  }
}

}  // namespace vibrel::platform
