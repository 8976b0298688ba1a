#pragma once
// A page's window.close() (WindowCloseRequested): the child window that hosts
// the engine is destroyed, so the page disappears while the window it was in
// stays open; then the view's close handler is told.

#include <functional>

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// `destroy_host` runs first; `closed` may drop the whole web view.
HRESULT attach_webview2_close(ICoreWebView2* view, std::function<void()> destroy_host,
                              std::function<void()> closed, EventRegistrations& registrations);

}  // namespace vibrel::platform
