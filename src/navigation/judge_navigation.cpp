#include "navigation/judge_navigation.h"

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

}  // namespace vibrel
