/*
 * Checks that acts_for_page() accepts a frame only when its origin equals the page's in scheme,
 * host and port.
 */
#include "platform/page_act.h"

#include <gtest/gtest.h>

namespace vibrel::platform {
namespace {

TEST(ActsForPage, OnlyAFrameOfThePagesOwnOriginActsForIt) {
  // Equal text is not enough: "null" is refused even beside "null", because two different opaque
  // origins are both written that way.
  struct Case {
    const char* frame;
    const char* page;
    bool acts;
  } cases[] = {
      {"https://myvibrel.com", "https://myvibrel.com", true},
      {"https://frame.test", "https://myvibrel.com", false},
      {"https://www.myvibrel.com", "https://myvibrel.com", false},  // another origin
      {"https://myvibrel.com:8443", "https://myvibrel.com", false},
      {"http://myvibrel.com", "https://myvibrel.com", false},
      {"null", "null", false},  // opaque: data:, sandboxed
      {"", "", false},          // unknown
      {"https://myvibrel.com", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(acts_for_page(c.frame, c.page), c.acts) << c.frame << " in " << c.page;
  }
}

}  // namespace
}  // namespace vibrel::platform
