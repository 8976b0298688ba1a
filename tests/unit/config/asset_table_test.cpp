/*
 * Exercises AssetTable twice over: as embedded in the program, against an independent copy of the
 * page, and as built by hand from stored_brotli streams. Lookups take the exact key and decode the
 * stored stream, and a stream that does not decode whole gives no value.
 */
#include "config/asset_table.h"

#include <gtest/gtest.h>

#include "config/placeholder_page.h"
#include "config/stored_brotli.h"

namespace vibrel {
namespace {

using testing::kPlaceholderPage;
using testing::stored_brotli;

TEST(EmbeddedAssetTable, HoldsOnlyThePlaceholderCompressed) {
  const AssetTable table = embedded_asset_table();
  EXPECT_EQ(table.size(), 1u);
  ASSERT_TRUE(table.contains("/index.html"));
  // Proves real compression: a merely stored stream would be 278 bytes, four more than the page's
  // 274.
  EXPECT_LT(table.compressed("/index.html")->size(), kPlaceholderPage.size());
}

TEST(EmbeddedAssetTable, EveryLookupGivesThePageByteForByte) {
  const AssetTable table = embedded_asset_table();
  // The second pass shows that a lookup leaves the entry intact for the next.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(table.find("/index.html"), kPlaceholderPage);
}

TEST(AssetTable, LooksUpByExactKeyOnly) {
  const AssetTable table({{"/a/b.html", stored_brotli("b")}});
  EXPECT_EQ(table.find("/a/b.html"), "b");
  for (std::string_view other :
       {"a/b.html", "/a/b.html/", "/A/B.HTML", "/a//b.html", "/a/b", "/a/./b.html", ""}) {
    EXPECT_EQ(table.find(other), std::nullopt) << other;
  }
}

TEST(AssetTable, DecodesStoredStreamsOfAnyLength) {
  // Larger than the decoder's own output buffer, so it comes out in pieces.
  const std::string large(65'536, 'x');
  const AssetTable table({{"/empty", stored_brotli("")}, {"/large", stored_brotli(large)}});
  EXPECT_EQ(table.find("/empty"), "");
  EXPECT_EQ(table.find("/large"), large);
}

// A damaged entry is treated as missing rather than served cut short.
TEST(AssetTable, DamagedEntryIsAbsent) {
  // The stream is nine bytes: three of header, "hello", and the closing byte that the first case
  // cuts off.
  const std::string good = stored_brotli("hello");
  const std::string real(*embedded_asset_table().compressed("/index.html"));
  const struct Case {
    const char* name;
    std::string stored;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 1)},
      {"truncated compressed", real.substr(0, real.size() / 2)},
      {"trailing bytes", good + "x"},
      {"not brotli", "hello"},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    const AssetTable table({{"/x", c.stored}});
    // The key stays listed; the damage shows when find decodes.
    EXPECT_TRUE(table.contains("/x")) << c.name;
    EXPECT_EQ(table.find("/x"), std::nullopt) << c.name;
  }
}

}  // namespace
}  // namespace vibrel
