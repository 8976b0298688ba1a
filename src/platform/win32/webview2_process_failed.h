#pragma once
// The engine's processes failing (ProcessFailed), told to the view's
// handlers: the process showing the pages ended (crashed, ran out of memory,
// or was ended), or stopped answering. What the window then shows is decided
// above the seam; the view shows it with show_program_page.

#include <functional>
#include <optional>

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// `browser_exited` hears of the end of the browser process itself, which
// takes the view with it (webview2_browser_exit.h).
HRESULT attach_webview2_process_failed(ICoreWebView2* view, const WebViewHandlers& handlers,
                                       std::function<void()> browser_exited,
                                       EventRegistrations& registrations);

// Why the page's process ended, from the engine's reason; none for a failure
// that is not the end of the process showing the page.
std::optional<ProcessEnd> webview2_process_end(
    COREWEBVIEW2_PROCESS_FAILED_KIND kind,
    std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason);

}  // namespace vibrel::platform
