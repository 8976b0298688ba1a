/*
 * Tries the newest awareness mode first and goes down to older calls where one is unavailable; a
 * first call that exists but fails leads to one more try with the older per-monitor context.
 */
#include "engine/make_dpi_aware.h"

#include <mutex>

namespace vibrel {

using platform::DpiAwarenessContext;
using platform::DpiCallResult;

void make_dpi_aware(platform::Platform& platform) {
  static std::once_flag once;
  std::call_once(once, [&platform] { apply_dpi_awareness(platform); });
}

void apply_dpi_awareness(platform::Platform& platform) {
  switch (platform.set_dpi_awareness_context(DpiAwarenessContext::PerMonitorAwareV2)) {
    case DpiCallResult::Succeeded:
      return;
    case DpiCallResult::Failed:
      platform.set_dpi_awareness_context(DpiAwarenessContext::PerMonitorAware);
      return;
    case DpiCallResult::Unavailable:
      break;
  }
  // A failure here ends the chain too; only a missing call leads on.
  if (platform.set_dpi_awareness_per_monitor() == DpiCallResult::Unavailable) {
    platform.set_dpi_aware();
  }
}

}  // namespace vibrel
