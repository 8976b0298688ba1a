#pragma once
// One web-engine context: the engine's profile for one user-data folder,
// shared by every web view created with it.

#include <filesystem>
#include <optional>

#include "platform/site_permission_request.h"

namespace vibrel::platform {

class EngineContext {
 public:
  virtual ~EngineContext() = default;
  // The folder the profile lives in; none when the engine's default applies.
  virtual const std::optional<std::filesystem::path>& user_data_folder() const = 0;
  // The notification answers every engine process started from now on knows
  // before its pages ask (Notification.permission).
  virtual void set_notification_permissions(NotificationPermissions permissions) = 0;
};

}  // namespace vibrel::platform
