/*
 * Starts a named pthread and hands back a handle to it. The name and body travel in a heap block
 * that the caller owns until pthread_create succeeds and the new thread owns from then on.
 * Dropping the handle without join() lets the thread run on by itself.
 */
#include "platform/os_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

#include "platform/system/thread_name.h"

namespace vibrel::platform {
namespace {

struct Start {
  std::string name;
  std::function<void()> body;
};

void* thread_main(void* arg) {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  set_current_thread_name(std::move(start->name));
  start->body();
  return nullptr;
}

class PosixThread final : public ThreadHandle {
 public:
  explicit PosixThread(pthread_t thread) : thread_(thread) {}
  ~PosixThread() override {
    // A thread that is neither joined nor detached would keep its resources after it ends.
    if (!joined_) ::pthread_detach(thread_);
  }
  void join() override {
    // Joining the same pthread twice is undefined behaviour, so later calls return at once.
    if (joined_) return;
    ::pthread_join(thread_, nullptr);
    joined_ = true;
  }

 private:
  pthread_t thread_;
  bool joined_ = false;
};

// The pthread calls return their error number instead of setting errno, so the code is passed in.
Error os_error(const char* what, int code) {
  return Error{std::string(what) + ": " + std::strerror(code) + " (os error " +
               std::to_string(code) + ")"};
}

}  // namespace

std::expected<std::unique_ptr<ThreadHandle>, Error> start_os_thread(std::string name,
                                                                    std::size_t stack_size,
                                                                    std::function<void()> body) {
  pthread_attr_t attr;
  if (int rc = ::pthread_attr_init(&attr); rc != 0)
    return std::unexpected(os_error("pthread_attr_init", rc));
  // Destroys attr on each return below, the failing ones included.
  struct AttrGuard {
    pthread_attr_t* a;
    ~AttrGuard() { ::pthread_attr_destroy(a); }
  } guard{&attr};
  if (int rc = ::pthread_attr_setstacksize(&attr, stack_size); rc != 0) {
    return std::unexpected(os_error("pthread_attr_setstacksize", rc));
  }
  auto start = std::make_unique<Start>(Start{std::move(name), std::move(body)});
  pthread_t thread;
  if (int rc = ::pthread_create(&thread, &attr, thread_main, start.get()); rc != 0) {
    return std::unexpected(os_error("pthread_create", rc));
  }
  // Only now: after a failed pthread_create no thread takes the block, and the unique_ptr has to
  // free it.
  start.release();
  return std::make_unique<PosixThread>(thread);
}

}  // namespace vibrel::platform
