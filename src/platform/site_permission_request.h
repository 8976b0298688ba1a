#pragma once
// Site permission requests: a page asking for something only the user may
// grant (notifications, location, camera, ...), as the backend reports it, and
// the prompt the backend shows for it. What to answer, what to remember and
// what the prompt says are decided above this seam.
//
// Stands in for the Windows engine's PermissionRequested event with its
// permission kind, requesting address, and deferral.

#include <chrono>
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

// A prompt answers nothing, neither click nor key, for this long after it
// appears or moves: a click or key meant for the page that lands on it as it
// shows up must not answer for the user.
inline constexpr std::chrono::milliseconds kPromptAnswerDelay{750};

// One request of a page, held until it is answered. Dropping it unanswered
// refuses the request.
class SitePermissionResponder {
 public:
  virtual ~SitePermissionResponder() = default;
  // Answers the page; only the first answer counts.
  virtual void answer(bool allow) = 0;
  // Shows `prompt` attached to the window of the view that asked. It leaves
  // the keyboard focus where it is (the user moves to it with a key of its
  // own) and answers nothing for kPromptAnswerDelay after it appears or moves.
  // `chosen` is called once with the user's choice (Esc is Dismiss) and the
  // prompt goes; it is never called if the view goes first or the prompt is
  // withdrawn.
  virtual void ask(SitePermissionPrompt prompt, std::function<void(PromptChoice)> chosen) = 0;
  // Takes down the prompt ask() showed, without a choice.
  virtual void withdraw() = 0;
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

// An answer the user gave and the program keeps, as the user reviews it.
struct RememberedSitePermission {
  std::string site;     // as the prompt named it
  std::string subject;  // what it is about: "Location", "Notifications", ...
  bool allowed = false;
  std::string id;  // which answer it is, for a change
};

// What the user makes of a remembered answer; Forget has the site asked again.
enum class RememberedChange { Allow, Block, Forget };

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
