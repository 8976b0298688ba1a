/*
 * Checks how the launcher answers calls to open links and files and to show items in their folder.
 * A call carries JSON arguments and a scope of allow and deny entries; it ends in a request to the
 * scripted platform or in an error text. The tests compare both the answer and what the platform
 * recorded, so a refusal that still reached the shell would fail. The folder tests work on real
 * files, because that command checks that its paths exist.
 */
#include "navigation/launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "access/facility_manifests.h"
#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

using nlohmann::json;
using platform::ScriptedPlatform;
using platform::ShellRequest;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Answer = std::expected<json, std::string>;
using Selection = std::pair<std::string, std::vector<std::string>>;

// Runs one call to its answer, the way the bridge would.
struct Harness {
  // Declared before the launcher, which is built from it.
  ScriptedPlatform platform;
  Launcher launcher{platform};

  Answer call(const std::string& command, json arguments, CommandScope scope = {}) {
    // The callback writes to this local by reference, so the answer has to arrive before call()
    // returns.
    std::optional<Answer> answer;
    CommandCall call{command, std::move(arguments), {}, std::move(scope)};
    EXPECT_TRUE(launcher.handle(std::move(call), [&](Answer a) {
      EXPECT_FALSE(answer) << "answered twice";
      answer = std::move(a);
    }));
    // Runs the work the platform still holds, so an answer that is not given at once arrives
    // before the check below.
    platform.drain();
    EXPECT_TRUE(answer) << "never answered";
    // A missing answer becomes an error text no test expects, so the comparison fails instead of
    // reading an empty optional.
    return answer.value_or(std::unexpected(std::string("<no answer>")));
  }
};

// Takes the scope from the shipped manifest, so the tests below fail if its default link entries
// change. A renamed facility or permission makes at() throw, and an absent allow or deny list
// becomes an empty one.
CommandScope default_link_scope() {
  const auto manifests = facility_manifests();
  const auto& scope = manifests.at(std::string(kLauncherFacility))
                          .permissions.at(std::string(kDefaultLinksPermission))
                          .scope;
  return {scope.allow.value_or(std::vector<json>{}), scope.deny.value_or(std::vector<json>{})};
}

// Success carries JSON null, which is still a value and not an error.
const Answer kOpened = json();

// Without a program the target itself stands where open_with() puts the program.
ShellRequest default_open(std::string target) {
  return ShellRequest{std::nullopt, std::move(target), std::nullopt, 1, std::nullopt};
}

// The target is passed as it is, with no quotes added even when it holds spaces.
ShellRequest open_with(std::string program, std::string target) {
  return ShellRequest{std::nullopt, std::move(program), std::move(target), 1, std::nullopt};
}

struct LinkCase {
  json arguments;
  Answer answer;
  std::vector<ShellRequest> requests;
};

TEST(Launcher, DefaultLinkScopeLetsOnlyWebMailAndPhoneLinksOut) {
  // Both inAppBrowser and null count as naming no program, so the default entries still apply.
  // Matching is case-sensitive: the upper-case HTTPS link is refused. A missing or mistyped
  // argument is reported before the scope is consulted.
  const LinkCase cases[] = {
      {{{"url", "https://example.com/a b"}}, kOpened, {default_open("https://example.com/a b")}},
      {{{"url", "http://example.com/"}}, kOpened, {default_open("http://example.com/")}},
      {{{"url", "mailto:a@example.com"}}, kOpened, {default_open("mailto:a@example.com")}},
      {{{"url", "tel:+351210000000"}}, kOpened, {default_open("tel:+351210000000")}},
      {{{"url", "https://example.com/"}, {"with", "inAppBrowser"}},
       kOpened,
       {default_open("https://example.com/")}},
      {{{"url", "https://example.com/"}, {"with", nullptr}},
       kOpened,
       {default_open("https://example.com/")}},
      {{{"url", "file:///etc/passwd"}},
       std::unexpected("Not allowed to open url file:///etc/passwd"),
       {}},
      {{{"url", "ftp://example.com/f"}},
       std::unexpected("Not allowed to open url ftp://example.com/f"),
       {}},
      {{{"url", "HTTPS://EXAMPLE.COM/"}},
       std::unexpected("Not allowed to open url HTTPS://EXAMPLE.COM/"),
       {}},
      // The default entries hold only when no program is named.
      {{{"url", "https://example.com/"}, {"with", "firefox"}},
       std::unexpected("Not allowed to open url https://example.com/ with firefox"),
       {}},
      {{{"with", "firefox"}}, std::unexpected("invalid argument `url`: expected a string"), {}},
      {{{"url", 42}}, std::unexpected("invalid argument `url`: expected a string"), {}},
      {{{"url", "https://example.com/"}, {"with", true}},
       std::unexpected("invalid argument `with`: expected a string"),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    // A new harness for each case, so requests from an earlier one are not counted.
    Harness h;
    EXPECT_EQ(h.call("open_link", c.arguments, default_link_scope()), c.answer);
    EXPECT_EQ(h.platform.shell_requests, c.requests);
  }
}

struct ScopeCase {
  const char* url;
  std::optional<std::string> with;
  bool allowed;
};

TEST(Launcher, DenyEntriesWinAndApplicationConditionsSelectThePrograms) {
  const CommandScope scope{
      // allow
      {json{{"url", "https://*"}, {"app", true}}, json{{"url", "mailto:*"}, {"app", "thunderbird"}},
       json{{"url", "tel:*"}, {"app", false}}, json{{"url", "http://*"}}, json("not an entry"),
       json{{"app", true}}},
      // deny
      {json{{"url", "https://evil.com/*"}, {"app", true}},
       json{{"url", "https://*"}, {"app", "chrome"}}},
  };
  const ScopeCase cases[] = {
      {"https://example.com/", std::nullopt, true},
      {"https://example.com/", "firefox", true},
      {"https://example.com/", "chrome", false},
      {"https://evil.com/x", std::nullopt, false},
      {"https://evil.com/x", "firefox", false},
      {"mailto:a@b", "thunderbird", true},
      {"mailto:a@b", "Thunderbird", false},
      {"mailto:a@b", std::nullopt, false},
      {"tel:1", std::nullopt, false},
      {"tel:1", "phone", false},
      {"http://example.com/", std::nullopt, true},
      {"http://example.com/", "firefox", false},
      {"ftp://example.com/", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " with " + c.with.value_or("<none>"));
    Harness h;
    json arguments{{"url", c.url}};
    // Left out entirely when no program is meant.
    if (c.with) arguments["with"] = *c.with;
    const auto answer = h.call("open_link", arguments, scope);
    EXPECT_EQ(answer.has_value(), c.allowed);
    if (c.allowed) {
      // Stops here on a wrong count, as the next check reads element 0.
      ASSERT_EQ(h.platform.shell_requests.size(), 1u);
      EXPECT_EQ(h.platform.shell_requests[0],
                c.with ? open_with(*c.with, c.url) : default_open(c.url));
    } else {
      EXPECT_THAT(h.platform.shell_requests, IsEmpty());
    }
  }
}

TEST(Launcher, OpenFileUsesItsPathScope) {
  // The star also matches slashes and spaces, so a file in a subfolder such as My Files is
  // covered.
  const CommandScope scope{{json{{"path", "/home/me/*"}, {"app", true}}}, {}};
  Harness h;
  EXPECT_EQ(h.call("open_file", {{"path", "/home/me/My Files/a b.pdf"}, {"with", "evince"}}, scope),
            kOpened);
  EXPECT_THAT(h.platform.shell_requests,
              ::testing::ElementsAre(open_with("evince", "/home/me/My Files/a b.pdf")));

  EXPECT_EQ(h.call("open_file", {{"path", "/etc/passwd"}}, scope),
            Answer(std::unexpected("Not allowed to open path /etc/passwd")));
  EXPECT_EQ(h.call("open_file", {{"path", "/etc/passwd"}, {"with", "vi"}}, scope),
            Answer(std::unexpected("Not allowed to open path /etc/passwd with vi")));
  // A url-only scope grants no path.
  EXPECT_FALSE(h.call("open_file", {{"path", "https://x/"}}, default_link_scope()));
  // The harness is shared by all the calls above, so one request means the three refusals never
  // reached the shell.
  EXPECT_EQ(h.platform.shell_requests.size(), 1u);
}

TEST(Launcher, ShellFailureBecomesTheRejection) {
  Harness h;
  // The default scope allows tel:1, so the call gets as far as the shell and fails there. The
  // caller receives the message without the code.
  h.platform.script.fail_shell_execute = platform::ShellError{1155, "No handler for tel"};
  EXPECT_EQ(h.call("open_link", {{"url", "tel:1"}}, default_link_scope()),
            Answer(std::unexpected("No handler for tel")));
}

TEST(Launcher, DeclinesCommandsItDoesNotHave) {
  ScriptedPlatform platform;
  Launcher launcher(platform);
  bool answered = false;
  // Returning false means the call was not taken, and the callback must then stay unused.
  EXPECT_FALSE(
      launcher.handle({"open_url", json::object(), {}, {}}, [&](Answer) { answered = true; }));
  EXPECT_FALSE(answered);
  EXPECT_EQ(launcher.name(), "launcher");
}

class ShowInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("vibrel-show-in-folder-" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sub");
    for (auto name : {"a.txt", "b.txt", "sub/c.txt"}) std::ofstream(root_ / name) << "x";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Joins as text, so the slash at the end of sub/ is kept.
  std::string at(const std::string& name) const { return (root_ / name).string(); }

  std::filesystem::path root_;
  Harness h_;
};

TEST_F(ShowInFolder, ShowsEachFolderOnceWithAllItsItems) {
  // Items are grouped by parent and keep the order and spelling of the call. The folder sub/ is
  // itself an item of the root, while sub/c.txt belongs to sub. The order of the folders is left
  // open.
  EXPECT_EQ(h_.call("show_in_folder",
                    {{"paths", {at("a.txt"), at("sub/c.txt"), at("b.txt"), at("sub/")}}}),
            kOpened);
  EXPECT_THAT(
      h_.platform.folder_selections,
      UnorderedElementsAre(Selection{root_.string(), {at("a.txt"), at("b.txt"), at("sub/")}},
                           Selection{at("sub"), {at("sub/c.txt")}}));
}

TEST_F(ShowInFolder, RefusesBeforeShowingAnything) {
  struct Case {
    std::vector<std::string> paths;
    std::string message;
  };
  // Where a good path is present it comes first, so a launcher that showed items as it went would
  // have shown a.txt before finding the bad one.
  const Case cases[] = {
      {{at("a.txt"), ""}, "cannot make an empty path absolute"},
      {{at("a.txt"), at("missing.txt")}, "path doesn't exist"},
      {{"a.txt"}, "path doesn't exist"},  // relative to the working folder
      {{at("a.txt"), "/"}, "Path doesn't have a parent: /"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(h_.call("show_in_folder", {{"paths", c.paths}}), Answer(std::unexpected(c.message)));
  }
  EXPECT_EQ(h_.call("show_in_folder", {{"paths", "a.txt"}}),
            Answer(std::unexpected("invalid argument `paths`: expected an array of strings")));
  // One check covers all the calls above, since they share h_.
  EXPECT_THAT(h_.platform.folder_selections, IsEmpty());
}

TEST_F(ShowInFolder, PassesOnTheFileManagersError) {
  // The path exists, so the call passes the launcher's own checks and the error comes from the
  // platform.
  h_.platform.script.fail_open_folder =
      platform::ShellError{2, "Failed to convert path '" + at("a.txt") + "' to ITEMIDLIST"};
  EXPECT_EQ(h_.call("show_in_folder", {{"paths", {at("a.txt")}}}),
            Answer(std::unexpected("Failed to convert path '" + at("a.txt") + "' to ITEMIDLIST")));
}

}  // namespace
}  // namespace vibrel
