/*
 * Follows a grant from capability to verdict. Capabilities are resolved against the facility
 * manifests into tables of allowed and denied commands plus a global scope per facility, and
 * judge_command then looks up a command address in those tables for a window, a web view and a
 * page origin. The last test goes one step further, joining the scopes of the matched entries with
 * the facility's global scope. Most tests start from the resolve helper; those that expect
 * resolution to fail call resolve_capabilities themselves.
 */
#include "access/judge_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "access/access_control.h"
#include "access/capability.h"
#include "access/command_address.h"
#include "access/facility_manifests.h"

namespace vibrel {
namespace {

using nlohmann::json;

// A local origin carries an empty URL, since URL patterns are matched against remote pages.
const PageOrigin kLocal{ExecutionContext::Local, ""};
const PageOrigin kDashboard{ExecutionContext::Remote, "https://myvibrel.com/dashboard"};
const PageOrigin kElsewhere{ExecutionContext::Remote, "https://evil.com/"};

// Resolves capabilities that are expected to be valid. On an error the test is marked failed but
// goes on with empty tables, so later checks in it may fail as a consequence; look at the first
// failure.
GrantTables resolve(std::vector<Capability> capabilities,
                    const PermissionManifests& manifests = facility_manifests()) {
  auto tables = resolve_capabilities(capabilities, manifests);
  EXPECT_TRUE(tables.has_value()) << tables.error().description;
  return tables.value_or(GrantTables{});
}

TEST(PermissionCheck, AppliesToFacilityAddressesAndRemotePagesButNotTheChannelFetch) {
  struct Case {
    std::string_view address;
    // A reference, so each row has to name an origin that outlives the table, such as the
    // constants above, and not a temporary.
    const PageOrigin& origin;
    bool app_manifest;
    bool applies;
  };
  const Case cases[] = {
      {"plugin:launcher|open_link", kLocal, false, true},
      {"plugin:launcher|open_link", kDashboard, false, true},
      {"version", kLocal, false, false},
      {"version", kLocal, true, true},
      {"version", kDashboard, false, true},
      {kChannelFetchAddress, kLocal, false, false},
      {kChannelFetchAddress, kDashboard, true, false},
  };
  for (const auto& c : cases) {
    // A facility address is checked from either origin. A plain command such as "version" is
    // checked on a local page if the application has a manifest, and on a remote page regardless.
    // The channel fetch stays exempt even for a remote page with a manifest present.
    EXPECT_EQ(permission_check_applies(c.address, c.origin, c.app_manifest), c.applies)
        << c.address;
  }
}

TEST(JudgeCommand, EmptyTablesGrantNothing) {
  const GrantTables empty;
  for (auto address :
       {"plugin:launcher|open_link", "plugin:window|title", "plugin:window|set_title", "version"}) {
    EXPECT_FALSE(judge_command(empty, address, "main", "main", kLocal)) << address;
    EXPECT_FALSE(judge_command(empty, address, "main", "main", kDashboard)) << address;
  }
  EXPECT_EQ(resolve({}), empty);
}

TEST(JudgeCommand, AllowedEntriesMustMatchOriginAndWindowOrWebView) {
  // The fields of a capability go by position: window patterns, web view patterns, whether local
  // pages are covered, remote URL patterns, permissions. The first one thus covers windows "ma*"
  // on local pages, the second web views "side-?" on the dashboard site but not on local pages.
  const auto tables = resolve({
      {{"ma*"}, {}, true, {}, {"core:window:allow-set-title"}},
      {{}, {"side-?"}, false, {"https://myvibrel.com/*"}, {"core:window:allow-title"}},
  });
  struct Case {
    std::string_view address;
    std::string_view window;
    std::string_view web_view;
    const PageOrigin& origin;
    std::size_t entries;  // 0: no permission
  };
  const Case cases[] = {
      {"plugin:window|set_title", "main", "x", kLocal, 1},
      {"plugin:window|set_title", "mainly", "x", kLocal, 1},
      {"plugin:window|set_title", "other", "main", kLocal, 0},
      {"plugin:window|set_title", "main", "x", kDashboard, 0},
      {"plugin:window|title", "any", "side-1", kDashboard, 1},
      {"plugin:window|title", "any", "side-12", kDashboard, 0},
      {"plugin:window|title", "any", "side-1", kElsewhere, 0},
      {"plugin:window|title", "any", "side-1", kLocal, 0},
      {"plugin:window|close", "main", "main", kLocal, 0},
      // Facility commands are granted under their page address, not the manifest key.
      {"plugin:core:window|set_title", "main", "x", kLocal, 0},
  };
  for (const auto& c : cases) {
    // A match on either the window or the web view is enough, but the origin has to match as well.
    // For `title`, window "any" matches nothing, yet web view "side-1" on the dashboard gives one
    // entry; "side-12" gives none because `?` takes a single character.
    const auto permission = judge_command(tables, c.address, c.window, c.web_view, c.origin);
    EXPECT_EQ(permission ? permission->size() : 0u, c.entries)
        << c.address << " " << c.window << " " << c.web_view << " " << c.origin.url;
  }
}

TEST(JudgeCommand, DeniedEntryForTheOriginWins) {
  const auto tables = resolve({
      {{"*"}, {}, true, {"https://myvibrel.com/*"}, {"launcher:default"}},
      // Denies hold for their origin whatever window they name.
      {{"elsewhere"}, {}, false, {"https://myvibrel.com/dash*"}, {"launcher:deny-open-link"}},
  });
  EXPECT_TRUE(judge_command(tables, "plugin:launcher|open_link", "main", "main", kLocal));
  EXPECT_FALSE(judge_command(tables, "plugin:launcher|open_link", "main", "main", kDashboard));
  const PageOrigin settings{ExecutionContext::Remote, "https://myvibrel.com/settings"};
  EXPECT_TRUE(judge_command(tables, "plugin:launcher|open_link", "main", "main", settings));
  EXPECT_TRUE(judge_command(tables, "plugin:launcher|show_in_folder", "main", "main", kDashboard));
}

TEST(CapabilityResolution, ExpandsSetsRecursivelyIntoOneEntryPerContext) {
  // One capability with local pages and two remote patterns gives every command it allows three
  // entries, which differ in context and URL pattern but share the window and web view lists.
  const auto tables = resolve({{{"main"},
                                {"main"},
                                true,
                                {"https://a/*", "https://b/*"},
                                {"core:default", "launcher:default"}}});
  // 97 commands sit in the core default sets, two in the launcher's.
  EXPECT_EQ(tables.allowed.size(), 99u);
  EXPECT_TRUE(tables.denied.empty());
  EXPECT_TRUE(tables.allowed.contains("plugin:window|title"));
  EXPECT_FALSE(tables.allowed.contains("plugin:window|set_title"));
  EXPECT_TRUE(tables.allowed.contains("plugin:app|version"));
  EXPECT_TRUE(tables.allowed.contains("plugin:launcher|open_link"));
  EXPECT_FALSE(tables.allowed.contains("plugin:launcher|open_file"));

  // Compared as a vector, so the order counts too: the local entry first, then the remote patterns
  // as the capability lists them.
  const std::vector<GrantEntry> expected = {
      {ExecutionContext::Local, "", {"main"}, {"main"}, {}},
      {ExecutionContext::Remote, "https://a/*", {"main"}, {"main"}, {}},
      {ExecutionContext::Remote, "https://b/*", {"main"}, {"main"}, {}},
  };
  EXPECT_EQ(tables.allowed.at("plugin:resources|close"), expected);
  EXPECT_EQ(tables.global_scopes.at("launcher").allow.size(), 4u);
}

TEST(CapabilityResolution, RejectsUnknownIdentifiersAndSelfNamingSets) {
  PermissionManifests looping = facility_manifests();
  // Closes a loop: core:default takes in the default set of core:event, which now names
  // core:default again. Expansion has to notice this and return an error, or it would recurse
  // without end.
  looping["core:event"].default_set.permissions.push_back("core:default");
  // In turn: an unknown permission of a known facility, an unknown facility, a reference without a
  // facility, an empty facility and an empty permission name.
  for (auto reference :
       {"core:window:allow-nothing", "nowhere:default", "allow-title", ":x", "x:"}) {
    EXPECT_FALSE(resolve_capabilities(std::vector<Capability>{{{"*"}, {}, true, {}, {reference}}},
                                      facility_manifests()))
        << reference;
  }
  EXPECT_FALSE(resolve_capabilities(
      std::vector<Capability>{{{"*"}, {}, true, {}, {"core:default"}}}, looping));
}

TEST(CommandScope, JoinsTheEntriesCommandScopesAndTheFacilitysGlobalScope) {
  PermissionManifests manifests = facility_manifests();
  // A permission added for this test, with a command and a scope of its own: it allows open_link
  // and ties one allowed and one denied URL to it.
  manifests["launcher"].permissions["allow-docs"] = {
      "allow-docs",
      {"open_link"},
      {},
      {std::vector<json>{{{"url", "https://docs/*"}}},
       std::vector<json>{{{"url", "https://docs/private/*"}}}}};
  const auto tables =
      resolve({{{"main"}, {}, true, {}, {"launcher:allow-docs", "launcher:allow-default-links"}}},
              manifests);
  const AccessControl access(tables);
  const auto permission = access.judge_command("plugin:launcher|open_link", "main", "", kLocal);
  ASSERT_TRUE(permission);
  // Two permissions were granted but open_link has one entry, from allow-docs. The other
  // permission, allow-default-links, adds its URLs to the launcher's global scope instead. This
  // has to be an ASSERT because front() on an empty list is undefined.
  ASSERT_EQ(permission->size(), 1u);
  EXPECT_TRUE(permission->front().scope);
  const auto scope = access.command_scope("launcher", *permission);
  // The order is part of the check: the entry's own scope comes first, then the four global links.
  EXPECT_EQ(json(scope.allow),
            json::parse(R"([{"url":"https://docs/*"},{"url":"mailto:*"},{"url":"tel:*"},
                            {"url":"http://*"},{"url":"https://*"}])"));
  EXPECT_EQ(json(scope.deny), json::parse(R"([{"url":"https://docs/private/*"}])"));
  // Another facility's call sees the entries' command scopes but not the launcher's global one.
  EXPECT_EQ(json(access.command_scope("window", *permission).allow),
            json::parse(R"([{"url":"https://docs/*"}])"));
}

}  // namespace
}  // namespace vibrel
