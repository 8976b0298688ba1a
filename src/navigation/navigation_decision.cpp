#include "navigation/navigation_decision.h"

#include <array>
#include <string_view>

#include "config/local_origin.h"
#include "navigation/service_domain.h"

namespace vibrel {
namespace {

constexpr std::string_view kWwwPrefix = "www.";

// Schemes that never leave the window and never reach another site by
// themselves.
constexpr std::array<std::string_view, 4> kInertSchemes = {"blob", "data", "about", kCustomScheme};

bool is_service_host(std::string_view host) {
  if (host == kServiceDomain) return true;
  return host.size() == kWwwPrefix.size() + kServiceDomain.size() && host.starts_with(kWwwPrefix) &&
         host.ends_with(kServiceDomain);
}

}  // namespace

NavigationDecision navigation_decision(const url::Url& url) {
  const std::string& scheme = url.scheme();
  for (auto inert : kInertSchemes) {
    if (scheme == inert) return NavigationDecision::Allow;
  }
  const auto& host = url.host();
  if (scheme == "http" && host && *host == kLocalHost) return NavigationDecision::Allow;
  if (scheme == "https" && host && is_service_host(*host)) return NavigationDecision::Allow;
  return NavigationDecision::HandOff;
}

}  // namespace vibrel
