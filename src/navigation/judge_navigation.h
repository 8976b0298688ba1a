#pragma once
// The entry point for the engine's "a top-level navigation is about to start"
// event: the engine's raw URI text in, proceed (true) or cancel (false) out.

#include <string_view>

#include "platform/platform.h"

namespace vibrel {

// Parses `uri` and asks navigation_policy.
//
// NOTE: a URI that does not parse is cancelled rather than let through. The
// engine and our parser could disagree about some text, and a check that fails
// open would let exactly that text past it.
bool judge_navigation(platform::Platform& platform, std::string_view uri);

}  // namespace vibrel
