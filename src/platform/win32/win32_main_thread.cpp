/*
 * Names the calling thread "main", then installs the stack overflow reporter on it.
 */
#include "platform/system/stack_overflow_reporter.h"
#include "platform/system/thread_name.h"
#include "platform/win32/make_win32_platform.h"

namespace vibrel::platform {

void prepare_main_thread() {
  set_current_thread_name("main");
  install_stack_overflow_reporter();
}

}  // namespace vibrel::platform
