#include "platform/win32/win32_engine_context_factory.h"

namespace vibrel::platform {

std::expected<std::shared_ptr<EngineContext>, Error> create_webview2_engine_context(
    const std::optional<std::filesystem::path>&, const EngineEnvironmentOptions&) {
  return std::unexpected(Error{"the WebView2 engine is not part of this build"});
}

}  // namespace vibrel::platform
