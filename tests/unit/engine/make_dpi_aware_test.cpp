/*
 * Checks which DPI calls apply_dpi_awareness makes, and in what order, and that make_dpi_aware
 * does this once per process. A table scripts the result of each call and compares the names
 * recorded by the platform with the expected sequence.
 */
#include "engine/make_dpi_aware.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

using platform::DpiCallResult;
using platform::ScriptedPlatform;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr const char* kV2 = "SetProcessDpiAwarenessContext PER_MONITOR_AWARE_V2";
constexpr const char* kV1 = "SetProcessDpiAwarenessContext PER_MONITOR_AWARE";
constexpr const char* kPerMonitor = "SetProcessDpiAwareness PROCESS_PER_MONITOR_DPI_AWARE";
constexpr const char* kAware = "SetProcessDPIAware";

struct Case {
  const char* name;
  DpiCallResult v2, v1, per_monitor;
  std::vector<std::string> calls;
};

TEST(ApplyDpiAwareness, FallsBackOnlyAsFarAsNeeded) {
  using enum DpiCallResult;
  // Failed and Unavailable lead to different next steps. V2 Failed tries V1 and stops there
  // whatever V1 returns, while V2 Unavailable skips V1 and goes to the per-monitor call.
  const Case cases[] = {
      {"context V2 works", Succeeded, Succeeded, Succeeded, {kV2}},
      {"V2 refused: V1", Failed, Succeeded, Succeeded, {kV2, kV1}},
      {"V1 failing too is ignored", Failed, Failed, Succeeded, {kV2, kV1}},
      {"no context call: per-monitor", Unavailable, Succeeded, Succeeded, {kV2, kPerMonitor}},
      {"per-monitor failing is ignored", Unavailable, Succeeded, Failed, {kV2, kPerMonitor}},
      {"neither: system aware", Unavailable, Unavailable, Unavailable, {kV2, kPerMonitor, kAware}},
  };
  for (const auto& c : cases) {
    ScriptedPlatform platform;
    platform.script.dpi_context_v2 = c.v2;
    platform.script.dpi_context_v1 = c.v1;
    platform.script.dpi_per_monitor = c.per_monitor;
    // The last fallback fails in each row, so its result must not matter either.
    platform.script.dpi_aware = Failed;
    apply_dpi_awareness(platform);
    EXPECT_THAT(platform.calls, ElementsAreArray(c.calls)) << c.name;
  }
}

TEST(MakeDpiAware, SetsTheModeOncePerProcess) {
  ScriptedPlatform first;
  ScriptedPlatform second;
  make_dpi_aware(first);
  make_dpi_aware(second);
  make_dpi_aware(first);
  EXPECT_THAT(second.calls, IsEmpty());
  // At most one, not exactly one: if the mode was already set earlier in this process, even the
  // first platform sees no call.
  EXPECT_LE(first.calls.size(), 1u);
}

}  // namespace
}  // namespace vibrel
