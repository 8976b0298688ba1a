#include "platform/print_requests.h"

#include <gtest/gtest.h>

namespace vibrel::platform {
namespace {

TEST(PrintRequests, APageNeedsAUserActionAndIsRefusedAfterCancelsInARow) {
  PrintRequests requests;
  EXPECT_FALSE(requests.may_open(UserGesture::No));
  ASSERT_TRUE(requests.may_open(UserGesture::Yes));
  requests.opened();
  EXPECT_FALSE(requests.may_open(UserGesture::Yes));  // one dialog at a time
  requests.closed(false);
  requests.closed(true);  // a print in between starts the count again
  requests.closed(false);
  ASSERT_TRUE(requests.may_open(UserGesture::Yes));
  requests.closed(false);
  EXPECT_FALSE(requests.may_open(UserGesture::Yes));

  requests.page_changed();
  EXPECT_TRUE(requests.may_open(UserGesture::Yes));
}

}  // namespace
}  // namespace vibrel::platform
