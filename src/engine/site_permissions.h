#pragma once
// The site permission requests of one web view. A request is answered from
// what the user chose before for that site and kind; otherwise it is put to the
// user in a prompt naming the site and what it wants, one prompt at a time,
// with repeats of a request already waiting joined to it. Allow and Block are
// remembered; a prompt dismissed (Esc) refuses this time only.
//
// The site is the origin of the frame that asks: an embedded frame of another
// site (which reaches a request only when the page delegates the feature to it,
// by the iframe's `allow` attribute) is named and remembered as itself, and a
// frame on about:blank or srcdoc as the document that made it. A request whose
// frame the backend cannot tell, or whose origin is opaque, is refused without
// a prompt. Storage access names the embedded site that asks and the site it
// is embedded in.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/site_permission_store.h"
#include "platform/site_permission_request.h"

namespace vibrel {

// The texts of the prompts.
inline constexpr char kAllowLabel[] = "Allow";
inline constexpr char kBlockLabel[] = "Block";

// The prompt for `kinds` asked by `site` (for storage access, `site` is the
// embedded site and `embedded_in` the page's).
platform::SitePermissionPrompt site_permission_prompt(
    const std::string& site, const std::vector<platform::SitePermissionKind>& kinds,
    const std::string& embedded_in = {});

// Made with std::make_shared: a prompt's answer reaches it only while it lives.
class SitePermissions : public std::enable_shared_from_this<SitePermissions> {
 public:
  // `remembered_notifications_changed` is called after a notification answer
  // has been remembered, so that engine processes started later know it.
  SitePermissions(std::shared_ptr<SitePermissionStore> store,
                  std::function<void()> remembered_notifications_changed);

  void request(platform::SitePermissionRequest request);

  // For the Permissions API: what is remembered for the asking origin. None
  // for names this program does not prompt for.
  std::optional<platform::SitePermissionState> state(
      const platform::SitePermissionQuery& query) const;

 private:
  struct Waiting {
    std::vector<SitePermissionKey> keys;
    platform::SitePermissionPrompt prompt;
    std::vector<std::shared_ptr<platform::SitePermissionResponder>> responders;
  };

  std::optional<bool> remembered(const std::vector<SitePermissionKey>& keys) const;
  void show_next();
  void chosen(platform::PromptChoice choice);

  std::shared_ptr<SitePermissionStore> store_;
  std::function<void()> remembered_notifications_changed_;
  std::vector<Waiting> waiting_;  // the first one is on screen
};

}  // namespace vibrel
