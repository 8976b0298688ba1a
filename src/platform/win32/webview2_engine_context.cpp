/*
 * Creates the WebView2 environment and replaces it after its browser process has gone. The first
 * creation and later renewals run the same make function, which WebView2Environments keeps; a view
 * asks for a renewal by naming the environment it lost.
 */
#include "platform/win32/webview2_engine_context.h"

#include "platform/win32/webview2_environment_options.h"
#include "platform/win32/webview2_wait.h"

namespace vibrel::platform {

std::expected<std::shared_ptr<EngineContext>, Error> create_webview2_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options, CreateWebView2Environment create) {
  if (!create) return std::unexpected(Error{"the WebView2 loader is not available"});
  // Captured by value, since the function outlives this call inside WebView2Environments.
  auto make = [user_data_folder, options,
               create]() -> std::expected<ComPtr<ICoreWebView2Environment>, Error> {
    std::wstring folder = user_data_folder ? user_data_folder->wstring() : std::wstring();
    auto environment = create_and_wait<ICoreWebView2Environment,
                                       ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, [&](auto* handler) {
          return create(nullptr, user_data_folder ? folder.c_str() : nullptr,
                        make_webview2_environment_options(options).Get(), handler);
        });
    if (!environment) return std::unexpected(Error{engine_code_text(environment.error())});
    return std::move(*environment);
  };
  auto first = make();
  if (!first) return std::unexpected(first.error());
  return std::make_shared<WebView2EngineContext>(
      std::make_shared<WebView2Environments>(std::move(*first), std::move(make)), user_data_folder);
}

std::expected<ComPtr<ICoreWebView2Environment>, Error> WebView2Environments::renew(
    ICoreWebView2Environment* gone) {
  // Another view may be making it now, while messages are dispatched.
  pump_messages_until([this] { return !renewing_; });
  // When two views lose A, the first call makes B; the second still names A, finds B in place and
  // gets it without making another.
  if (current_.Get() != gone) return current_;
  // make_ waits while dispatching messages, so another view can call in here before it returns;
  // the flag tells it that a creation is running.
  renewing_ = true;
  auto made = make_();
  renewing_ = false;
  // current_ still holds the lost environment, so the next call tries again.
  if (!made) return std::unexpected(made.error());
  current_ = std::move(*made);
  return current_;
}

}  // namespace vibrel::platform
