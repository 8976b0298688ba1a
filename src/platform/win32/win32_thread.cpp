// Threads of the program's own, with an explicit stack size and a name.

#include <memory>

#include "platform/system/thread_name.h"
#include "platform/win32/win32_guard.h"
#include "platform/win32/win32_platform.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {
namespace {

// CreateThread hands the new thread a single pointer, so the name and the body travel together in
// one heap object.
struct Start {
  std::string name;
  std::function<void()> body;
};

DWORD WINAPI thread_main(void* arg) {
  // Owning the argument from the first line frees it when the thread's function ends, as nobody
  // else will by then.
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  set_current_thread_name(std::move(start->name));
  start->body();
  return 0;
}

class Win32Thread final : public ThreadHandle {
 public:
  explicit Win32Thread(HANDLE thread) : thread_(thread) {}
  // Closing the handle neither stops the thread nor waits for it: a handle dropped without join()
  // leaves the body running.
  ~Win32Thread() override { ::CloseHandle(thread_); }
  Win32Thread(const Win32Thread&) = delete;
  Win32Thread& operator=(const Win32Thread&) = delete;
  void join() override { ::WaitForSingleObject(thread_, INFINITE); }

 private:
  HANDLE thread_;
};

}  // namespace

std::expected<std::unique_ptr<ThreadHandle>, Error> Win32Platform::start_thread(
    std::string name, std::size_t stack_size, std::function<void()> body) {
  auto start = std::make_unique<Start>(Start{std::move(name), std::move(body)});
  // The size is the stack's reservation, not merely its first commit.
  HANDLE thread = ::CreateThread(nullptr, stack_size, thread_main, start.get(),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return std::unexpected(Error{windows_error_text(::GetLastError())});
  // Ownership passes to the thread only once it exists; after a failure above, `start` still frees
  // the object. The thread may have finished and deleted it already, which is harmless because
  // release() only forgets the pointer.
  start.release();
  return std::make_unique<Win32Thread>(thread);
}

std::expected<std::unique_ptr<FolderLock>, FolderLockError> Win32Platform::lock_folder(
    const std::filesystem::path& folder) {
  return lock_local_folder(folder);
}

}  // namespace vibrel::platform
