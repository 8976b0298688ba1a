#pragma once
// Downloads (DownloadStarting): the view's download handler decides on the
// address and the path the engine proposes. An allowed download goes to the
// path decided, or to the first free name beside it, so that no existing file
// is ever overwritten, and is marked handled, so the engine shows no download
// interface of its own; a refused one is cancelled. Without the interface
// that carries the event (an old runtime) the engine's own handling stays.

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

HRESULT attach_webview2_downloads(ICoreWebView2* view, const WebViewHandlers& handlers,
                                  EventRegistrations& registrations);

}  // namespace vibrel::platform
