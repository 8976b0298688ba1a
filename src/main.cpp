// Vibrel: the Vibrel service's dashboard in a window of its own.
// Command-line arguments are ignored.

#include "config/app_identity.h"
#include "start_application.h"
#if defined(_WIN32)
#include "platform/win32/make_win32_platform.h"
#else
#include "platform/gtk/make_gtk_platform.h"
#include "platform/system/stack_overflow_reporter.h"
#endif

int main() {
#if defined(_WIN32)
  vibrel::platform::prepare_main_thread();
  auto platform = vibrel::platform::make_win32_platform();
#else
  vibrel::platform::install_stack_overflow_reporter();
  // The desktop entry and the software-centre metadata carry the same id.
  auto platform = vibrel::platform::make_gtk_platform(
      {.application_id = std::string(vibrel::kAppIdentity.identifier),
       .display_name = std::string(vibrel::kAppIdentity.product_name)});
#endif
  vibrel::start_application(*platform);
}
