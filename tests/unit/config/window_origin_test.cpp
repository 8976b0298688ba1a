/*
 * Pins how window_origin reduces a parsed start address to the origin text a window reports. Web
 * addresses keep scheme, host and any port that is not the scheme's default, data addresses give
 * "null", and other schemes become a host under ".localhost".
 */
#include "config/window_origin.h"

#include <gtest/gtest.h>

namespace vibrel {
namespace {

TEST(WindowOrigin, FromStartAddress) {
  const struct Case {
    std::string_view start;
    LocalOriginForm form;
    std::string_view origin;
  } cases[] = {
      {"https://myvibrel.com/dashboard", LocalOriginForm::Http, "https://myvibrel.com"},
      {"https://MyVibrel.com:443/dashboard?x#y", LocalOriginForm::Http, "https://myvibrel.com"},
      {"https://myvibrel.com:8443/", LocalOriginForm::Http, "https://myvibrel.com:8443"},
      {"http://vibrel.localhost/", LocalOriginForm::Http, "http://vibrel.localhost"},
      {"http://127.0.0.1:80/", LocalOriginForm::Http, "http://127.0.0.1"},
      {"http://[::1]:8080/", LocalOriginForm::Http, "http://[::1]:8080"},
      {"http://user:pw@example.com:443/", LocalOriginForm::Http, "http://example.com:443"},
      {"data:text/html,<p>hi</p>", LocalOriginForm::Http, "null"},
      {"DATA:,x", LocalOriginForm::Https, "null"},
      {"vibrel://localhost/index.html", LocalOriginForm::Http, "http://vibrel.localhost"},
      {"vibrel://localhost/index.html", LocalOriginForm::Https, "https://vibrel.localhost"},
      {"about:blank", LocalOriginForm::Http, "http://about.localhost"},
      {"file:///tmp/page.html", LocalOriginForm::Http, "http://file.localhost"},
  };
  for (const Case& c : cases) {
    // Parsing lowers the risk of testing raw text; it must succeed before the result is
    // dereferenced.
    const auto start = url::parse(c.start);
    ASSERT_TRUE(start) << c.start;
    EXPECT_EQ(window_origin(*start, c.form), c.origin) << c.start;
  }
}

}  // namespace
}  // namespace vibrel
