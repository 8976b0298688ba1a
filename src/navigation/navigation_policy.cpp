#include "navigation/navigation_policy.h"

#include <optional>
#include <string>

#include "navigation/hand_off_target.h"
#include "navigation/navigation_decision.h"
#include "navigation/shell_open.h"

namespace vibrel {

bool navigation_policy(platform::Platform& platform, const url::Url& url) {
  switch (navigation_decision(url)) {
    case NavigationDecision::Allow:
      return true;
    case NavigationDecision::Refuse:
      return false;
    case NavigationDecision::HandOff:
      break;
  }
  try {
    if (auto target = hand_off_target(url)) {
      // Nothing to tell the user when no program takes the address.
      (void)shell_open(platform, *target, std::nullopt);
    }
  } catch (...) {
    // The engine is waiting for an answer; an allocation failure here must
    // still end in a cancelled navigation.
  }
  return false;
}

}  // namespace vibrel
