#pragma once
// The main window's answer to a top-level navigation about to start.

#include "platform/platform.h"
#include "url/url.h"

namespace vibrel {

// True lets the navigation proceed in the window. False cancels it; by then the
// desktop has already been asked to open the address (when its scheme is one
// the desktop may open), and a failure of that request is dropped: the window
// keeps its page either way. Never fails, never throws.
bool navigation_policy(platform::Platform& platform, const url::Url& url);

}  // namespace vibrel
