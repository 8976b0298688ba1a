// Vibrel: the Vibrel service's dashboard in a window of its own.
// Command-line arguments are ignored.

#include "platform/gtk/make_gtk_platform.h"
#include "platform/stack_overflow_reporter.h"
#include "start_application.h"

int main() {
  vibrel::platform::install_stack_overflow_reporter();
  auto platform = vibrel::platform::make_gtk_platform();
  vibrel::start_application(*platform);
}
