/*
 * Checks two path helpers: probe_local_path() tells whether a path leads to a folder, links
 * followed, and full_local_path() makes a path absolute and normal. Both take UTF-8 text, so the
 * tests convert with path_to_utf8(). The first test works on real files in the temporary folder,
 * the second on names alone.
 */
#include "platform/path_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/utf8_path.h"

namespace vibrel::platform {

// GoogleTest finds this through the namespace of its argument, which does not reach into the
// unnamed namespace below.
static void PrintTo(PathKind kind, std::ostream* out) {
  *out << (kind == PathKind::Folder ? "Folder" : "NotFolder");
}

namespace {

namespace fs = std::filesystem;

TEST(PathProbe, FoldersAndLinksThatLeadToThem) {
  fs::path root = fs::temp_directory_path() / ("vibrel-probe-" + std::to_string(::getpid()));
  fs::create_directories(root / "folder");
  std::ofstream(root / "file.txt") << "x";
  std::error_code no_links;
  fs::create_directory_symlink(root / "folder", root / "link-to-folder", no_links);
  // Each call sets no_links anew, so a later success would hide an earlier failure if the next
  // link were tried regardless.
  if (!no_links) fs::create_symlink(root / "file.txt", root / "link-to-file", no_links);
  if (!no_links) fs::create_directory_symlink(root / "gone", root / "dangling", no_links);

  struct Case {
    fs::path path;
    PathKind kind;
  } cases[] = {
      {root / "folder", PathKind::Folder},
      {root / "link-to-folder", no_links ? PathKind::NotFolder : PathKind::Folder},
      {root / "file.txt", PathKind::NotFolder},
      {root / "link-to-file", PathKind::NotFolder},
      {root / "dangling", PathKind::NotFolder},
      {root / "missing", PathKind::NotFolder},
      {"https://myvibrel.com/", PathKind::NotFolder},
      {"", PathKind::NotFolder},
  };
  for (const auto& c : cases) EXPECT_EQ(probe_local_path(path_to_utf8(c.path)), c.kind) << c.path;
  fs::remove_all(root);
  // Skips only at the end, once the cases that need no link are checked and the folder is removed.
  if (no_links) GTEST_SKIP() << "no link could be made here to probe: " << no_links.message();
}

TEST(PathProbe, FullPathIsAbsoluteAndNormal) {
  const fs::path root = fs::temp_directory_path();
  const std::string root_text = path_to_utf8(root);
  struct Case {
    std::string path;
    fs::path full;
  } cases[] = {
      {root_text + "/a/./b/../c", root / "a" / "c"},
      {"x/y", fs::current_path() / "x" / "y"},
      // Characters outside any ANSI code page survive the round trip.
      {root_text + "/\xce\xa9\xe6\x97\xa5/\xf0\x9f\x93\x81",
       root / path_from_utf8("\xce\xa9\xe6\x97\xa5") / path_from_utf8("\xf0\x9f\x93\x81")},
  };
  // The test creates none of these paths, so full_local_path() must manage without them.
  for (const auto& c : cases) {
    auto full = full_local_path(c.path);
    ASSERT_TRUE(full.has_value()) << c.path;
    EXPECT_EQ(*full, path_to_utf8(c.full.lexically_normal())) << c.path;
  }
}

}  // namespace
}  // namespace vibrel::platform
