#include "platform/win32/win32_web_view_host.h"

namespace vibrel::platform {

std::expected<std::unique_ptr<WebView>, Error> create_hosted_web_view(EngineContext&, HWND,
                                                                      WebViewConfig) {
  return std::unexpected(Error{"the WebView2 engine is not part of this build"});
}

}  // namespace vibrel::platform
