#include "engine/engine_runtime.h"

#include <utility>

#include "engine/engine_environment_options.h"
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

std::expected<std::shared_ptr<platform::EngineContext>, platform::Error> acquire_engine_context(
    platform::Platform& platform, EngineRuntime& runtime,
    const std::optional<std::filesystem::path>& folder, const std::string& label) {
  return runtime.contexts.acquire(folder, label, [&] {
    return platform.create_engine_context(
        folder, engine_environment_options(platform.user_default_ui_language()));
  });
}

}  // namespace vibrel
