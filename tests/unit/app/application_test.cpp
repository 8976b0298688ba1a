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
  app.set_setup([](Application&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("no window"));
  });
  ASSERT_TRUE(app.build(ConfigRecord{}).has_value());
  auto code = app.run();
  ASSERT_FALSE(code.has_value());
  EXPECT_EQ(code.error(), "error encountered during setup hook: no window");
}

}  // namespace
}  // namespace vibrel
