/*
 * Checks how shell_open turns a target into either a folder view or a shell request, using a
 * scripted platform that records what it was asked to do. The table test seeds a fresh platform
 * for each row, makes one call and compares both recordings. The other two tests cover what the
 * table does not: the exact platform calls made for a named program, and which error comes back
 * when both routes fail.
 */
#include "navigation/shell_open.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

using platform::PathKind;
using platform::ScriptedPlatform;
using platform::ShellError;
using platform::ShellRequest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Selection = std::pair<std::string, std::vector<std::string>>;

const ShellError kNoHandler{1155, "No application is associated with the specified file"};
const ShellError kNoItemList{2, "Failed to convert path to ITEMIDLIST"};

// Rows fill these fields by position, so a field added or moved in the middle shifts the values of
// the rows below.
struct Case {
  const char* name;
  std::string target;
  std::optional<std::string> program;
  // Keyed by the text passed to shell_open, before it is made absolute: the relative row lists
  // "Documents" here yet expects "/cwd/Documents" to be shown.
  std::vector<std::string> folders;  // paths the system reports as folders
  bool folder_view_fails = false;
  std::vector<Selection> selections;
  std::vector<ShellRequest> requests;
};

TEST(ShellOpen, BuildsTheRequestForEachKindOfTarget) {
  const Case cases[] = {
      {"a URL goes to its default handler, shown normally",
       "https://example.com/",
       std::nullopt,
       {},
       false,
       {},
       {ShellRequest{std::nullopt, "https://example.com/", std::nullopt, 1, std::nullopt}}},
      {"a named program gets the target as its parameters, unquoted",
       "/home/me/My Documents/a b.pdf",
       "Document Viewer",
       {"/home/me/My Documents/a b.pdf"},
       false,
       {},
       {ShellRequest{std::nullopt, "Document Viewer", "/home/me/My Documents/a b.pdf", 1,
                     std::nullopt}}},
      {"a folder is shown directly, itself as folder and selected item",
       "/home/me/Documents",
       std::nullopt,
       {"/home/me/Documents"},
       false,
       {{"/home/me/Documents", {"/home/me/Documents"}}},
       {}},
      {"a relative folder is made absolute first",
       "Documents",
       std::nullopt,
       {"Documents"},
       false,
       {{"/cwd/Documents", {"/cwd/Documents"}}},
       {}},
      {"an extended-length folder loses the prefix without being resolved",
       "\\\\?\\C:\\Users\\me",
       std::nullopt,
       {"\\\\?\\C:\\Users\\me"},
       false,
       {{"C:\\Users\\me", {"C:\\Users\\me"}}},
       {}},
      {"an extended-length folder with no ordinary form keeps it",
       "\\\\?\\C:\\Users\\me\\..",
       std::nullopt,
       {"\\\\?\\C:\\Users\\me\\.."},
       false,
       {{"\\\\?\\C:\\Users\\me\\..", {"\\\\?\\C:\\Users\\me\\.."}}},
       {}},
      {"a folder the file manager cannot show goes to explore, by its original text",
       "Documents",
       std::nullopt,
       {"Documents"},
       true,
       {},
       {ShellRequest{"explore", "Documents", std::nullopt, 1, "folder"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPlatform platform;
    for (const auto& folder : c.folders) platform.script.paths[folder] = PathKind::Folder;
    // A failed view leaves no selection behind, so that row expects an empty list plus one
    // "explore" request, and the call still succeeds.
    if (c.folder_view_fails) platform.script.fail_open_folder = kNoItemList;
    EXPECT_TRUE(shell_open(platform, c.target, c.program));
    EXPECT_EQ(platform.folder_selections, c.selections);
    EXPECT_EQ(platform.shell_requests, c.requests);
  }
}

TEST(ShellOpen, NamedProgramSkipsTheFolderProbe) {
  ScriptedPlatform platform;
  ASSERT_TRUE(shell_open(platform, "/tmp", "files"));
  // The match covers the whole call list, so one more recorded call before or after the execute
  // would fail it.
  EXPECT_THAT(platform.calls, ElementsAre("shell_execute files"));
}

TEST(ShellOpen, ReportsTheShellsErrorButNeverTheFailedFolderAttempt) {
  ScriptedPlatform platform;
  platform.script.fail_shell_execute = kNoHandler;
  EXPECT_EQ(shell_open(platform, "unknown-scheme:x", std::nullopt), std::unexpected(kNoHandler));

  // The shell failure set above still applies: the folder view fails with 2, the fallback to the
  // shell then fails with 1155, and only the latter is returned.
  platform.script.paths["/srv/share"] = PathKind::Folder;
  platform.script.fail_open_folder = kNoItemList;
  EXPECT_EQ(shell_open(platform, "/srv/share", std::nullopt), std::unexpected(kNoHandler));
  EXPECT_THAT(platform.folder_selections, IsEmpty());
}

}  // namespace
}  // namespace vibrel
