#pragma once
// The site permission requests of one web view. A request is answered from
// what the user chose before for that site and kind; otherwise it is put to the
// user in a prompt naming the site and what it wants, one prompt at a time,
// with repeats of a request already waiting joined to it. Allow and Block are
// remembered; a prompt dismissed (Esc) refuses for as long as the page stays,
// not for good: the same request of the same page is refused without a prompt
// until the main frame shows a new page. Then whatever still waits is
// withdrawn, unanswered and not remembered.
//
// Sites other than the page's own may keep only kMaxWaitingSites in the queue;
// one more is refused, for as long as the page stays, so that a page framing
// many sites cannot keep the user answering prompts.
//
// The site is the origin of the frame that asks: an embedded frame of another
// site (which reaches a request only when the page delegates the feature to it,
// by the iframe's `allow` attribute) is named and remembered as itself, and a
// frame on about:blank or srcdoc as the document that made it. A request whose
// frame the backend cannot tell, or whose origin is opaque, is refused without
// a prompt. Storage access names the embedded site that asks and the site it
// is embedded in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/site_permission_store.h"
#include "platform/site_permission_request.h"

namespace vibrel {

// The texts of the prompts.
inline constexpr char kAllowLabel[] = "Allow";
inline constexpr char kBlockLabel[] = "Block";

// How many sites other than the page's own may wait for a prompt at once.
inline constexpr std::size_t kMaxWaitingSites = 3;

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

  // The main frame has shown a new page: the prompt up and the requests
  // waiting are withdrawn and refused, nothing is remembered, and what the
  // last page was refused may be asked again.
  void page_changed();

  // For the Permissions API: what is remembered for the asking origin. None
  // for names this program does not prompt for.
  std::optional<platform::SitePermissionState> state(
      const platform::SitePermissionQuery& query) const;

  // The answers kept, for the user to review, by site.
  std::vector<platform::RememberedSitePermission> remembered_answers() const;
  // Changes or forgets one of them; an id no answer has is ignored.
  void change_remembered(const std::string& id, platform::RememberedChange change);

 private:
  struct Waiting {
    std::uint64_t id = 0;  // tells a late choice from the one asked for now
    std::vector<SitePermissionKey> keys;
    platform::SitePermissionPrompt prompt;
    std::vector<std::shared_ptr<platform::SitePermissionResponder>> responders;
  };

  std::optional<bool> remembered(const std::vector<SitePermissionKey>& keys) const;
  void show_next();
  bool refused_for_this_page(const std::vector<SitePermissionKey>& keys) const;
  bool queue_full_for(const std::string& site, const std::optional<std::string>& page_site) const;
  void chosen(std::uint64_t id, platform::PromptChoice choice);

  std::shared_ptr<SitePermissionStore> store_;
  std::function<void()> remembered_notifications_changed_;
  std::vector<Waiting> waiting_;         // the first one is on screen
  std::set<SitePermissionKey> refused_;  // until the page changes
  std::uint64_t next_id_ = 1;
};

}  // namespace vibrel
