/*
 * Pins how asset_key spells a path as a table key: backslashes become slashes, empty and "."
 * components vanish, and one slash leads the rest, so "./a/./b/." gives "/a/b" and an empty path
 * gives "/".
 */
#include "config/asset_key.h"

#include <gtest/gtest.h>

namespace vibrel {
namespace {

TEST(AssetKey, JoinsComponentsUnderOneSlash) {
  const struct Case {
    std::string_view path;
    std::string_view key;
  } cases[] = {
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"a/b.html", "/a/b.html"},
      {"a\\b.html", "/a/b.html"},
      {"a//b/", "/a/b"},
      {"./a/./b/.", "/a/b"},
      {"", "/"},
      {"/", "/"},
      {".", "/"},
      // ".." is kept as a name, never applied.
      {"..", "/.."},
      {"../index.html", "/../index.html"},
      {"a/../b", "/a/../b"},
      {"...", "/..."},
      {".hidden", "/.hidden"},
  };
  // The path is printed because the cases share one expectation.
  for (const Case& c : cases) EXPECT_EQ(asset_key(c.path), c.key) << c.path;
}

}  // namespace
}  // namespace vibrel
