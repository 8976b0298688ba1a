/*
 * Pins down what facility_manifests() returns: the totals, the naming and pairing of permissions,
 * the default sets, and the one permission that carries a scope instead of a command. Each test
 * asks for the manifests itself, and the tests share only hyphenated(), which turns a command name
 * into the form used in permission identifiers. The counts and lists are exact, so a command added
 * to or taken from a manifest has to be matched here.
 */
#include "access/facility_manifests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vibrel {
namespace {

using ::testing::ElementsAre;

// Turns "set_title" into "set-title". The text is taken by value so that it can be changed in
// place and returned.
std::string hyphenated(std::string text) {
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

TEST(FacilityManifests, CarryElevenFacilitiesAnd175CommandsIn351Permissions) {
  const auto manifests = facility_manifests();
  std::vector<std::string> names;
  for (const auto& [name, manifest] : manifests) names.push_back(name);
  // ElementsAre compares the order too, so the names must come out of the iteration sorted as
  // listed.
  EXPECT_THAT(
      names, ElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                         "core:resources", "core:tray", "core:webview", "core:window", "launcher"));

  std::size_t permissions = 0;
  std::size_t commands = 0;
  for (const auto& [name, manifest] : manifests) {
    permissions += manifest.permissions.size();
    // A set counts a command once per facility, however many permissions allow it. With an allow
    // and a deny permission for each, 175 commands make 350 permissions, and allow-default-links
    // is the 351st.
    std::set<std::string> facility_commands;
    for (const auto& [id, p] : manifest.permissions) {
      facility_commands.insert(p.commands_allowed.begin(), p.commands_allowed.end());
    }
    commands += facility_commands.size();
  }
  EXPECT_EQ(commands, 175u);
  EXPECT_EQ(permissions, 351u);
}

// Each command has exactly one allow and one deny permission, named by the
// hyphen rule, listing only that command and carrying no scope.
TEST(FacilityManifests, EveryCommandHasItsAllowAndDenyPermission) {
  for (const auto& [name, manifest] : facility_manifests()) {
    for (const auto& [id, p] : manifest.permissions) {
      EXPECT_EQ(id, p.identifier);
      // This permission carries a scope and no command, so the one-command rule below cannot apply
      // to it.
      if (id == "allow-default-links") continue;
      // Has to stop the test on failure: the lines below take element 0 of whichever list is not
      // empty.
      ASSERT_EQ(p.commands_allowed.size() + p.commands_denied.size(), 1u) << name << " " << id;
      const bool allow = !p.commands_allowed.empty();
      const auto& command = allow ? p.commands_allowed[0] : p.commands_denied[0];
      // The identifier is rebuilt from the command: an allowed "set_title" must be found under
      // "allow-set-title".
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + hyphenated(command)) << name;
      const auto twin =
          manifest.permissions.find((allow ? "deny-" : "allow-") + hyphenated(command));
      // Stops the test before a missing twin is dereferenced.
      ASSERT_NE(twin, manifest.permissions.end()) << name << " " << id;
      // The twin must name the same command in the opposite list, so "deny-set-title" denies
      // exactly what "allow-set-title" allows.
      EXPECT_EQ(allow ? twin->second.commands_denied : twin->second.commands_allowed,
                std::vector<std::string>{command});
      EXPECT_FALSE(p.scope.allow || p.scope.deny) << name << " " << id;
    }
  }
}

TEST(FacilityManifests, IdentifiersFollowTheHyphenRule) {
  const auto manifests = facility_manifests();
  const auto& window = manifests.at("core:window").permissions;
  // Spelled-out names check the rule without hyphenated(), so a mistake in that helper could not
  // hide here.
  EXPECT_EQ(window.at("allow-set-title").commands_allowed, std::vector<std::string>{"set_title"});
  EXPECT_EQ(window.at("deny-set-title").commands_denied, std::vector<std::string>{"set_title"});
  EXPECT_TRUE(window.contains("allow-set-visible-on-all-workspaces"));
  EXPECT_TRUE(manifests.at("launcher").permissions.contains("deny-open-link"));
  EXPECT_TRUE(manifests.at("core:app").permissions.contains("allow-fetch-data-store-identifiers"));
}

TEST(FacilityManifests, DefaultSetsListTheirEntriesInOrder) {
  const auto manifests = facility_manifests();
  for (const auto& [name, manifest] : manifests) {
    EXPECT_EQ(manifest.default_set.identifier, "default") << name;
  }
  // The core set holds no permissions of its own but points to the default sets of the nine
  // "core:" facilities.
  EXPECT_THAT(manifests.at("core").default_set.permissions,
              ElementsAre("core:path:default", "core:event:default", "core:window:default",
                          "core:webview:default", "core:app:default", "core:image:default",
                          "core:resources:default", "core:menu:default", "core:tray:default"));
  EXPECT_TRUE(manifests.at("core").permissions.empty());
  EXPECT_THAT(manifests.at("launcher").default_set.permissions,
              ElementsAre("allow-open-link", "allow-show-in-folder", "allow-default-links"));
  EXPECT_THAT(manifests.at("core:event").default_set.permissions,
              ElementsAre("allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"));
  const auto& app = manifests.at("core:app").default_set.permissions;
  // front() and back() need a list that is not empty, so a wrong size ends the test here.
  ASSERT_EQ(app.size(), 8u);
  EXPECT_EQ(app.front(), "allow-version");
  EXPECT_EQ(app.back(), "allow-supports-multiple-windows");
  const auto& window = manifests.at("core:window").default_set.permissions;
  ASSERT_EQ(window.size(), 28u);
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
  // Reading the title belongs to the window defaults and is listed once; setting it does not, so a
  // capability relying on the defaults alone does not get it.
  EXPECT_EQ(std::count(window.begin(), window.end(), "allow-title"), 1);
  EXPECT_EQ(std::count(window.begin(), window.end(), "allow-set-title"), 0);
  EXPECT_EQ(manifests.at("core:webview").default_set.permissions.size(), 4u);
  EXPECT_EQ(manifests.at("core:menu").default_set.permissions.size(), 22u);
  EXPECT_EQ(manifests.at("core:tray").default_set.permissions.size(), 16u);
}

TEST(FacilityManifests, DefaultLinksCarryTheLinkScope) {
  const auto manifests = facility_manifests();
  const auto& links = manifests.at("launcher").permissions.at("allow-default-links");
  // Neither list names a command: this permission contributes only the link patterns, and in the
  // launcher's default set allow-open-link stands beside it.
  EXPECT_TRUE(links.commands_allowed.empty());
  EXPECT_TRUE(links.commands_denied.empty());
  // The scope is dereferenced next, so the test must stop if there is none.
  ASSERT_TRUE(links.scope.allow);
  // Comparing as JSON checks the keys, the patterns and their order in one step.
  EXPECT_EQ(nlohmann::json(*links.scope.allow),
            nlohmann::json::parse(
                R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));
  EXPECT_FALSE(links.scope.deny);
}

}  // namespace
}  // namespace vibrel
