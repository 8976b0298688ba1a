#pragma once
// Requests for the local origin, answered by the host. The engine is told to
// hand over every request under the origin (a resource filter); each one is
// given to the view's local-request handler with a deferral held, and the
// handler answers later, from any thread, through its SchemeResponder: the
// response (status, the headers in their order, the exact body bytes) is
// built on the user-interface thread and the deferral completed. A request
// left unanswered is answered with an error, so that it never reaches the
// network and the engine never waits forever.

#include <memory>

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_ui_thread.h"

namespace vibrel::platform {

// The local origin's requests, as the engine's filter writes them.
inline constexpr wchar_t kLocalOriginFilter[] = L"http://vibrel.localhost/*";
// The local host with a port of its own is another site, served by whatever
// listens there: caught too, and answered "not found" without reaching it.
inline constexpr wchar_t kPortedLocalFilter[] = L"http://vibrel.localhost:*";

HRESULT attach_webview2_local_requests(ICoreWebView2* view, ICoreWebView2Environment* environment,
                                       const WebViewHandlers& handlers,
                                       std::shared_ptr<UiThreadQueue> ui_thread,
                                       EventRegistrations& registrations);

}  // namespace vibrel::platform
