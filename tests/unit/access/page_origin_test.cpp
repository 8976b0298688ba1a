/*
 * Checks how page_origin sorts a page's URL into the application's own pages, which are Local, and
 * everything else, which is Remote. A local page yields an empty URL; a remote one yields its
 * serialised form, or the input unchanged where it does not parse. The schemes that count as local
 * can be passed in, and the last test compares a given list with the default.
 */
#include "access/page_origin.h"

#include <gtest/gtest.h>

namespace vibrel {

// GoogleTest finds this through the namespace of ExecutionContext, so it has to stay outside the
// unnamed namespace below; moved there, failures would print the bare value.
static void PrintTo(ExecutionContext context, std::ostream* out) {
  *out << (context == ExecutionContext::Local ? "Local" : "Remote");
}

namespace {

struct Case {
  const char* url;
  ExecutionContext context;
  const char* remote_url;  // what remote URL patterns see
};

TEST(PageOrigin, LocalOnlyForTheApplicationsOwnOriginForms) {
  const Case cases[] = {
      {"http://vibrel.localhost/", ExecutionContext::Local, ""},
      {"http://vibrel.localhost/index.html?x#y", ExecutionContext::Local, ""},
      {"HTTP://VIBREL.LOCALHOST/a", ExecutionContext::Local, ""},
      {"http://user:pw@vibrel.localhost:8080/", ExecutionContext::Local, ""},
      {"vibrel://localhost/", ExecutionContext::Local, ""},
      {"vibrel://localhost/index.html", ExecutionContext::Local, ""},
      // The local origin is plain http; the https form is somebody else's.
      {"https://vibrel.localhost/", ExecutionContext::Remote, "https://vibrel.localhost/"},
      {"https://myvibrel.com/dashboard", ExecutionContext::Remote,
       "https://myvibrel.com/dashboard"},
      {"http://vibrel.localhost.evil.com/", ExecutionContext::Remote,
       "http://vibrel.localhost.evil.com/"},
      {"http://evil.vibrel.localhost/", ExecutionContext::Remote, "http://evil.vibrel.localhost/"},
      {"http://other.localhost/", ExecutionContext::Remote, "http://other.localhost/"},
      {"http://localhost/", ExecutionContext::Remote, "http://localhost/"},
      {"http://evil.com/@vibrel.localhost", ExecutionContext::Remote,
       "http://evil.com/@vibrel.localhost"},
      // Custom schemes the host does not serve are remote in either form.
      {"other://localhost/", ExecutionContext::Remote, "other://localhost/"},
      {"vibrel://evil.com/", ExecutionContext::Remote, "vibrel://evil.com/"},
      {"vibrel:localhost", ExecutionContext::Remote, "vibrel:localhost"},
      {"about:blank", ExecutionContext::Remote, "about:blank"},
      {"data:text/html,hi", ExecutionContext::Remote, "data:text/html,hi"},
      // Remote pages are matched by their serialised URL.
      {"https://MyVibrel.com", ExecutionContext::Remote, "https://myvibrel.com/"},
      {"not a url", ExecutionContext::Remote, "not a url"},
      {"", ExecutionContext::Remote, ""},
  };
  for (const auto& c : cases) {
    const auto origin = page_origin(c.url);
    EXPECT_EQ(origin.context, c.context) << c.url;
    EXPECT_EQ(origin.url, c.remote_url) << c.url;
  }
}

TEST(PageOrigin, AnyServedCustomSchemeNamesALocalHost) {
  constexpr std::string_view schemes[] = {"vibrel", "asset"};
  EXPECT_EQ(page_origin("http://asset.localhost/x", schemes).context, ExecutionContext::Local);
  EXPECT_EQ(page_origin("asset://localhost/x", schemes).context, ExecutionContext::Local);
  EXPECT_EQ(page_origin("http://asset.localhost/x").context, ExecutionContext::Remote);
}

}  // namespace
}  // namespace vibrel
