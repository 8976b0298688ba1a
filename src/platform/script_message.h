#pragma once
// A message a page posted to the host through the bridge channel, with the
// means to answer it. The page's promise resolves or rejects when the host
// answers; a message the host never answers leaves the promise pending, up to
// a bound per web view.

#include <cstddef>
#include <memory>
#include <string>

namespace vibrel::platform {

// How many unanswered messages a web view keeps pending. Past that, the
// oldest is let go, and the engine shows its promise resolving with no value
// (undefined): nothing the host can do with a reply leaves it pending once
// the reply is gone, and this outcome carries nothing from the host.
inline constexpr std::size_t kMaxUnansweredReplies = 1000;

class ScriptReply {
 public:
  virtual ~ScriptReply() = default;
  // Resolves the page's promise with a JSON value given as text.
  virtual void resolve(std::string json) = 0;
  // Rejects the page's promise with an error whose message is `text`. The
  // engine takes the text as a C string: a NUL ends it, and a text that is not
  // UTF-8 reaches the page as a resolution with no value instead.
  virtual void reject(std::string text) = 0;
};

struct ScriptMessage {
  std::string body;                    // untrusted text, as the page sent it
  std::shared_ptr<ScriptReply> reply;  // drop it unanswered to leave the promise pending
  // The address of the document that sent it, where the engine says so
  // (WebView2: the message's Source); empty where it cannot tell (WebKitGTK,
  // whose bridge script reaches only the service's and the program's pages).
  std::string source;
};

}  // namespace vibrel::platform
