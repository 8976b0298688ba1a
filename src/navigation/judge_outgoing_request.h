#pragma once
// A request the engine is about to send for a page, judged before anything
// leaves the machine. Some engines only show a frame's navigations at this
// point, so the main window's policy is applied here as well as to the
// engine's navigation event.
//
// A backend that filters requests inside an engine process of its own links
// this code into that process (see the web-process extension).

#include <string>
#include <string_view>

namespace vibrel {

// What the request loads, as the engine labels it (Sec-Fetch-Dest).
enum class RequestDestination {
  Document,  // the page's own top-level document, or a redirect hop of it
  Frame,     // an iframe's document
  Other,     // scripts, images, fetches, ...
};

struct RequestVerdict {
  enum class Action {
    Send,     // unchanged
    Rewrite,  // send to `uri` instead
    Refuse,   // cancel; the window keeps its page
  };
  Action action = Action::Send;
  std::string uri;  // for Rewrite
};

// Never throws.
RequestVerdict judge_outgoing_request(std::string_view uri,
                                      RequestDestination destination) noexcept;

}  // namespace vibrel
