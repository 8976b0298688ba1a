/*
 * Runs create_engine_runtime and acquire_engine_context on a scripted platform that records calls
 * by name and can be told that the engine is missing. One test compares a runtime made with the
 * engine and one made without it; the other writes an answers file, acquires a context for its
 * folder and reads back what the engine was given.
 */
#include "engine/engine_runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

using ::testing::Contains;

TEST(CreateEngineRuntime, ProbesTheRuntimeOnce) {
  platform::ScriptedPlatform present;
  platform::ScriptedPlatform missing;
  missing.script.engine_missing = platform::Error{"not found"};

  auto with = create_engine_runtime(present, "com.myvibrel.app");
  auto without = create_engine_runtime(missing, "com.myvibrel.app");

  EXPECT_TRUE(with.runtime_available);
  EXPECT_FALSE(without.runtime_available);
  EXPECT_EQ(with.identifier, "com.myvibrel.app");
  // Counted where the probe fails, so a missing engine is not looked up a second time during
  // creation.
  EXPECT_EQ(std::ranges::count(missing.calls, "available_engine_version"), 1);
  EXPECT_EQ(with.contexts.size(), 0u);
}

// The engine knows the remembered notification answers before its first
// process starts, so a page's Notification.permission is right at once.
TEST(AcquireEngineContext, GivesTheEngineTheRememberedNotificationAnswers) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("vibrel-runtime-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // acquire_engine_context reads it.
  std::ofstream(folder / kSitePermissionFileName) << R"({"version": 1, "answers": [
    {"origin": "https://myvibrel.com", "kind": "notifications", "answer": "allow"},
    {"origin": "https://ads.example", "kind": "notifications", "answer": "block"},
    {"origin": "https://maps.example", "kind": "location", "answer": "allow"}]})";
  platform::ScriptedPlatform platform;
  auto runtime = create_engine_runtime(platform, "com.myvibrel.app");

  auto context = acquire_engine_context(platform, runtime, folder, "main");

  ASSERT_TRUE(context);
  // The allowed location origin appears in neither list: the file's three answers become one
  // allowed and one blocked notification origin.
  EXPECT_EQ(static_cast<platform::ScriptedEngineContext&>(**context).notification_permissions(),
            (platform::NotificationPermissions{{"https://myvibrel.com"}, {"https://ads.example"}}));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vibrel
