/*
 * Sorts a new-window request into one of three outcomes, then carries the outcome out. The
 * decision has no side effects; the gate and the handler are touched only in judge_new_window, and
 * only for a hand-off. Anything doubtful, an exception included, ends as Absorb.
 */
#include "navigation/new_window_decision.h"

#include "navigation/hand_off_target.h"
#include "navigation/judge_navigation.h"
#include "navigation/navigation_decision.h"

namespace vibrel {
namespace {

bool is_network_scheme(const url::Url& url) {
  return url.scheme() == "http" || url.scheme() == "https";
}

}  // namespace

NewWindowDecision new_window_decision(std::string_view uri, platform::UserGesture user_gesture) {
  if (user_gesture != platform::UserGesture::Yes) return NewWindowDecision::Absorb;
  try {
    auto url = url::parse(uri);
    if (!url) return NewWindowDecision::Absorb;
    switch (page_navigation_decision(*url)) {
      case NavigationDecision::Allow:
        // The page rules also allow some blob: addresses, which are absorbed here because only
        // http and https may load this way.
        return is_network_scheme(*url) ? NewWindowDecision::LoadInWindow
                                       : NewWindowDecision::Absorb;
      case NavigationDecision::Refuse:
        return NewWindowDecision::Absorb;
      case NavigationDecision::HandOff:
        // Checking the scheme now means that an address the desktop may not open never reaches the
        // gate and does not spend the user's action.
        return hand_off_target(*url) ? NewWindowDecision::HandOff : NewWindowDecision::Absorb;
    }
    return NewWindowDecision::Absorb;
  } catch (...) {
    return NewWindowDecision::Absorb;
  }
}

bool judge_new_window(const platform::NewWindowRequest& request,
                      const std::function<bool(const url::Url&)>& handler, HandOffGate& gate) {
  switch (new_window_decision(request.uri, request.user_gesture)) {
    case NewWindowDecision::LoadInWindow:
      return true;
    case NewWindowDecision::HandOff:
      // The address is parsed again from the raw text on its way to the handler. Its answer is
      // dropped, since a handed-off address must not load in the window too.
      if (gate.take(request.user_gesture)) (void)judge_navigation(request.uri, handler);
      return false;
    case NewWindowDecision::Absorb:
      return false;
  }
  return false;
}

}  // namespace vibrel
