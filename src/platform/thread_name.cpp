#include "platform/thread_name.h"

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
  if (::syscall(SYS_gettid) == ::getpid()) return "main";
  char name[16] = {};
  if (::pthread_getname_np(::pthread_self(), name, sizeof name) == 0 && name[0] != '\0') {
    return name;
  }
  return "<unnamed>";
}

void set_current_thread_name(std::string name) {
  // The kernel keeps 15 bytes; debuggers show that, diagnostics the full name.
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
  t_name = std::move(name);
}

}  // namespace vibrel::platform
