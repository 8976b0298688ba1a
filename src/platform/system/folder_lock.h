#pragma once
// An exclusive hold on a folder for as long as this process keeps the lock
// object: one lock file inside it, locked with flock (on Windows this would be
// the file opened without sharing). The system drops the hold when the process
// ends, however it ends.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace vibrel::platform {

inline constexpr char kFolderLockFileName[] = "vibrel.lock";

class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

enum class FolderLockFailure {
  InUse,        // another process holds the folder
  Unavailable,  // the lock file could not be opened or locked at all
};

struct FolderLockError {
  FolderLockFailure failure;
  std::string description;
};

// Never waits: a folder another process holds fails with InUse at once.
std::expected<std::unique_ptr<FolderLock>, FolderLockError> lock_local_folder(
    const std::filesystem::path& folder);

}  // namespace vibrel::platform
