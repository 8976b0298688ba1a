/*
 * Classifies an address by scheme: the custom scheme is settled by its host alone, http and https
 * are left to the navigation policy, and everything else is rejected. The text overload parses
 * first, then asks the same question.
 */
#include "navigation/own_documents.h"

#include "config/local_origin.h"
#include "navigation/navigation_decision.h"
#include "navigation/service_domain.h"

namespace vibrel {
namespace {

constexpr std::string_view kCustomSchemeHost = "localhost";

}  // namespace

bool is_own_document(const url::Url& url) {
  if (url.scheme() == kCustomScheme) return url.host() == kCustomSchemeHost;
  if (url.scheme() != "https" && url.scheme() != "http") return false;
  return navigation_decision(url) == NavigationDecision::Allow;
}

bool is_own_document(std::string_view uri) {
  // An exception from parsing or from the policy becomes false here instead of reaching the
  // caller.
  try {
    auto url = url::parse(uri);
    return url && is_own_document(*url);
  } catch (...) {
    return false;
  }
}

std::vector<std::string> own_document_patterns() {
  const std::string service(kServiceDomain);
  return {"https://" + service + "/*", "https://www." + service + "/*",
          std::string(kCustomSchemeOrigin) + "/*", "http://" + std::string(kLocalHost) + "/*"};
}

}  // namespace vibrel
