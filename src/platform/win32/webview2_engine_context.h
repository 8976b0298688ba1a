#pragma once
// The engine context of the win32 backend: one WebView2 environment, created
// for one user-data folder with our environment options, shared by the web
// views made in it.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/engine_context.h"
#include "platform/engine_environment_options.h"
#include "platform/error.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// The SDK loader's CreateCoreWebView2EnvironmentWithOptions, or a stand-in
// with its signature.
using CreateWebView2Environment =
    HRESULT(STDAPICALLTYPE*)(PCWSTR browser_executable_folder, PCWSTR user_data_folder,
                             ICoreWebView2EnvironmentOptions* options,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

class WebView2EngineContext final : public EngineContext {
 public:
  WebView2EngineContext(ComPtr<ICoreWebView2Environment> environment,
                        std::optional<std::filesystem::path> folder)
      : environment_(std::move(environment)), folder_(std::move(folder)) {}

  const std::optional<std::filesystem::path>& user_data_folder() const override { return folder_; }
  // Kept for the web views made from now on, which give the answers to their
  // profile before their first page.
  void set_notification_permissions(NotificationPermissions permissions) override {
    notification_permissions_ = std::move(permissions);
  }
  const NotificationPermissions& notification_permissions() const {
    return notification_permissions_;
  }
  ICoreWebView2Environment* environment() const { return environment_.Get(); }

 private:
  ComPtr<ICoreWebView2Environment> environment_;
  std::optional<std::filesystem::path> folder_;
  NotificationPermissions notification_permissions_;
};

// Calls `create` with no browser folder, `user_data_folder` and `options`,
// and waits for its completion while window messages go on being dispatched.
// An error names the engine's failure code.
std::expected<std::shared_ptr<EngineContext>, Error> create_webview2_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options, CreateWebView2Environment create);

}  // namespace vibrel::platform
