#pragma once
// Downloads (DownloadStarting): the view's download handler decides on the
// address and the path the engine proposes. An allowed download goes to the
// path decided, or to the first free name beside it, so that no existing file
// is ever overwritten, and is marked handled, so the engine shows no download
// interface of its own; a refused one is cancelled. Without the interface
// that carries the event (an old runtime) the engine's own handling stays.
//
// A page's download needs an action of the user in the page just before it
// (the engine says nothing of one: `user_acted_at` gives the time of the
// last), and one action starts one download (DownloadGate). The question the
// gate would put for the rest of a batch is not asked on Windows yet: they
// are refused.

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

#include <chrono>
#include <functional>
#include <optional>

// How long after the user's action a download counts as started by it.
inline constexpr std::chrono::seconds kDownloadActionLifetime{5};

HRESULT attach_webview2_downloads(
    ICoreWebView2* view, const WebViewHandlers& handlers,
    std::function<std::optional<std::chrono::steady_clock::time_point>()> user_acted_at,
    EventRegistrations& registrations);

}  // namespace vibrel::platform
