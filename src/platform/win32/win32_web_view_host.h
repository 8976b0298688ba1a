#pragma once
// Where a window of this backend gets its web view from: the WebView2 glue,
// given the window as the parent of the engine's host child window.

#include <expected>
#include <memory>

#include "platform/engine_context.h"
#include "platform/error.h"
#include "platform/web_view.h"
#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

std::expected<std::unique_ptr<WebView>, Error> create_hosted_web_view(EngineContext& context,
                                                                      HWND parent,
                                                                      WebViewConfig config);

}  // namespace vibrel::platform
