#include "engine/engine_runtime.h"

#include <utility>

#include "engine/make_dpi_aware.h"
#include "engine/probe_runtime.h"

namespace vibrel {

EngineRuntime create_engine_runtime(platform::Platform& platform, std::string identifier) {
  make_dpi_aware(platform);
  EngineRuntime runtime;
  runtime.runtime_available = probe_runtime(platform);
  runtime.identifier = std::move(identifier);
  return runtime;
}

}  // namespace vibrel
