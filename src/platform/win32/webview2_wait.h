#pragma once
// Waiting for the engine's asynchronous creation without blocking the window:
// window messages go on being retrieved and dispatched meanwhile, so that a
// resize, a paint or the engine's own completion message are handled.

#include <functional>

namespace vibrel::platform {

// Dispatches window messages until `done()` holds. A WM_QUIT met meanwhile
// ends nothing here; it is posted again once the wait is over, for the loop
// that owns it.
void pump_messages_until(const std::function<bool()>& done);

}  // namespace vibrel::platform
