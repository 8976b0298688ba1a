/*
 * Keeps a thread's full name in thread-local storage and reads it back, falling back to "main",
 * then the kernel's name, then a placeholder. Both readers choose in the same order, so a change
 * to one belongs in the other too.
 */
#include "platform/system/thread_name.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>

namespace vibrel::platform {
namespace {

thread_local std::optional<std::string> t_name;

}  // namespace

std::string current_thread_name() {
  if (t_name) return *t_name;
  // On Linux the main thread's id equals the process id.
  if (::syscall(SYS_gettid) == ::getpid()) return "main";
  char name[16] = {};
  if (::pthread_getname_np(::pthread_self(), name, sizeof name) == 0 && name[0] != '\0') {
    return name;
  }
  return "<unnamed>";
}

void copy_current_thread_name(char* out, std::size_t capacity) noexcept {
  if (capacity == 0) return;
  const char* name = nullptr;
  char kernel_name[16] = {};
  if (t_name) {
    name = t_name->c_str();
  } else if (::syscall(SYS_gettid) == ::getpid()) {
    name = "main";
  } else if (::pthread_getname_np(::pthread_self(), kernel_name, sizeof kernel_name) == 0 &&
             kernel_name[0] != '\0') {
    name = kernel_name;
  } else {
    name = "<unnamed>";
  }
  std::size_t i = 0;
  // A capacity of 4 turns "worker" into "wor" and the terminator.
  for (; name[i] != '\0' && i + 1 < capacity; ++i) out[i] = name[i];
  out[i] = '\0';
}

void set_current_thread_name(std::string name) {
  // The kernel keeps 15 bytes; debuggers show that, diagnostics the full name.
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
  t_name = std::move(name);
}

}  // namespace vibrel::platform
