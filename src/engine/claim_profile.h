#pragma once
// One engine per profile: the process that runs the engine on the user-data
// folder holds a lock in it for the rest of its life, so that no second
// process (one that could not hand its launch over) starts another engine on
// the same cookies and storage.

#include <expected>
#include <filesystem>

#include "engine/engine_runtime.h"
#include "platform/platform.h"

namespace vibrel {

struct ProfileInUse {
  std::filesystem::path folder;
};

// Prepares the user-data folder as create_web_view would and locks it; the
// lock stays in `runtime`, which starts reading the window placement kept
// there. Fails only when another process holds the folder:
// a folder that cannot be prepared or locked at all is left to create_web_view,
// which reports its own errors.
std::expected<void, ProfileInUse> claim_profile(platform::Platform& platform,
                                                EngineRuntime& runtime);

}  // namespace vibrel
