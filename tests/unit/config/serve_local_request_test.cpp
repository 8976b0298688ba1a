/*
 * Follows a request through serve_local_request from full address to finished response. The
 * address is reduced to a path, the path picks an asset from the table, the asset's bytes and the
 * path settle the Content-Type, and the window's origin goes into the CORS header. A table with
 * the root page answers 200 for whatever path is asked; one without it answers 500 when nothing
 * matches. The tables are read and not changed, so one serves all the cases of a test.
 */
#include "config/serve_local_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/local_origin.h"
#include "config/placeholder_page.h"
#include "config/stored_brotli.h"

namespace vibrel {
namespace {

using testing::kPlaceholderPage;
using testing::stored_brotli;

constexpr std::string_view kServiceOrigin = "https://myvibrel.com";

// Gives the full expected list. Vectors compare element by element, so an extra header, a lost one
// or a changed order fails the test too.
std::vector<ResponseHeader> headers(std::string_view origin, std::string_view type) {
  return {{"Access-Control-Allow-Origin", std::string(origin)},
          {"Content-Type", std::string(type)}};
}

// The embedded table holds one page, so the body is the same throughout and just the type varies.
// It follows the requested path, not the asset found: "/app.js" gets the HTML page labelled
// text/javascript, while "/logo.png" is labelled text/html because the content outranks that
// extension.
TEST(ServeLocalRequest, EveryPathGetsThePlaceholder) {
  const AssetTable table = embedded_asset_table();
  const struct Case {
    std::string_view address;
    std::string_view type;
  } cases[] = {
      {"http://vibrel.localhost/", "text/html"},
      {"http://vibrel.localhost", "text/html"},
      {"vibrel://localhost/", "text/html"},
      {"http://vibrel.localhost/index.html", "text/html"},
      {"http://vibrel.localhost/index.html/", "text/html"},
      {"http://vibrel.localhost/index", "text/html"},
      {"http://vibrel.localhost/%69ndex.html", "text/html"},
      {"http://vibrel.localhost/settings/profile?tab=1#top", "text/html"},
      {"http://vibrel.localhost/app.js", "text/javascript"},
      {"http://vibrel.localhost/style.css", "text/css"},
      {"http://vibrel.localhost/data.json", "application/json"},
      {"http://vibrel.localhost/logo.png", "text/html"},
      {"http://vibrel.localhost/movie.mp4", "text/html"},
      {"http://vibrel.localhost/file.bin", "text/html"},
      {"http://vibrel.localhost/../index.html", "text/html"},
      {"http://vibrel.localhost/%", "text/html"},
      {"http://vibrel.localhost/%FF%FE", "text/html"},
      {"vibrel://localhost/a\\b\\c.js", "text/javascript"},
      {"https://example.com/elsewhere.css", "text/html"},  // treated as the root
  };
  for (const Case& c : cases) {
    const LocalResponse response = serve_local_request(table, c.address, kServiceOrigin);
    EXPECT_EQ(response.status, 200) << c.address;
    EXPECT_EQ(response.headers, headers(kServiceOrigin, c.type)) << c.address;
    EXPECT_EQ(response.body, kPlaceholderPage) << c.address;
  }
}

// The origin is copied into the header as text: "null" and an explicit port come back unaltered,
// and nothing is compared with the address requested.
TEST(ServeLocalRequest, EchoesTheWindowOriginAsGiven) {
  const AssetTable table = embedded_asset_table();
  for (std::string_view origin : {"null", "http://vibrel.localhost", "https://myvibrel.com:8443"}) {
    const LocalResponse response = serve_local_request(table, "http://vibrel.localhost/", origin);
    EXPECT_EQ(response.headers, headers(origin, "text/html"));
  }
}

TEST(ServeLocalRequest, ServesOtherAssetsUnchangedAndRepairsOnlyHtml) {
  // The eight signature bytes are followed by FF FE, which is not valid UTF-8. If the repair meant
  // for HTML touched images, those two bytes would be replaced and the body would differ.
  const std::string png("\x89PNG\r\n\x1A\n\xFF\xFE", 10);
  const AssetTable table({
      {"/index.html", stored_brotli("<p>home</p>")},
      {"/logo.png", stored_brotli(png)},
      {"/broken.html", stored_brotli("<p>caf\xE9</p>")},
  });
  // In "/broken.html" the byte E9 announces a three-byte sequence but "<" follows, so that one
  // byte becomes U+FFFD, written EF BF BD. The request for "/broken" also shows that the ".html"
  // lookup comes before the type is settled.
  const struct Case {
    std::string_view address;
    std::string_view type;
    std::string_view body;
  } cases[] = {
      {"http://vibrel.localhost/logo.png", "image/png", png},
      {"http://vibrel.localhost/logo.png/", "image/png", png},
      {"http://vibrel.localhost/broken", "text/html", "<p>caf\xEF\xBF\xBD</p>"},
      {"http://vibrel.localhost/elsewhere", "text/html", "<p>home</p>"},
  };
  for (const Case& c : cases) {
    const LocalResponse response = serve_local_request(table, c.address, kServiceOrigin);
    EXPECT_EQ(response.status, 200) << c.address;
    EXPECT_EQ(response.headers, headers(kServiceOrigin, c.type)) << c.address;
    EXPECT_EQ(response.body, c.body) << c.address;
  }
}

// The message carries the path after cutting and decoding, not the raw address: "/a%20b/" loses
// its trailing slash and reads "a b", and a byte that is not UTF-8 appears as U+FFFD. The type is
// text/plain even for "missing.js", because the body is now the message.
TEST(ServeLocalRequest, WithoutThePlaceholderAnswers500WithThePath) {
  const AssetTable table({{"/about.html", stored_brotli("<p>about</p>")}});
  const struct Case {
    std::string_view address;
    std::string_view body;
  } cases[] = {
      {"http://vibrel.localhost/", "asset not found: index.html"},
      {"http://vibrel.localhost/missing.js?x=1", "asset not found: missing.js"},
      {"http://vibrel.localhost/a%20b/", "asset not found: a b"},
      {"http://vibrel.localhost/%FF", "asset not found: \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    const LocalResponse response = serve_local_request(table, c.address, kServiceOrigin);
    EXPECT_EQ(response.status, 500) << c.address;
    EXPECT_EQ(response.headers, headers(kServiceOrigin, "text/plain")) << c.address;
    EXPECT_EQ(response.body, c.body) << c.address;
  }
  // The same table still serves what it has: "about" matches "/about.html", so 500 depends on the
  // lookup and not on the root page being there.
  EXPECT_EQ(serve_local_request(table, "http://vibrel.localhost/about", kServiceOrigin).status,
            200);
}

// Spelled out as literals because both local forms must agree on the scheme word; changing one
// constant alone fails here.
TEST(LocalOrigin, FormsShareTheSchemeWord) {
  EXPECT_EQ(kCustomScheme, "vibrel");
  EXPECT_EQ(kLocalHost, "vibrel.localhost");
  EXPECT_EQ(kLocalOrigin, "http://vibrel.localhost");
  EXPECT_EQ(kCustomSchemeOrigin, "vibrel://localhost");
}

}  // namespace
}  // namespace vibrel
