#pragma once
// The engine context of the gtk backend: one WebKitWebContext with its
// website-data manager for one profile folder.

#include <webkit2/webkit2.h>

#include <expected>
#include <filesystem>
#include <optional>

#include "platform/engine_context.h"
#include "platform/engine_environment_options.h"
#include "platform/error.h"

namespace vibrel::platform {

// The custom scheme the host serves its own pages under.
inline constexpr char kLocalScheme[] = "vibrel";

class GtkEngineContext final : public EngineContext {
 public:
  GtkEngineContext(WebKitWebContext* context, std::optional<std::filesystem::path> folder,
                   bool autoplay_without_gesture);
  ~GtkEngineContext() override;
  GtkEngineContext(const GtkEngineContext&) = delete;
  GtkEngineContext& operator=(const GtkEngineContext&) = delete;

  const std::optional<std::filesystem::path>& user_data_folder() const override { return folder_; }
  void set_notification_permissions(NotificationPermissions permissions) override;
  WebKitWebContext* web_context() const { return context_; }
  // Given to every web view of this context when it is built.
  WebKitWebsitePolicies* website_policies() const { return policies_; }

 private:
  WebKitWebContext* context_;
  std::optional<std::filesystem::path> folder_;
  WebKitWebsitePolicies* policies_ = nullptr;
  NotificationPermissions notification_permissions_;
};

std::expected<std::shared_ptr<EngineContext>, Error> create_gtk_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options);

}  // namespace vibrel::platform
