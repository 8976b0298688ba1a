#include "platform/system/stack_overflow_reporter.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/system/fail_fast.h"
#include "platform/system/thread_name.h"

namespace vibrel::platform {
namespace {

constexpr std::size_t kAlternateStackSize = 64 * 1024;
// How far below the lowest stack address a fault still counts as the stack
// running into its guard.
constexpr std::uintptr_t kGuardReach = 1024 * 1024;

// Set once per installing thread, read by the signal handler of that thread.
thread_local std::uintptr_t t_stack_low = 0;
thread_local std::uintptr_t t_stack_high = 0;

void on_fault(int signal, siginfo_t* info, void*) {
  auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  bool overflow =
      t_stack_low != 0 && address < t_stack_low + 4096 && address + kGuardReach >= t_stack_low;
  if (!overflow) {
    // Not ours: let the default action run when the faulting access repeats.
    ::signal(signal, SIG_DFL);
    return;
  }
  char name[64];
  copy_current_thread_name(name, sizeof name);
  char line[160];
  int n = std::snprintf(line, sizeof line, "\nthread '%s' has overflowed its stack\n", name);
  if (n > 0) {
    [[maybe_unused]] auto written = ::write(
        STDERR_FILENO, line, static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1);
  }
  fail_fast();
}

}  // namespace

void install_stack_overflow_reporter() noexcept {
  pthread_attr_t attr;
  if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
    void* low = nullptr;
    std::size_t size = 0;
    if (::pthread_attr_getstack(&attr, &low, &size) == 0) {
      t_stack_low = reinterpret_cast<std::uintptr_t>(low);
      t_stack_high = t_stack_low + size;
    }
    ::pthread_attr_destroy(&attr);
  }
  // Only the main thread installs the reporter, so one stack is enough.
  static char alternate[kAlternateStackSize];
  stack_t stack{};
  stack.ss_sp = alternate;
  stack.ss_size = sizeof alternate;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGSEGV, &action, nullptr);
  ::sigaction(SIGBUS, &action, nullptr);
}

}  // namespace vibrel::platform
