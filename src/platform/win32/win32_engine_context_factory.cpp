/*
 * Loads the WebView2 loader and passes its environment-creating function to the three-argument
 * overload, which makes the context. If the loader can't be had, its error is returned and no
 * context is attempted.
 */
#include "platform/win32/win32_engine_context_factory.h"

#include "platform/win32/webview2_engine_context.h"
#include "platform/win32/webview2_loader.h"

namespace vibrel::platform {

std::expected<std::shared_ptr<EngineContext>, Error> create_webview2_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options) {
  auto loader = load_webview2_loader();
  if (!loader) return std::unexpected(loader.error());
  return create_webview2_engine_context(user_data_folder, options,
                                        loader->create_environment_with_options);
}

}  // namespace vibrel::platform
