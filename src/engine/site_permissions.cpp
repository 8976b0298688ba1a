#include "engine/site_permissions.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "url/url.h"

namespace vibrel {
namespace {

using platform::PromptChoice;
using platform::SitePermissionKind;

constexpr std::string_view kSecureScheme = "https://";

// How a site is named to the user: its origin, without the scheme when that
// is the usual https.
std::string site_name(const std::string& origin) {
  if (origin.starts_with(kSecureScheme)) return origin.substr(kSecureScheme.size());
  return origin;
}

bool has(const std::vector<SitePermissionKind>& kinds, SitePermissionKind kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// How each kind is named, in the order a prompt lists what a site wants.
struct KindNames {
  SitePermissionKind kind;
  std::string_view wanted;   // as the end of "<site> wants to ..."
  std::string_view subject;  // what a remembered answer is about, in the user's list
  std::string_view query;    // the name a page's permission query uses; empty: none
};
constexpr KindNames kKindNames[] = {
    {SitePermissionKind::Camera, "use your camera", "Camera", "camera"},
    {SitePermissionKind::Microphone, "use your microphone", "Microphone", "microphone"},
    {SitePermissionKind::ScreenSharing, "share your screen", "Screen sharing", ""},
    {SitePermissionKind::Notifications, "show notifications", "Notifications", "notifications"},
    {SitePermissionKind::Location, "know your location", "Location", "geolocation"},
    {SitePermissionKind::Clipboard, "see text and images copied to the clipboard", "Clipboard",
     "clipboard-read"},
    {SitePermissionKind::StorageAccess, "use its cookies and website data",
     "Cookies and website data", ""},
};

const KindNames& names_of(SitePermissionKind kind) {
  return *std::find_if(std::begin(kKindNames), std::end(kKindNames),
                       [&](const KindNames& names) { return names.kind == kind; });
}

// What the site wants, as the end of "<site> wants to ...".
std::string wanted(const std::vector<SitePermissionKind>& kinds) {
  bool camera_and_microphone =
      has(kinds, SitePermissionKind::Camera) && has(kinds, SitePermissionKind::Microphone);
  std::vector<std::string> parts;
  for (const KindNames& names : kKindNames) {
    if (!has(kinds, names.kind)) continue;
    if (camera_and_microphone && names.kind == SitePermissionKind::Microphone) continue;
    parts.emplace_back(camera_and_microphone && names.kind == SitePermissionKind::Camera
                           ? "use your camera and microphone"
                           : names.wanted);
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

// Screen sharing is asked every time: what is on the screen changes.
bool remembered_kind(SitePermissionKind kind) { return kind != SitePermissionKind::ScreenSharing; }

// The origin of an address or a serialised origin; none for an opaque origin, which names no site
// the user could recognise or an answer could be kept for.
std::optional<std::string> site_of(const std::string& uri) {
  if (uri.empty()) return std::nullopt;
  auto parsed = url::parse(uri);
  if (!parsed) return std::nullopt;
  std::string origin = parsed->origin();
  if (origin == "null") return std::nullopt;
  return origin;
}

// The frame's own origin; none when the backend could not tell the frame or
// its origin is opaque.
std::optional<std::string> asking_site(const platform::SitePermissionRequest& request) {
  return site_of(request.asking_origin);
}

// What a remembered answer is about, as the user's list names it.
std::string subject(const SitePermissionKey& key) {
  std::string out(names_of(key.kind).subject);
  if (key.kind == SitePermissionKind::StorageAccess) {
    out += " while you use " + site_name(key.embedded_in);
  }
  return out;
}

// An answer's id in the user's list: its key, field by field.
std::string id_of(const SitePermissionKey& key) {
  return key.origin + '\n' + std::to_string(static_cast<int>(key.kind)) + '\n' + key.embedded_in;
}

std::optional<SitePermissionKind> kind_of_query(std::string_view name) {
  for (const KindNames& names : kKindNames) {
    if (!names.query.empty() && names.query == name) return names.kind;
  }
  return std::nullopt;
}

}  // namespace

platform::SitePermissionPrompt site_permission_prompt(const std::string& site,
                                                      const std::vector<SitePermissionKind>& kinds,
                                                      const std::string& embedded_in) {
  std::string message = site_name(site) + " wants to " + wanted(kinds);
  if (!embedded_in.empty()) message += " while you use " + site_name(embedded_in);
  return {message, kAllowLabel, kBlockLabel};
}

SitePermissions::SitePermissions(std::shared_ptr<SitePermissionStore> store,
                                 std::function<void()> remembered_notifications_changed)
    : store_(std::move(store)),
      remembered_notifications_changed_(std::move(remembered_notifications_changed)) {}

void SitePermissions::request(platform::SitePermissionRequest request) {
  if (!request.responder) return;
  Waiting item;
  if (has(request.kinds, SitePermissionKind::StorageAccess)) {
    if (request.requesting_site.empty() || request.embedding_site.empty()) {
      request.responder->answer(false);
      return;
    }
    item.keys.push_back(
        {request.requesting_site, SitePermissionKind::StorageAccess, request.embedding_site});
    item.prompt = site_permission_prompt(
        request.requesting_site, {SitePermissionKind::StorageAccess}, request.embedding_site);
  } else {
    auto site = asking_site(request);
    if (!site || request.kinds.empty()) {
      request.responder->answer(false);
      return;
    }
    for (SitePermissionKind kind : request.kinds) item.keys.push_back({*site, kind, {}});
    item.prompt = site_permission_prompt(*site, request.kinds);
  }
  std::sort(item.keys.begin(), item.keys.end());
  item.keys.erase(std::unique(item.keys.begin(), item.keys.end()), item.keys.end());

  if (auto answer = remembered(item.keys)) {
    request.responder->answer(*answer);
    return;
  }
  if (refused_for_this_page(item.keys)) {
    request.responder->answer(false);
    return;
  }
  auto same = std::find_if(waiting_.begin(), waiting_.end(),
                           [&](const Waiting& other) { return other.keys == item.keys; });
  if (same != waiting_.end()) {
    same->responders.push_back(std::move(request.responder));
    return;
  }
  if (queue_full_for(item.keys.front().origin, site_of(request.page_uri))) {
    refused_.insert(item.keys.begin(), item.keys.end());
    request.responder->answer(false);
    return;
  }
  item.id = next_id_++;
  item.responders.push_back(std::move(request.responder));
  waiting_.push_back(std::move(item));
  if (waiting_.size() == 1) show_next();
}

std::optional<platform::SitePermissionState> SitePermissions::state(
    const platform::SitePermissionQuery& query) const {
  auto kind = kind_of_query(query.name);
  if (!kind) return std::nullopt;
  auto answer = store_->find({query.origin, *kind, {}});
  if (!answer) return platform::SitePermissionState::Prompt;
  return *answer == SiteAnswer::Allow ? platform::SitePermissionState::Granted
                                      : platform::SitePermissionState::Denied;
}

void SitePermissions::page_changed() {
  std::vector<Waiting> gone = std::exchange(waiting_, {});
  refused_.clear();
  if (gone.empty()) return;
  gone.front().responders.front()->withdraw();
  for (Waiting& item : gone) {
    for (auto& responder : item.responders) responder->answer(false);
  }
}

bool SitePermissions::refused_for_this_page(const std::vector<SitePermissionKey>& keys) const {
  return std::any_of(keys.begin(), keys.end(),
                     [&](const SitePermissionKey& key) { return refused_.contains(key); });
}

// The page's own site is never kept out; another site already waiting may
// join with a request of another kind.
bool SitePermissions::queue_full_for(const std::string& site,
                                     const std::optional<std::string>& page_site) const {
  if (site == page_site) return false;
  std::set<std::string> others;
  for (const Waiting& item : waiting_) {
    const std::string& waiting_site = item.keys.front().origin;
    if (waiting_site == site) return false;
    if (waiting_site != page_site) others.insert(waiting_site);
  }
  return others.size() >= kMaxWaitingSites;
}

std::vector<platform::RememberedSitePermission> SitePermissions::remembered_answers() const {
  std::vector<platform::RememberedSitePermission> out;
  for (const auto& [key, answer] : store_->answers()) {
    out.push_back({site_name(key.origin), subject(key), answer == SiteAnswer::Allow, id_of(key)});
  }
  return out;
}

void SitePermissions::change_remembered(const std::string& id, platform::RememberedChange change) {
  // Only an answer the list showed: the id names nothing else.
  std::optional<SitePermissionKey> key;
  for (const auto& [kept, answer] : store_->answers()) {
    if (id_of(kept) == id) key = kept;
  }
  if (!key) return;
  if (change == platform::RememberedChange::Forget) {
    store_->forget(*key);
  } else {
    store_->remember(
        *key, change == platform::RememberedChange::Allow ? SiteAnswer::Allow : SiteAnswer::Block);
  }
  if (key->kind == SitePermissionKind::Notifications && remembered_notifications_changed_) {
    remembered_notifications_changed_();
  }
}

// Refused as soon as one kind is blocked; allowed only when every kind is.
std::optional<bool> SitePermissions::remembered(const std::vector<SitePermissionKey>& keys) const {
  bool all_allowed = true;
  for (const SitePermissionKey& key : keys) {
    auto answer = remembered_kind(key.kind) ? store_->find(key) : std::nullopt;
    if (answer == SiteAnswer::Block) return false;
    if (answer != SiteAnswer::Allow) all_allowed = false;
  }
  if (all_allowed) return true;
  return std::nullopt;
}

void SitePermissions::show_next() {
  // An answer given meanwhile may settle what waits.
  while (!waiting_.empty()) {
    auto answer = remembered(waiting_.front().keys);
    if (!answer) break;
    for (auto& responder : waiting_.front().responders) responder->answer(*answer);
    waiting_.erase(waiting_.begin());
  }
  if (waiting_.empty()) return;
  std::weak_ptr<SitePermissions> self = weak_from_this();
  std::uint64_t id = waiting_.front().id;
  waiting_.front().responders.front()->ask(waiting_.front().prompt,
                                           [self, id](PromptChoice choice) {
                                             if (auto alive = self.lock())
                                               alive->chosen(id, choice);
                                           });
}

void SitePermissions::chosen(std::uint64_t id, PromptChoice choice) {
  if (waiting_.empty() || waiting_.front().id != id) return;
  Waiting done = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  bool allow = choice == PromptChoice::Allow;
  if (choice == PromptChoice::Dismiss) {
    refused_.insert(done.keys.begin(), done.keys.end());
  } else {
    bool notifications = false;
    for (const SitePermissionKey& key : done.keys) {
      if (!remembered_kind(key.kind)) continue;
      // A failed write costs only the memory of the answer, not the answer.
      (void)store_->remember(key, allow ? SiteAnswer::Allow : SiteAnswer::Block);
      notifications = notifications || key.kind == SitePermissionKind::Notifications;
    }
    if (notifications && remembered_notifications_changed_) remembered_notifications_changed_();
  }
  for (auto& responder : done.responders) responder->answer(allow);
  show_next();
}

}  // namespace vibrel
