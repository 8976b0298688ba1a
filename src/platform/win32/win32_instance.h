#pragma once
// One running instance of the program per user session. The first launch
// holds a named mutex and a hidden message-only window named after the
// application; a later launch finds that window, lets the running instance
// take the foreground (AllowSetForegroundWindow), asks it for its window and
// opens nothing itself: its arguments are ignored, and no second window is
// ever made.

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/platform.h"

namespace vibrel::platform {

class Win32InstanceClaim {
 public:
  virtual ~Win32InstanceClaim() = default;
};

struct Win32Instance {
  InstanceRole role;
  // The running instance's hold, in the primary; null in a later launch.
  std::unique_ptr<Win32InstanceClaim> claim;
};

// In the primary, `window_requested` runs on this thread (as its messages are
// dispatched) each time a later launch asks.
std::expected<Win32Instance, Error> claim_win32_instance(const std::string& application_id,
                                                         std::function<void()> window_requested);

}  // namespace vibrel::platform
