/*
 * Takes a non-blocking flock on a file in the folder and passes the open descriptor to an object
 * whose destructor closes it, which ends the hold. The file stays on disk afterwards, so its
 * presence alone does not mean the folder is held.
 */
#include "platform/system/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vibrel::platform {
namespace {

class LockFile final : public FolderLock {
 public:
  // Takes ownership of a descriptor that is already locked.
  explicit LockFile(int fd) : fd_(fd) {}
  ~LockFile() override { ::close(fd_); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  int fd_;
};

}  // namespace

std::expected<std::unique_ptr<FolderLock>, FolderLockError> lock_local_folder(
    const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kFolderLockFileName;
  // Close-on-exec: a lock inherited by the engine's helper processes would
  // outlive this process.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return std::unexpected(FolderLockError{FolderLockFailure::Unavailable,
                                           file.string() + ": " + std::strerror(errno)});
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved before close, which may overwrite errno and so turn InUse into Unavailable.
    const int error = errno;
    ::close(fd);
    return std::unexpected(FolderLockError{
        error == EWOULDBLOCK ? FolderLockFailure::InUse : FolderLockFailure::Unavailable,
        file.string() + ": " + std::strerror(error)});
  }
  return std::make_unique<LockFile>(fd);
}

}  // namespace vibrel::platform
