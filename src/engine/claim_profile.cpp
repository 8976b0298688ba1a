#include "engine/claim_profile.h"

#include "engine/ensure_user_data_folder.h"

namespace vibrel {

std::expected<void, ProfileInUse> claim_profile(platform::Platform& platform,
                                                EngineRuntime& runtime) {
  auto folder = ensure_user_data_folder(platform, runtime.identifier);
  if (!folder || !*folder) return {};
  auto lock = platform.lock_folder(**folder);
  if (!lock) {
    if (lock.error().failure == platform::FolderLockFailure::InUse) {
      return std::unexpected(ProfileInUse{**folder});
    }
    return {};
  }
  runtime.profile_lock = std::move(*lock);
  // Read while the event loop starts, so that the window need not wait.
  runtime.window_placement =
      WindowPlacementStore::open(platform, **folder / kWindowPlacementFileName);
  return {};
}

}  // namespace vibrel
