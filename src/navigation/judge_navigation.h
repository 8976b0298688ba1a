#pragma once
// The entry point for the engine's "a top-level navigation is about to start"
// event: the engine's raw URI text in, proceed (true) or cancel (false) out.

#include <functional>
#include <string_view>

#include "navigation/hand_off_gate.h"
#include "platform/platform.h"
#include "url/url.h"

namespace vibrel {

// Parses `uri` and asks `handler` about the parsed address. Never throws: a
// handler that fails cancels.
//
// NOTE: a URI that does not parse is cancelled rather than let through. The
// engine and our parser could disagree about some text, and a check that fails
// open would let exactly that text past it.
bool judge_navigation(std::string_view uri, const std::function<bool(const url::Url&)>& handler);

// The same, asking navigation_policy.
bool judge_navigation(platform::Platform& platform, std::string_view uri);

// The same for a navigation as the backend reported it. What the window may
// show is given to `handler` (the window's navigation handler). What it may
// not show is given to `handler` to be handed to the desktop only when the
// engine says that the user started it and `gate` lets it through (one
// hand-off per action of the user, just after it); otherwise it is cancelled
// and nothing is opened. A page's navigation is judged by
// page_navigation_decision, a frame's and the program's own by
// navigation_decision.
bool judge_navigation(const platform::NavigationRequest& navigation,
                      const std::function<bool(const url::Url&)>& handler, HandOffGate& gate);

}  // namespace vibrel
