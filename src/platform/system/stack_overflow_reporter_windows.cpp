/*
 * Writes a line naming the overflowing thread to standard error, then calls fail_fast. The install
 * call reserves stack for the calling thread only, while the exception handler it registers serves
 * the whole process.
 */
#include "platform/system/stack_overflow_reporter.h"

#include <windows.h>

#include <cstdio>

#include "platform/system/fail_fast.h"
#include "platform/system/thread_name.h"

namespace vibrel::platform {
namespace {

// Stack the system keeps back for the handler once the stack has overflowed.
constexpr ULONG kStackGuarantee = 20480;

LONG WINAPI on_exception(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  char name[64];
  copy_current_thread_name(name, sizeof name);
  char line[160];
  // At most 63 characters of name and 36 of text make 99, so the line fits.
  int n = std::snprintf(line, sizeof line, "\nthread '%s' has overflowed its stack\n", name);
  if (n > 0) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line,
                static_cast<DWORD>(static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1),
                &written, nullptr);
  }
  fail_fast();
}

}  // namespace

void install_stack_overflow_reporter() noexcept {
  // The call writes the previous guarantee back through this pointer, hence a local copy.
  ULONG guarantee = kStackGuarantee;
  ::SetThreadStackGuarantee(&guarantee);
  ::AddVectoredExceptionHandler(1, on_exception);
}

}  // namespace vibrel::platform
