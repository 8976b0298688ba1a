#include "platform/path_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vibrel::platform {

static void PrintTo(PathKind kind, std::ostream* out) {
  *out << (kind == PathKind::Folder ? "Folder" : "NotFolder");
}

namespace {

namespace fs = std::filesystem;

TEST(PathProbe, FoldersAndLinksThatLeadToThem) {
  fs::path root = fs::temp_directory_path() / ("vibrel-probe-" + std::to_string(::getpid()));
  fs::create_directories(root / "folder");
  std::ofstream(root / "file.txt") << "x";
  fs::create_directory_symlink(root / "folder", root / "link-to-folder");
  fs::create_symlink(root / "file.txt", root / "link-to-file");
  fs::create_directory_symlink(root / "gone", root / "dangling");

  struct Case {
    fs::path path;
    PathKind kind;
  } cases[] = {
      {root / "folder", PathKind::Folder},
      {root / "link-to-folder", PathKind::Folder},
      {root / "file.txt", PathKind::NotFolder},
      {root / "link-to-file", PathKind::NotFolder},
      {root / "dangling", PathKind::NotFolder},
      {root / "missing", PathKind::NotFolder},
      {"https://myvibrel.com/", PathKind::NotFolder},
      {"", PathKind::NotFolder},
  };
  for (const auto& c : cases) EXPECT_EQ(probe_local_path(c.path.string()), c.kind) << c.path;
  fs::remove_all(root);
}

TEST(PathProbe, FullPathIsAbsoluteAndNormal) {
  EXPECT_EQ(full_local_path("/a/./b/../c").value(), "/a/c");
  auto relative = full_local_path("x/y");
  ASSERT_TRUE(relative.has_value());
  EXPECT_EQ(*relative, (fs::current_path() / "x/y").string());
}

}  // namespace
}  // namespace vibrel::platform
