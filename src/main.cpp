// Vibrel: the Vibrel service's dashboard in a window of its own.
// Command-line arguments are ignored.

#include "config/app_identity.h"
#include "platform/gtk/make_gtk_platform.h"
#include "platform/stack_overflow_reporter.h"
#include "start_application.h"

int main() {
  vibrel::platform::install_stack_overflow_reporter();
  // The desktop entry and the software-centre metadata carry the same id.
  auto platform = vibrel::platform::make_gtk_platform(
      {.application_id = std::string(vibrel::kAppIdentity.identifier),
       .display_name = std::string(vibrel::kAppIdentity.product_name)});
  vibrel::start_application(*platform);
}
