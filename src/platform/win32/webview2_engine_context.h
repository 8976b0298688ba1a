#pragma once
// The engine context of the win32 backend: one WebView2 environment, created
// for one user-data folder with our environment options, shared by the web
// views made in it.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// The environment the views are made in, and the one made in its place once
// its browser process has gone (the engine cannot make another while the old
// one's processes still run on the same folder, so only after they all ended).
// Shared by the context and its views, which may outlive it.
class WebView2Environments {
 public:
  using Make = std::function<std::expected<ComPtr<ICoreWebView2Environment>, Error>()>;
  WebView2Environments(ComPtr<ICoreWebView2Environment> first, Make make)
      : current_(std::move(first)), make_(std::move(make)) {}

  ICoreWebView2Environment* current() const { return current_.Get(); }
  // The environment in place of `gone`, whose browser process has exited:
  // made by the first view to ask, and the same for every other view of it.
  std::expected<ComPtr<ICoreWebView2Environment>, Error> renew(ICoreWebView2Environment* gone);

 private:
  ComPtr<ICoreWebView2Environment> current_;
  Make make_;
  bool renewing_ = false;
};

class WebView2EngineContext final : public EngineContext {
 public:
  WebView2EngineContext(std::shared_ptr<WebView2Environments> environments,
                        std::optional<std::filesystem::path> folder)
      : environments_(std::move(environments)), folder_(std::move(folder)) {}

  const std::optional<std::filesystem::path>& user_data_folder() const override { return folder_; }
  // Kept for the web views made from now on, which give the answers to their
  // profile before their first page, and told to the views that follow them.
  void set_notification_permissions(NotificationPermissions permissions) override {
    notification_permissions_ = std::move(permissions);
    std::erase_if(notification_followers_, [](const auto& weak) { return weak.expired(); });
    auto followers = notification_followers_;  // a follower may add another
    for (const auto& weak : followers) {
      if (auto follower = weak.lock()) (*follower)(notification_permissions_);
    }
  }
  const NotificationPermissions& notification_permissions() const {
    return notification_permissions_;
  }
  // Calls `follower` with the answers each time they change, while it lives.
  using NotificationFollower = std::function<void(const NotificationPermissions&)>;
  void follow_notification_permissions(std::weak_ptr<NotificationFollower> follower) {
    notification_followers_.push_back(std::move(follower));
  }
  ICoreWebView2Environment* environment() const { return environments_->current(); }
  const std::shared_ptr<WebView2Environments>& environments() const { return environments_; }

 private:
  std::shared_ptr<WebView2Environments> environments_;
  std::optional<std::filesystem::path> folder_;
  NotificationPermissions notification_permissions_;
  std::vector<std::weak_ptr<NotificationFollower>> notification_followers_;
};

// Calls `create` with no browser folder, `user_data_folder` and `options`,
// and waits for its completion while window messages go on being dispatched.
// An error names the engine's failure code.
std::expected<std::shared_ptr<EngineContext>, Error> create_webview2_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options, CreateWebView2Environment create);

}  // namespace vibrel::platform
