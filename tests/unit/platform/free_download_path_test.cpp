#include "platform/free_download_path.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vibrel::platform {
namespace {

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
    auto exists = [&](const std::string& path) { return c.taken.contains(path); };
    EXPECT_EQ(free_download_path(c.proposed, exists), c.expected) << c.proposed;
  }
}

}  // namespace
}  // namespace vibrel::platform
