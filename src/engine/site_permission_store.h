#pragma once
// The answers the user gave to sites' permission requests, per site and kind,
// kept in a file in the profile folder so that they survive a restart. The file
// is the only copy: it is replaced whole on every change, and a missing,
// unreadable or corrupt file counts as no answers at all.

#include <compare>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/site_permission_request.h"

namespace vibrel {

// The file's name in the profile folder.
inline constexpr char kSitePermissionFileName[] = "site-permissions.json";

enum class SiteAnswer { Allow, Block };

// What one answer is about.
struct SitePermissionKey {
  std::string origin;  // the site asking (for storage access, the embedded site)
  platform::SitePermissionKind kind = platform::SitePermissionKind::Notifications;
  std::string embedded_in;  // storage access only: the site it is embedded in

  auto operator<=>(const SitePermissionKey&) const = default;
};

class SitePermissionStore {
 public:
  // Kept in memory only.
  SitePermissionStore() = default;

  // The answers in `file`. A file that is there but holds no answers this
  // program wrote is replaced with an empty one at once.
  static SitePermissionStore open(std::filesystem::path file);

  std::optional<SiteAnswer> find(const SitePermissionKey& key) const;

  // Remembers `answer` and writes the file. A failed write is returned; the
  // answer still holds for this run.
  std::expected<void, platform::Error> remember(const SitePermissionKey& key, SiteAnswer answer);

  platform::NotificationPermissions notification_permissions() const;

 private:
  std::expected<void, platform::Error> save() const;

  std::optional<std::filesystem::path> file_;
  std::map<SitePermissionKey, SiteAnswer> answers_;
};

}  // namespace vibrel
