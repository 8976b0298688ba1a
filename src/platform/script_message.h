#pragma once
// A message a page posted to the host through the bridge channel, with the
// means to answer it. The page's promise resolves or rejects when the host
// answers; a message the host never answers leaves the promise pending.

#include <memory>
#include <string>

namespace vibrel::platform {

class ScriptReply {
 public:
  virtual ~ScriptReply() = default;
  // Resolves the page's promise with a JSON value given as text.
  virtual void resolve(std::string json) = 0;
  // Rejects the page's promise; the page sees exactly `text`.
  virtual void reject(std::string text) = 0;
};

struct ScriptMessage {
  std::string body;                    // untrusted text, as the page sent it
  std::shared_ptr<ScriptReply> reply;  // drop it unanswered to leave the promise pending
};

}  // namespace vibrel::platform
