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
    // origin's http form is carried over to the custom scheme: both forms
    // reach the same local-content handler. With a port it is another site.
    if (url->scheme() == "http" && url->host() == kLocalHost && !url->port() &&
        destination != RequestDestination::Document) {
      return {Action::Rewrite,
              std::string(kCustomSchemeOrigin) + url->pathname() + url->search() + url->hash()};
    }
    // A network document request is always a page's: the program loads its
    // own pages in the custom-scheme form, and the other schemes are judged
    // where the program's loads can be told from the pages'.
    if (destination == RequestDestination::Document) {
      const bool network = url->scheme() == "http" || url->scheme() == "https";
      auto decision = network ? page_navigation_decision(*url) : navigation_decision(*url);
      if (decision != NavigationDecision::Allow) return {Action::Refuse, {}};
    }
    return {Action::Send, {}};
  } catch (...) {
    return {Action::Refuse, {}};
  }
}

}  // namespace vibrel
