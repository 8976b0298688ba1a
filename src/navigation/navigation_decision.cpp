#include "navigation/navigation_decision.h"

#include <array>
#include <string_view>

#include "config/local_origin.h"
#include "navigation/service_domain.h"

namespace vibrel {
namespace {

constexpr std::string_view kWwwPrefix = "www.";
constexpr std::string_view kCustomSchemeHost = "localhost";

// Schemes that never leave the window and never reach another site by
// themselves.
constexpr std::array<std::string_view, 4> kInertSchemes = {"blob", "data", "about", kCustomScheme};

bool is_service_host(std::string_view host) {
  if (host == kServiceDomain) return true;
  return host.size() == kWwwPrefix.size() + kServiceDomain.size() && host.starts_with(kWwwPrefix) &&
         host.ends_with(kServiceDomain);
}

bool is_local_host(const url::Url& url) {
  return url.scheme() == "http" && url.host() && *url.host() == kLocalHost;
}

bool is_inert(std::string_view scheme) {
  for (auto inert : kInertSchemes) {
    if (scheme == inert) return true;
  }
  return false;
}

// The origins whose blobs may fill the window: the service's and the local
// pages'. The parser gives a blob the origin of the address inside it.
bool is_own_blob(const url::Url& url) {
  auto inner = url::parse(url.pathname());
  if (!inner) return false;
  if (inner->scheme() == "https" && inner->host() && is_service_host(*inner->host())) return true;
  if (inner->scheme() == kCustomScheme) return inner->host() == kCustomSchemeHost;
  return is_local_host(*inner) && !inner->port();
}

}  // namespace

NavigationDecision navigation_decision(const url::Url& url) {
  const std::string& scheme = url.scheme();
  if (is_inert(scheme)) return NavigationDecision::Allow;
  if (is_local_host(url)) {
    return url.port() ? NavigationDecision::Refuse : NavigationDecision::Allow;
  }
  if (scheme == "https" && url.host() && is_service_host(*url.host())) {
    return NavigationDecision::Allow;
  }
  return NavigationDecision::HandOff;
}

NavigationDecision page_navigation_decision(const url::Url& url) {
  const std::string& scheme = url.scheme();
  if (scheme == "blob")
    return is_own_blob(url) ? NavigationDecision::Allow : NavigationDecision::Refuse;
  if (is_inert(scheme) || is_local_host(url)) return NavigationDecision::Refuse;
  return navigation_decision(url);
}

}  // namespace vibrel
