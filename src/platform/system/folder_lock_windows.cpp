#include "platform/system/folder_lock.h"

#include <windows.h>

#include "platform/system/windows_error_text.h"

namespace vibrel::platform {
namespace {

class LockFile final : public FolderLock {
 public:
  explicit LockFile(HANDLE file) : file_(file) {}
  ~LockFile() override { ::CloseHandle(file_); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  HANDLE file_;
};

}  // namespace

std::expected<std::unique_ptr<FolderLock>, FolderLockError> lock_local_folder(
    const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kFolderLockFileName;
  // Opened without sharing: no other process can open the file while this one
  // holds it. The handle is not inherited by the engine's processes.
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    const bool in_use = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    return std::unexpected(
        FolderLockError{in_use ? FolderLockFailure::InUse : FolderLockFailure::Unavailable,
                        file.string() + ": " + windows_error_text(error)});
  }
  return std::make_unique<LockFile>(handle);
}

}  // namespace vibrel::platform
