#include "engine/engine_runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  EXPECT_EQ(std::ranges::count(missing.calls, "available_engine_version"), 1);
  EXPECT_EQ(with.contexts.size(), 0u);
}

}  // namespace
}  // namespace vibrel
