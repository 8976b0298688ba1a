#include "main_loop.h"

#include <glib.h>

namespace vibrel::e2e {
namespace {

// Wakes the loop now and then so that `done` is looked at even when nothing
// else happens.
constexpr guint kPollInterval = 20;

}  // namespace

bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const gint64 deadline = g_get_monotonic_time() + timeout.count() * 1000;
  guint tick = g_timeout_add(
      kPollInterval, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool reached = false;
  while (!(reached = done()) && g_get_monotonic_time() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return reached;
}

void run_for(std::chrono::milliseconds duration) {
  run_until([] { return false; }, duration);
}

}  // namespace vibrel::e2e
