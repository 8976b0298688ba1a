/*
 * Turns the engine's raw address into a yes or no by parsing it once and passing the parsed form
 * on. The overload for a reported navigation runs its decision inside the handler of the basic
 * one, so a parse failure or an exception at any step cancels there too.
 */
#include "navigation/judge_navigation.h"

#include "navigation/navigation_decision.h"
#include "navigation/navigation_policy.h"
#include "url/url.h"

namespace vibrel {

bool judge_navigation(std::string_view uri, const std::function<bool(const url::Url&)>& handler) {
  try {
    auto url = url::parse(uri);
    if (!url) return false;
    return handler(*url);
  } catch (...) {
    return false;
  }
}

bool judge_navigation(platform::Platform& platform, std::string_view uri) {
  return judge_navigation(
      uri, [&platform](const url::Url& url) { return navigation_policy(platform, url); });
}

bool judge_navigation(const platform::NavigationRequest& navigation,
                      const std::function<bool(const url::Url&)>& handler, HandOffGate& gate) {
  return judge_navigation(navigation.uri, [&](const url::Url& url) {
    // Both conditions must hold for the stricter page rules; a page-started navigation inside a
    // frame gets the general ones.
    const bool by_page = navigation.initiator == platform::Initiator::Page &&
                         navigation.frame == platform::Frame::Main;
    switch (by_page ? page_navigation_decision(url) : navigation_decision(url)) {
      case NavigationDecision::Allow:
        return handler(url);
      case NavigationDecision::Refuse:
        return false;
      case NavigationDecision::HandOff:
        // The gate is asked only on this branch, so a navigation the window shows or refuses
        // outright does not use up the user's action. The handler's answer is dropped because a
        // handed-off address must not load here as well.
        if (!gate.take(navigation.user_gesture)) return false;
        (void)handler(url);
        return false;
    }
    return false;
  });
}

}  // namespace vibrel
