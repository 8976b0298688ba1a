#include "platform/win32/webview2_engine_context.h"

#include "platform/win32/webview2_environment_options.h"
#include "platform/win32/webview2_wait.h"

namespace vibrel::platform {

std::expected<std::shared_ptr<EngineContext>, Error> create_webview2_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options, CreateWebView2Environment create) {
  if (!create) return std::unexpected(Error{"the WebView2 loader is not available"});
  // Shared with the handler: the engine may complete after a failed call, or
  // never, and the handler must not point into this frame then.
  struct Outcome {
    bool done = false;
    HRESULT result = E_FAIL;
    ComPtr<ICoreWebView2Environment> environment;
  };
  auto outcome = std::make_shared<Outcome>();
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [outcome](HRESULT result, ICoreWebView2Environment* environment) {
        outcome->done = true;
        outcome->result = result;
        outcome->environment = environment;
        return S_OK;
      });
  std::wstring folder = user_data_folder ? user_data_folder->wstring() : std::wstring();
  HRESULT started = create(nullptr, user_data_folder ? folder.c_str() : nullptr,
                           make_webview2_environment_options(options).Get(), handler.Get());
  if (FAILED(started)) return std::unexpected(Error{engine_code_text(started)});
  pump_messages_until([&] { return outcome->done; });
  if (FAILED(outcome->result)) return std::unexpected(Error{engine_code_text(outcome->result)});
  if (!outcome->environment) return std::unexpected(Error{engine_code_text(E_POINTER)});
  return std::make_shared<WebView2EngineContext>(std::move(outcome->environment), user_data_folder);
}

}  // namespace vibrel::platform
