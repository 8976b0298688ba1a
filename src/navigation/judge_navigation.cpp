#include "navigation/judge_navigation.h"

#include "navigation/navigation_decision.h"
#include "navigation/navigation_policy.h"
#include "url/url.h"

namespace vibrel {
namespace {

bool is_network_scheme(const url::Url& url) {
  return url.scheme() == "http" || url.scheme() == "https";
}

}  // namespace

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
                      const std::function<bool(const url::Url&)>& handler) {
  return judge_navigation(navigation.uri, [&](const url::Url& url) {
    if (navigation.user_gesture == platform::UserGesture::No && !is_network_scheme(url)) {
      return navigation_decision(url) == NavigationDecision::Allow;
    }
    return handler(url);
  });
}

bool judge_navigation(platform::Platform& platform, const platform::NavigationRequest& navigation) {
  return judge_navigation(
      navigation, [&platform](const url::Url& url) { return navigation_policy(platform, url); });
}

}  // namespace vibrel
