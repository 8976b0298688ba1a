/*
 * Makes the web view for a window of this backend: a run-time check narrows the general engine
 * context to the WebView2 one, another kind of context becomes an error, and the rest is left to
 * the WebView2 glue.
 */
#include "platform/win32/win32_web_view_host.h"

#include "platform/win32/webview2_engine_context.h"
#include "platform/win32/webview2_web_view.h"

namespace vibrel::platform {

std::expected<std::unique_ptr<WebView>, Error> create_hosted_web_view(EngineContext& context,
                                                                      HWND parent,
                                                                      WebViewConfig config) {
  auto* engine = dynamic_cast<WebView2EngineContext*>(&context);
  if (!engine) return std::unexpected(Error{"the engine context is not a WebView2 environment"});
  // The window's full screen is asked for through the config's own handler.
  return create_webview2_web_view(*engine, parent, std::move(config), nullptr);
}

}  // namespace vibrel::platform
