#include "navigation/judge_navigation.h"

#include "navigation/navigation_policy.h"
#include "url/url.h"

namespace vibrel {

bool judge_navigation(platform::Platform& platform, std::string_view uri) {
  try {
    auto url = url::parse(uri);
    if (!url) return false;
    return navigation_policy(platform, *url);
  } catch (...) {
    return false;
  }
}

}  // namespace vibrel
