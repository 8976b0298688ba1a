/*
 * Takes the engine as installed when the platform reports a version for it.
 */
#include "engine/probe_runtime.h"

namespace vibrel {

bool probe_runtime(platform::Platform& platform) {
  return platform.available_engine_version().has_value();
}

}  // namespace vibrel
