#include "navigation/judge_outgoing_request.h"

#include "config/local_origin.h"
#include "navigation/navigation_decision.h"
#include "url/url.h"

namespace vibrel {

using Action = RequestVerdict::Action;

RequestVerdict judge_outgoing_request(std::string_view uri,
                                      RequestDestination destination) noexcept {
  try {
    auto url = url::parse(uri);
    if (!url) {
      // The same rule as for the engine's navigation event: a page address our
      // parser cannot read is not let through. Anything else is the engine's
      // own business and fails there if it is really broken.
      return {destination == RequestDestination::Document ? Action::Refuse : Action::Send, {}};
    }
    // The engine only lets the host answer non-network schemes, so the local
    // origin's http form is carried over to the custom scheme, whatever port
    // it names: both forms reach the same local-content handler.
    if (url->scheme() == "http" && url->host() == kLocalHost) {
      return {Action::Rewrite,
              std::string(kCustomSchemeOrigin) + url->pathname() + url->search() + url->hash()};
    }
    if (destination == RequestDestination::Document &&
        navigation_decision(*url) == NavigationDecision::HandOff) {
      return {Action::Refuse, {}};
    }
    return {Action::Send, {}};
  } catch (...) {
    return {Action::Refuse, {}};
  }
}

}  // namespace vibrel
