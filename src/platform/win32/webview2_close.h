#pragma once
// A page's window.close() (WindowCloseRequested): the view's close handler is
// told, which closes the window as its close box does. The view itself stays
// whole until its owner lets it go with the window: a window is never left
// showing nothing.

#include <functional>

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// `closed` may drop the whole web view.
HRESULT attach_webview2_close(ICoreWebView2* view, std::function<void()> closed,
                              EventRegistrations& registrations);

}  // namespace vibrel::platform
