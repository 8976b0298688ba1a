#pragma once
// The answers the user gave to sites' permission requests, per site and kind,
// kept in a file in the profile folder so that they survive a restart. The file
// is the only copy: it is replaced whole after every change, in the background
// so that the window never waits for the disk, and a missing, unreadable or
// corrupt file counts as no answers at all.

#include <compare>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/site_permission_request.h"

namespace vibrel {

// The file's name in the profile folder.
inline constexpr char kSitePermissionFileName[] = "site-permissions.json";
// No user answers this many sites; a larger file is not read (and left as it
// is), so that start-up and each answer stay quick whatever the file holds.
inline constexpr std::size_t kSitePermissionFileLimit = 1 << 20;

enum class SiteAnswer { Allow, Block };

// What one answer is about.
struct SitePermissionKey {
  std::string origin;  // the site asking (for storage access, the embedded site)
  platform::SitePermissionKind kind = platform::SitePermissionKind::Notifications;
  std::string embedded_in;  // storage access only: the site it is embedded in

  auto operator<=>(const SitePermissionKey&) const = default;
};

// Used on the main thread only; the file is written on `platform`'s background
// workers, one write at a time, each with the newest answers.
class SitePermissionStore {
 public:
  // Kept in memory only.
  SitePermissionStore();

  // The answers in `file`. A file that is there but holds no answers this
  // program wrote is replaced with an empty one. A file larger than
  // kSitePermissionFileLimit is left alone: the store starts empty, keeps
  // this run's answers in memory only, and says so on standard error.
  static SitePermissionStore open(platform::Platform& platform, std::filesystem::path file);

  std::optional<SiteAnswer> find(const SitePermissionKey& key) const;

  // Remembers `answer` and has the file written. A write that fails is tried
  // again with the next change; the answer holds for this run either way.
  void remember(const SitePermissionKey& key, SiteAnswer answer);
  // Forgets the answer for `key`, if there is one, and has the file written.
  void forget(const SitePermissionKey& key);

  // Every answer kept, in key order.
  const std::map<SitePermissionKey, SiteAnswer>& answers() const;

  platform::NotificationPermissions notification_permissions() const;

  // Blocks until the file holds every answer given so far (or writing it has
  // failed). For the end of the run, when the background is not waited for.
  void finish_writes();

  // What the store shares with its writes under way, which may end after it.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vibrel
