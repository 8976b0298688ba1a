#pragma once
// The web-engine state the application keeps from the creation of its event
// loop to the end of the run.

#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine_context_registry.h"
#include "engine/site_permission_store.h"
#include "engine/window_placement_store.h"
#include "platform/platform.h"

namespace vibrel {

struct EngineRuntime {
  // Probed once; installing the engine while the program runs changes nothing
  // until the next start.
  bool runtime_available = false;
  EngineContextRegistry contexts;
  std::string identifier;  // names the user-data folder
  // Held from the moment this process claims the profile until it ends.
  std::unique_ptr<platform::FolderLock> profile_lock;
  // The answers to sites' permission requests, one store per user-data folder.
  std::map<EngineContextRegistry::Folder, std::shared_ptr<SitePermissionStore>>
      site_permission_stores;
  // The main window's placement, kept in the profile this process claimed
  // (in memory only when it claimed none).
  std::shared_ptr<WindowPlacementStore> window_placement = std::make_shared<WindowPlacementStore>();
};

// Called right after the event loop is created: sets the DPI mode (once per
// process) and probes the engine's runtime.
EngineRuntime create_engine_runtime(platform::Platform& platform, std::string identifier);

// The engine context shared by the web views of `folder`, started with this
// application's options by the first of them and told the remembered
// notification answers; `label` joins its users.
std::expected<std::shared_ptr<platform::EngineContext>, platform::Error> acquire_engine_context(
    platform::Platform& platform, EngineRuntime& runtime,
    const std::optional<std::filesystem::path>& folder, const std::string& label);

// The answers to sites' permission requests kept in `folder` (in memory only
// when there is no folder), read on first use.
std::shared_ptr<SitePermissionStore> site_permission_store(
    platform::Platform& platform, EngineRuntime& runtime,
    const std::optional<std::filesystem::path>& folder);

// At the end of the run: waits until the answers given and the window's
// placement are on the disk.
void finish_writes(EngineRuntime& runtime);

}  // namespace vibrel
