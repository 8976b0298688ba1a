/*
 * Sets up the engine state for the run and hands out its shared parts. Acquiring a context goes
 * through the registry, then passes on the notification answers from the same folder's permission
 * store, which is opened on first use.
 */
#include "engine/engine_runtime.h"

#include <utility>

#include "engine/application_environment_options.h"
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
  auto context = runtime.contexts.acquire(folder, label, [&] {
    return platform.create_engine_context(
        folder, application_environment_options(platform.user_default_ui_language()));
  });
  // Runs on every successful acquisition, not just the one that created the context, so a reused
  // context gets the current answers again.
  if (context) {
    (*context)->set_notification_permissions(
        site_permission_store(platform, runtime, folder)->notification_permissions());
  }
  return context;
}

std::shared_ptr<SitePermissionStore> site_permission_store(
    platform::Platform& platform, EngineRuntime& runtime,
    const std::optional<std::filesystem::path>& folder) {
  // A new folder inserts a null pointer, filled in below through this reference; later calls
  // return the same store. No folder is a key of its own.
  auto& store = runtime.site_permission_stores[folder];
  if (!store) {
    store = std::make_shared<SitePermissionStore>(
        folder ? SitePermissionStore::open(platform, *folder / kSitePermissionFileName)
               : SitePermissionStore());
  }
  return store;
}

void finish_writes(EngineRuntime& runtime) {
  for (auto& [folder, store] : runtime.site_permission_stores) store->finish_writes();
  runtime.window_placement->finish_writes();
}

}  // namespace vibrel
