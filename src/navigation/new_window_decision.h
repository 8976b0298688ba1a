#pragma once
// What becomes of a page's request for a new window. The window never opens
// another: a link the user really clicked is taken as a plain click on it
// would be, anything else is absorbed.

#include <functional>
#include <string_view>

#include "navigation/hand_off_gate.h"
#include "platform/web_view.h"
#include "url/url.h"

namespace vibrel {

enum class NewWindowDecision {
  Absorb,        // nothing opens, nothing loads
  LoadInWindow,  // the address loads in the window, as a navigation of its own
  HandOff,       // the desktop is asked to open the address
};

// `uri` is the engine's raw text; `user_gesture` is Yes only where the engine
// says that the user's own click on a link asked for the window. Pure, so
// every backend's new-window event gets the same answer.
//
// NOTE: a new-window link the user clicked is not lost, as it would be if
// every such request were absorbed: an address the window may show loads in
// it, and one of the desktop's (web, mail, phone) is handed to the desktop.
// Nothing else changes: a request no user action made, an address that does
// not parse, one whose scheme the desktop is never asked to open, and one of
// the inert schemes (which the window would load without the engine knowing
// who asked) are all absorbed as before.
NewWindowDecision new_window_decision(std::string_view uri, platform::UserGesture user_gesture);

// The decision carried out for a web view's handler: true loads the address in
// the window; a hand-off goes through `handler`, the window's navigation
// handler, as a plain click's refused address does, and only when `gate` lets
// it through (one hand-off per action of the user). Never throws.
bool judge_new_window(const platform::NewWindowRequest& request,
                      const std::function<bool(const url::Url&)>& handler, HandOffGate& gate);

}  // namespace vibrel
