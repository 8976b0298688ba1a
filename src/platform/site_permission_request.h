#pragma once
// Site permission requests: a page asking for something only the user may
// grant (notifications, location, camera, ...), as the backend reports it, and
// the prompt the backend shows for it. What to answer, what to remember and
// what the prompt says are decided above this seam.
//
// Stands in for the Windows engine's PermissionRequested event with its
// permission kind, requesting address, and deferral.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vibrel::platform {

enum class SitePermissionKind {
  Notifications,
  Location,
  Camera,
  Microphone,
  ScreenSharing,
  Clipboard,
  StorageAccess,  // cookies and storage of an embedded site
};

enum class PromptChoice { Allow, Block, Dismiss };

// What a prompt shows: one sentence and the two buttons.
struct SitePermissionPrompt {
  std::string message;
  std::string allow_label;
  std::string block_label;
};

// One request of a page, held until it is answered. Dropping it unanswered
// refuses the request.
class SitePermissionResponder {
 public:
  virtual ~SitePermissionResponder() = default;
  // Answers the page; only the first answer counts.
  virtual void answer(bool allow) = 0;
  // Shows `prompt` attached to the window of the view that asked, with the
  // keyboard focus on it. `chosen` is called once with the user's choice (Esc
  // is Dismiss) and the prompt goes; it is never called if the view goes first.
  virtual void ask(SitePermissionPrompt prompt, std::function<void(PromptChoice)> chosen) = 0;
};

struct SitePermissionRequest {
  std::string page_uri;  // the address of the page the view shows
  // The security origin of the frame that asks, serialised as the engine
  // knows it ("https://frame.test:8443"; an about:blank or srcdoc frame has
  // the origin of the document that made it). "null" for an opaque origin
  // (data:, sandboxed), empty when the backend cannot tell which frame asks:
  // either way the request is refused, never taken as the page's.
  std::string asking_origin;
  // What is asked for in one go (a page may ask for camera and microphone
  // together); never empty.
  std::vector<SitePermissionKind> kinds;
  // StorageAccess only: the embedded site that asks and the site it is
  // embedded in, as the engine names them (registrable domains).
  std::string requesting_site;
  std::string embedding_site;
  std::shared_ptr<SitePermissionResponder> responder;
};

enum class SitePermissionState { Granted, Denied, Prompt };

// A page's question through the Permissions API: what it would get.
struct SitePermissionQuery {
  std::string name;    // the Permissions API's name: "notifications", "geolocation", ...
  std::string origin;  // the asking document's origin, serialised
};

// The notification answers a new engine process starts with, as origins.
struct NotificationPermissions {
  std::vector<std::string> allowed;
  std::vector<std::string> blocked;

  bool operator==(const NotificationPermissions&) const = default;
};

}  // namespace vibrel::platform
