/*
 * Runs a nested message loop that tests its condition before each blocking GetMessageW, so
 * whatever fulfils the condition should happen while a retrieved message is dispatched.
 */
#include "platform/win32/webview2_wait.h"

#include <optional>

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

void pump_messages_until(const std::function<bool()>& done) {
  std::optional<WPARAM> quit;
  while (!done()) {
    MSG message;
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      quit = message.wParam;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (quit) PostQuitMessage(static_cast<int>(*quit));
}

}  // namespace vibrel::platform
