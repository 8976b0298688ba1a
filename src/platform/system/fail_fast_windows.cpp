#include "platform/system/fail_fast.h"

namespace vibrel::platform {

void fail_fast() noexcept {
  // __fastfail(FAST_FAIL_FATAL_APP_EXIT), which MinGW-w64 does not declare:
  // interrupt 0x29 with the code in ECX ends the process at once, past every
  // exception handler.
  asm volatile("int $0x29" : : "c"(7) : "memory");
  __builtin_unreachable();
}

}  // namespace vibrel::platform
