#pragma once
// The entry point for the engine's "a top-level navigation is about to start"
// event: the engine's raw URI text in, proceed (true) or cancel (false) out.

#include <functional>
#include <string_view>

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

// The same for a navigation as the backend reported it. One to an address that
// never becomes a network request, started with no action of the user (an
// iframe whose source is a `mailto:` address, say), is not given to `handler`:
// it goes ahead when the window would show it, and is otherwise cancelled
// without the desktop being asked to open anything.
bool judge_navigation(const platform::NavigationRequest& navigation,
                      const std::function<bool(const url::Url&)>& handler);
bool judge_navigation(platform::Platform& platform, const platform::NavigationRequest& navigation);

}  // namespace vibrel
