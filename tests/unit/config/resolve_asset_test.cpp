/*
 * Pins the order in which resolve_asset turns a request path into a table entry, and that it
 * reports the key it settled on along with the decoded bytes. Hand-made tables give each entry its
 * own contents, so a wrong choice shows in both; the embedded table then shows the fallback with
 * the real page.
 */
#include "config/resolve_asset.h"

#include <gtest/gtest.h>

#include "config/placeholder_page.h"
#include "config/stored_brotli.h"

namespace vibrel {
namespace {

using testing::stored_brotli;

// The order is the path itself, then with ".html", then with "/index.html", then the root page.
// For "page", "/page" is absent and "/page.html" matches, so "/page/index.html" is never reached.
// Since ".." is not applied, "a\..\page" does not find "/page.html" and ends at the root.
TEST(ResolveAsset, TriesTheFourKeysInOrder) {
  const AssetTable table({
      {"/index.html", stored_brotli("root")},
      {"/both", stored_brotli("exact")},
      {"/both.html", stored_brotli("with .html")},
      {"/page.html", stored_brotli("page")},
      {"/dir/index.html", stored_brotli("dir")},
      {"/page/index.html", stored_brotli("shadowed")},
  });
  const struct Case {
    std::string_view path;
    std::string_view key;
    std::string_view bytes;
  } cases[] = {
      {"both", "/both", "exact"},
      {"page", "/page.html", "page"},
      {"dir", "/dir/index.html", "dir"},
      {"dir/", "/dir/index.html", "dir"},
      {"index.html", "/index.html", "root"},
      {"index", "/index.html", "root"},
      {"", "/index.html", "root"},
      {"a\\..\\page", "/index.html", "root"},
      {"../index.html", "/index.html", "root"},
      {"../page", "/index.html", "root"},
      {"nothing/here", "/index.html", "root"},
  };
  for (const Case& c : cases) {
    const auto found = resolve_asset(table, c.path);
    ASSERT_TRUE(found) << c.path;
    EXPECT_EQ(found->key, c.key) << c.path;
    EXPECT_EQ(found->bytes, c.bytes) << c.path;
  }
}

// The last resort is itself a lookup of "/index.html", so without that entry an unmatched path
// gives nothing.
TEST(ResolveAsset, NothingWithoutThePlaceholder) {
  const AssetTable table({{"/about.html", stored_brotli("about")}});
  EXPECT_EQ(resolve_asset(table, "about")->key, "/about.html");
  EXPECT_EQ(resolve_asset(table, "index.html"), std::nullopt);
  EXPECT_EQ(resolve_asset(AssetTable(), "index.html"), std::nullopt);
}

TEST(ResolveAsset, EmbeddedTableFallsBackToThePlaceholder) {
  const AssetTable table = embedded_asset_table();
  for (std::string_view path : {"index.html", "../index.html", "settings/profile", "..", "a/b/c"}) {
    const auto found = resolve_asset(table, path);
    ASSERT_TRUE(found) << path;
    EXPECT_EQ(found->key, "/index.html");
    EXPECT_EQ(found->bytes, testing::kPlaceholderPage);
  }
}

}  // namespace
}  // namespace vibrel
