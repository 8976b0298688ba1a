/*
 * Drives Application on the scripted platform, which records the calls made to it and lets a test
 * play the part of the system. The order is build with a configuration, then claim_instance where
 * the test is about a second launch, then run, which executes the setup step and the posted tasks
 * and returns an exit code or an error. The instance tests cover what happens when another launch
 * holds the role or the profile, and how later launches turn into window requests.
 */
#include "shell/application.h"

#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

TEST(Application, EachStartHasItsOwnTwentyCharacterKey) {
  platform::ScriptedPlatform platform;
  Application first(platform);
  Application second(platform);
  EXPECT_EQ(first.invoke_key().size(), 20u);
  EXPECT_EQ(second.invoke_key().size(), 20u);
  EXPECT_NE(first.invoke_key(), second.invoke_key());
}

TEST(Application, DefaultSetupStepDoesNothingAndNoWindowComesFromTheConfiguration) {
  platform::ScriptedPlatform platform;
  Application app(platform);
  ASSERT_TRUE(app.build(ConfigRecord{}).has_value());
  // Queued before the loop exists, so run picks it up and comes back with code 0 although no
  // window is there to close.
  platform.post([&] { platform.quit(0); });
  auto code = app.run();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(platform.windows.empty());
  for (const auto& call : platform.calls) EXPECT_EQ(call.find("create_window"), std::string::npos);
}

TEST(Application, ASetupErrorEndsTheRunWithTheHookPrefix) {
  platform::ScriptedPlatform platform;
  Application app(platform);
  // The hook returns just its own text; run puts the prefix in front of it.
  app.set_setup([](Application&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("no window"));
  });
  ASSERT_TRUE(app.build(ConfigRecord{}).has_value());
  auto code = app.run();
  ASSERT_FALSE(code.has_value());
  EXPECT_EQ(code.error(), "error encountered during setup hook: no window");
}

// The identifier names the instance to claim and also the profile folder below the per-user data
// folder.
ConfigRecord record_for(std::string_view identifier) {
  ConfigRecord config;
  config.identity.identifier = identifier;
  return config;
}

TEST(ApplicationInstance, ALaunchHandedOverTakesNeitherTheProfileNorTheLoop) {
  platform::Script script;
  script.instance_role = platform::InstanceRole::HandedOver;
  platform::ScriptedPlatform platform(std::move(script));
  Application app(platform);
  ASSERT_TRUE(app.build(record_for("com.myvibrel.app")).has_value());
  auto role = app.claim_instance();
  ASSERT_TRUE(role.has_value());
  EXPECT_EQ(*role, platform::InstanceRole::HandedOver);
  // Claiming is the last call on the platform, which shows that no lock on the profile was tried
  // after the hand-over.
  EXPECT_EQ(platform.calls.back(), "claim_instance com.myvibrel.app");
}

TEST(ApplicationInstance, TheProfileHeldElsewhereRefusesTheLaunchOtherLockFailuresDoNot) {
  struct Case {
    platform::FolderLockFailure failure;
    bool refused;
  } cases[] = {{platform::FolderLockFailure::InUse, true},
               {platform::FolderLockFailure::Unavailable, false}};
  for (const auto& c : cases) {
    platform::Script script;
    // The instance role keeps its scripted default here, so claim_instance gets past the claim and
    // on to locking the profile folder, where this error waits.
    script.fail_lock_folder = platform::FolderLockError{c.failure, "lock: busy"};
    platform::ScriptedPlatform platform(std::move(script));
    Application app(platform);
    ASSERT_TRUE(app.build(record_for("com.myvibrel.app")).has_value());
    auto role = app.claim_instance();
    // Locking is the last call in both cases; what differs is how its failure is read. InUse
    // refuses the launch and reports the folder, while Unavailable lets it go on as the primary
    // instance without a lock.
    EXPECT_EQ(platform.calls.back(),
              "lock_folder " + (*platform.script.local_app_data / "com.myvibrel.app").string());
    if (c.refused) {
      ASSERT_FALSE(role.has_value());
      EXPECT_EQ(role.error().kind, LaunchRefused::Kind::ProfileInUse);
      EXPECT_EQ(role.error().profile_folder, *platform.script.local_app_data / "com.myvibrel.app");
    } else {
      ASSERT_TRUE(role.has_value());
      EXPECT_EQ(*role, platform::InstanceRole::Primary);
    }
  }
}

// Later launches ask for windows; each gets a label no window of the run has
// had, and a request that arrives before the setup step waits for it.
TEST(ApplicationInstance, WindowRequestsComeAfterTheMainWindowUnderFreshLabels) {
  platform::ScriptedPlatform platform;
  Application app(platform);
  std::vector<std::string> opened;
  // Stands in for opening a real window: it picks a label, notes it and adopts a window record
  // with null handles, which is enough for counting and labels.
  auto open = [&opened](Application& app, const std::string& base) {
    std::string label = app.unused_window_label(base);
    opened.push_back(label);
    app.adopt(std::make_unique<AppWindow>(AppWindow{label, nullptr, nullptr}));
  };
  app.set_setup([&](Application& app) -> std::expected<void, std::string> {
    open(app, "main");
    return {};
  });
  app.on_window_requested([&](Application& app) { open(app, "main"); });
  ASSERT_TRUE(app.build(record_for("com.myvibrel.app")).has_value());
  ASSERT_TRUE(app.claim_instance().has_value());

  // This request waits until setup has opened "main" and then gets "main-2".
  platform.another_launch();  // before the loop runs the setup step
  platform.post([&] {
    platform.another_launch();
    // Each step is posted from within the one before, so it runs in a later turn of the loop. The
    // second launch gets "main-3"; the third comes after "main" was destroyed and still gets
    // "main-4", not the freed name.
    platform.post([&] {
      app.window_destroyed("main");  // "main" is gone but stays taken
      platform.another_launch();
      platform.post([&] {
        // With the last window gone the run ends by itself with code 0, as nothing here calls
        // quit. "main" is reported destroyed a second time in this pass.
        for (const auto& label : opened) app.window_destroyed(label);
      });
    });
  });
  auto code = app.run();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(opened, (std::vector<std::string>{"main", "main-2", "main-3", "main-4"}));
  EXPECT_EQ(app.window_count(), 0u);
  platform.drain();  // the placement read in the background reports back to the platform
}

}  // namespace
}  // namespace vibrel
