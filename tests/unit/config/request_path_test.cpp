#include "config/request_path.h"

#include <gtest/gtest.h>

namespace vibrel {
namespace {

TEST(RequestPath, FromFullAddress) {
  const struct Case {
    std::string_view address;
    std::string_view path;
  } cases[] = {
      // The root, with and without "/", in both local forms.
      {"http://vibrel.localhost", "index.html"},
      {"http://vibrel.localhost/", "index.html"},
      {"vibrel://localhost", "index.html"},
      {"vibrel://localhost/", "index.html"},
      {"http://vibrel.localhost/index.html", "index.html"},
      {"vibrel://localhost/index.html", "index.html"},
      // One trailing "/" goes, and one leading "/".
      {"http://vibrel.localhost/index.html/", "index.html"},
      {"http://vibrel.localhost/a/b//", "a/b/"},
      {"http://vibrel.localhost//a", "/a"},
      {"http://vibrel.localhost//", ""},
      // Query and fragment are cut at whichever comes first.
      {"http://vibrel.localhost/settings/profile?tab=1#top", "settings/profile"},
      {"http://vibrel.localhost/a#frag?x", "a"},
      {"http://vibrel.localhost/?x=1", "index.html"},
      {"http://vibrel.localhost#top", "index.html"},
      // Percent-decoding, after the cut, so an encoded "?" stays in the path.
      {"http://vibrel.localhost/%69ndex.html", "index.html"},
      {"http://vibrel.localhost/a%3Fb", "a?b"},
      {"http://vibrel.localhost/caf%C3%A9", "caf\xC3\xA9"},
      {"http://vibrel.localhost/%2F", "/"},  // decoded after the trailing "/" is cut
      {"http://vibrel.localhost/%2e%2e/index.html", "../index.html"},
      // Malformed text never fails.
      {"http://vibrel.localhost/%", "%"},
      {"http://vibrel.localhost/%4", "%4"},
      {"http://vibrel.localhost/%zz", "%zz"},
      {"http://vibrel.localhost/%FF", "\xEF\xBF\xBD"},
      {"http://vibrel.localhost/a\xC3", "a\xEF\xBF\xBD"},
      // Anything not under the local origin is the root.
      {"https://myvibrel.com/dashboard", "index.html"},
      {"https://vibrel.localhost/x", "index.html"},
      {"", "index.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(request_path(c.address), c.path) << c.address;
}

}  // namespace
}  // namespace vibrel
