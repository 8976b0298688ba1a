#include "platform/free_download_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf8_path.h"

namespace vibrel::platform {
namespace {

// The path found, or "error: " and why there is none.
std::string show(const std::expected<std::string, Error>& path) {
  return path ? *path : "error: " + path.error().description;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A file system as the probe sees it: the names in `taken` are there, the
// names in `unusable` fail with some error other than "no such file", and so
// does every name longer than the file system takes.
struct Disk {
  explicit Disk(std::set<std::string> taken_names = {}, std::set<std::string> unusable_names = {})
      : taken(std::move(taken_names)), unusable(std::move(unusable_names)) {}

  std::set<std::string> taken;
  std::set<std::string> unusable;
  std::vector<std::string> probed;

  NameState probe(const std::string& path) {
    probed.push_back(path);
    auto name = path.substr(path.rfind('/') + 1);
    if (name.size() > kMaxNameBytes || unusable.contains(path)) return NameState::Unusable;
    return taken.contains(path) ? NameState::Taken : NameState::Free;
  }
};

struct Case {
  std::string proposed;
  std::set<std::string> taken;
  std::string expected;
};

TEST(FreeDownloadPath, NeverPicksAnExistingFile) {
  const Case cases[] = {
      {"/d/report.pdf", {}, "/d/report.pdf"},
      {"/d/report.pdf", {"/d/report.pdf"}, "/d/report (1).pdf"},
      {"/d/report.pdf",
       {"/d/report.pdf", "/d/report (1).pdf", "/d/report (2).pdf"},
       "/d/report (3).pdf"},
      // A gap is filled: the first free number wins.
      {"/d/report.pdf", {"/d/report.pdf", "/d/report (2).pdf"}, "/d/report (1).pdf"},
      {"/d/README", {"/d/README"}, "/d/README (1)"},
      {"/d/.bashrc", {"/d/.bashrc"}, "/d/.bashrc (1)"},
      {"/d/.config.json", {"/d/.config.json"}, "/d/.config (1).json"},
      {"/d/report.v2.pdf", {"/d/report.v2.pdf"}, "/d/report.v2 (1).pdf"},
      {"/d/a.tar.gz", {"/d/a.tar.gz"}, "/d/a (1).tar.gz"},
      {"/d/a.TAR.XZ", {"/d/a.TAR.XZ"}, "/d/a (1).TAR.XZ"},
      {"/d/a.min.gz", {"/d/a.min.gz"}, "/d/a.min (1).gz"},
      {"/d/notes.", {"/d/notes."}, "/d/notes. (1)"},
      // Dots in folder names are not extensions.
      {"/my.dir/README", {"/my.dir/README"}, "/my.dir/README (1)"},
      {"/d/data (1).csv", {"/d/data (1).csv"}, "/d/data (1) (1).csv"},
      {"file.txt", {"file.txt"}, "file (1).txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.proposed << " with " << c.taken.size() << " taken");
    Disk disk(c.taken);
    auto path = free_download_path(c.proposed, [&](const std::string& p) { return disk.probe(p); });
    EXPECT_EQ(show(path), c.expected);
  }
}

// Names the file system would refuse are cut to what it takes, on a character
// boundary, and keep their extension.
TEST(FreeDownloadPath, LongNamesAreCutToWhatTheFileSystemTakes) {
  const std::string ascii = repeat("a", 300);
  const std::string three_byte = repeat("€", 200);  // 600 bytes
  const std::string exact = repeat("b", 251) + ".txt";
  const std::string four_byte = repeat("😀", 80) + ".txt";  // 324 bytes
  const std::string long_extension = "x." + repeat("e", 300);
  const Case cases[] = {
      {"/d/" + ascii + ".txt", {}, "/d/" + repeat("a", 251) + ".txt"},
      {"/d/" + ascii + ".txt",
       {"/d/" + repeat("a", 251) + ".txt"},
       "/d/" + repeat("a", 247) + " (1).txt"},
      // 251 bytes hold 83 whole characters (249 bytes); the 84th is not split.
      {"/d/" + three_byte + ".txt", {}, "/d/" + repeat("€", 83) + ".txt"},
      {"/d/" + three_byte + ".txt",
       {"/d/" + repeat("€", 83) + ".txt"},
       "/d/" + repeat("€", 82) + " (1).txt"},
      {"/d/" + four_byte, {}, "/d/" + repeat("😀", 62) + ".txt"},
      {"/d/" + three_byte, {}, "/d/" + repeat("€", 85)},
      {"/d/" + repeat("c", 245) + ".tar.gz", {}, "/d/" + repeat("c", 245) + ".tar.gz"},
      {"/d/" + repeat("c", 300) + ".tar.gz", {}, "/d/" + repeat("c", 248) + ".tar.gz"},
      // Exactly as long as the file system takes: kept whole until taken.
      {"/d/" + exact, {}, "/d/" + exact},
      {"/d/" + exact, {"/d/" + exact}, "/d/" + repeat("b", 247) + " (1).txt"},
      {"/d/" + exact,
       {"/d/" + exact, "/d/" + repeat("b", 247) + " (1).txt"},
       "/d/" + repeat("b", 247) + " (2).txt"},
      // A number of more digits takes more of the name.
      {"/d/" + repeat("b", 254),
       {"/d/" + repeat("b", 254), "/d/" + repeat("b", 251) + " (1)"},
       "/d/" + repeat("b", 251) + " (2)"},
      // An "extension" that would crowd out the name is cut with it.
      {"/d/" + long_extension, {}, "/d/" + long_extension.substr(0, 255)},
      {"/d/" + long_extension,
       {"/d/" + long_extension.substr(0, 255)},
       "/d/" + long_extension.substr(0, 251) + " (1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.proposed.size() << "-byte " << c.proposed << " with "
                                      << c.taken.size() << " taken");
    Disk disk(c.taken);
    auto path = free_download_path(c.proposed, [&](const std::string& p) { return disk.probe(p); });
    EXPECT_EQ(show(path), c.expected);
    EXPECT_LE(show(path).size() - 3, kMaxNameBytes);
  }
}

TEST(FreeDownloadPath, TheLimitIsTheFileSystemsOwn) {
  Disk disk;
  auto path = free_download_path(
      "/d/" + repeat("a", 200) + ".pdf", [&](const std::string& p) { return disk.probe(p); }, 143);
  EXPECT_EQ(show(path), "/d/" + repeat("a", 139) + ".pdf");
}

// Any answer but "taken" ends the search at once: the fallback name is
// searched instead, and when that fails too there is no name at all.
TEST(FreeDownloadPath, AnUnusableNameGivesWayToTheFallback) {
  struct Unusable {
    std::string proposed;
    std::set<std::string> taken;
    std::set<std::string> unusable;
    std::string expected;
    std::size_t probes;
  };
  const Unusable cases[] = {
      {"/d/report.pdf", {}, {"/d/report.pdf"}, "/d/download", 2},
      {"/d/report.pdf", {"/d/report.pdf"}, {"/d/report (1).pdf"}, "/d/download", 3},
      {"/d/report.pdf",
       {"/d/download", "/d/download (1)"},
       {"/d/report.pdf"},
       "/d/download (2)",
       4},
      {"/d/report.pdf",
       {},
       {"/d/report.pdf", "/d/download"},
       "error: no free name for the download in /d/",
       2},
      {"/d/download", {}, {"/d/download"}, "error: no free name for the download in /d/", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.proposed << " with " << c.taken.size() << " taken, "
                                      << c.unusable.size() << " unusable");
    Disk disk(c.taken, c.unusable);
    auto path = free_download_path(c.proposed, [&](const std::string& p) { return disk.probe(p); });
    EXPECT_EQ(show(path), c.expected);
    EXPECT_EQ(disk.probed.size(), c.probes);
  }
}

TEST(FreeDownloadPath, EverySearchIsBounded) {
  // Every name is taken, as on a file system that answers "exists" to all.
  int probes = 0;
  auto path = free_download_path("/d/report.pdf", [&](const std::string&) {
    ++probes;
    return NameState::Taken;
  });
  EXPECT_EQ(show(path), "error: no free name for the download in /d/");
  EXPECT_EQ(probes, 2 * static_cast<int>(kMaxNameTries));
}

TEST(DownloadFileName, OnlyTheLastComponentOfTheSuggestion) {
  const struct {
    std::string_view suggested;
    std::string_view name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"dir/report.pdf", "report.pdf"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"a\\b.txt", "a\\b.txt"},  // a backslash is part of a name here
      {"...", "..."},
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {"dir/", "download"},
      {"dir/..", "download"},
  };
  for (const auto& c : cases) EXPECT_EQ(download_file_name(c.suggested), c.name) << c.suggested;
}

TEST(ProbeDownloadPath, OnlyNoSuchFileIsFree) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("vibrel-probe-" + std::to_string(::getpid()));
  fs::create_directories(folder / "folder");
  std::ofstream(folder / "file") << "x";
  std::error_code no_links;
  fs::create_symlink(folder / "nowhere", folder / "dangling", no_links);
  const struct {
    std::string name;
    NameState state;
  } cases[] = {
      {"free", NameState::Free},
      {"file", NameState::Taken},
      {"folder", NameState::Taken},
      {"dangling", no_links ? NameState::Free : NameState::Taken},
      {std::string(kMaxNameBytes + 1, 'a'), NameState::Unusable},
      {"file/below", NameState::Unusable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(probe_download_path(path_to_utf8(folder / c.name)), c.state) << c.name;
  }
  fs::remove_all(folder);
  if (no_links) GTEST_SKIP() << "no link could be made here to probe: " << no_links.message();
}

}  // namespace
}  // namespace vibrel::platform
