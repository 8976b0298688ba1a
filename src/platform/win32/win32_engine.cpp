// The web engine as the platform sees it before any web view: whether a
// WebView2 runtime is there, and the engine context for a profile folder.

#include <objbase.h>

#include "platform/system/utf16.h"
#include "platform/win32/webview2_loader.h"
#include "platform/win32/win32_engine_context_factory.h"
#include "platform/win32/win32_hresult_text.h"
#include "platform/win32/win32_platform.h"

namespace vibrel::platform {

std::expected<std::string, Error> Win32Platform::available_engine_version() {
  auto loader = load_webview2_loader();
  if (!loader) return std::unexpected(loader.error());
  LPWSTR version = nullptr;
  HRESULT result = loader->get_available_browser_version_string(nullptr, &version);
  std::string text = version ? utf16_to_utf8(version) : std::string();
  ::CoTaskMemFree(version);
  if (FAILED(result)) {
    return std::unexpected(Error{"no WebView2 runtime: " + hresult_text(result)});
  }
  return text;
}

std::expected<std::shared_ptr<EngineContext>, Error> Win32Platform::create_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options) {
  return create_webview2_engine_context(user_data_folder, options);
}

}  // namespace vibrel::platform
