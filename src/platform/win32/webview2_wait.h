#pragma once
// Waiting for the engine's asynchronous creation without blocking the window:
// window messages go on being retrieved and dispatched meanwhile, so that a
// resize, a paint or the engine's own completion message are handled.

#include <expected>
#include <functional>
#include <memory>

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// Dispatches window messages until `done()` holds. A WM_QUIT met meanwhile
// ends nothing here; it is posted again once the wait is over, for the loop
// that owns it.
void pump_messages_until(const std::function<bool()>& done);

// Starts one of the engine's creations and waits for it as above. `start`
// hands the completion handler (a `Completed`, whose Invoke takes a result
// code and the object made) to the engine and returns the call's code. The
// object made, or the failure: the start's code, the completion's, or
// E_POINTER when the engine reports success but made nothing.
template <typename Made, typename Completed, typename Start>
std::expected<ComPtr<Made>, HRESULT> create_and_wait(REFIID completed_iid, Start&& start) {
  // Shared with the handler: the engine may complete after a failed start, or
  // never, and the handler must not point into this frame then.
  struct Outcome {
    bool done = false;
    HRESULT result = E_FAIL;
    ComPtr<Made> made;
  };
  auto outcome = std::make_shared<Outcome>();
  auto handler = make_handler<Completed>(completed_iid, [outcome](HRESULT result, Made* made) {
    outcome->done = true;
    outcome->result = result;
    outcome->made = made;
    return S_OK;
  });
  HRESULT started = start(handler.Get());
  if (FAILED(started)) return std::unexpected(started);
  pump_messages_until([&] { return outcome->done; });
  if (FAILED(outcome->result)) return std::unexpected(outcome->result);
  if (!outcome->made) return std::unexpected(E_POINTER);
  return std::move(outcome->made);
}

}  // namespace vibrel::platform
