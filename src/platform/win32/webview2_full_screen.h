#pragma once
// Full-screen content (ContainsFullScreenElementChanged): each time it
// changes, the window hosting the view is asked to enter full screen when the
// page holds a full-screen element and to leave it when it no longer does,
// and the view shows or takes down its notice (win32_screen_notice.h).

#include <functional>

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

HRESULT attach_webview2_full_screen(ICoreWebView2* view,
                                    std::function<void(bool full_screen)> set_full_screen,
                                    EventRegistrations& registrations);

}  // namespace vibrel::platform
