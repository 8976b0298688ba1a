// The main window's placement: what the next start opens with, and how it is
// kept in the profile folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/fit_window_placement.h"
#include "engine/window_placement_store.h"
#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

namespace fs = std::filesystem;
using platform::LogicalSize;
using platform::MonitorArea;
using platform::WindowPlacement;
using platform::WindowPlacementChange;
using platform::WindowPosition;
using platform::WindowState;

// Used when nothing is remembered. A remembered size replaces it even if smaller, down to kMin.
constexpr LogicalSize kFirst{1280, 820};
constexpr LogicalSize kMin{900, 600};

// A laptop panel on the left and the primary monitor on its right.
const std::vector<MonitorArea> kMonitors{{0, 0, 1440, 900, false}, {1440, 0, 2560, 1440, true}};

// The name becomes the end of the test's own name, so GoogleTest needs it unique and made of
// letters, digits or underscores.
struct FitCase {
  const char* name;
  std::optional<WindowPlacement> remembered;
  WindowPlacement expected;
};

// A window stays put while enough of its top edge shows. At (-900, 860) the left panel still has
// 100 of its 1000 units across and 40 down to y = 900, which is enough; at (-960, 880) it has 40
// by 20, which is not. An unreachable window is centred on the primary monitor: x = 1440 + (2560 -
// 1000) / 2 = 2220 and y = (1440 - 700) / 2 = 370. The maximised flag passes through whatever
// happens to the size or position.
const FitCase kFitCases[] = {
    {"FirstRunOpensAtTheFirstSizeWhereverTheSystemPutsIt", std::nullopt, {kFirst, {}, false}},
    {"OnAMonitorStaysThere",
     WindowPlacement{{1000, 700}, WindowPosition{100, 50}, false},
     {{1000, 700}, WindowPosition{100, 50}, false}},
    {"MostlyOffAMonitorStaysWhileItsTitleBarCanBeReached",
     WindowPlacement{{1000, 700}, WindowPosition{-900, 860}, false},
     {{1000, 700}, WindowPosition{-900, 860}, false}},
    {"OffEveryMonitorIsCentredOnThePrimary",
     WindowPlacement{{1000, 700}, WindowPosition{5000, 100}, false},
     {{1000, 700}, WindowPosition{1440 + 780, 370}, false}},
    {"JustAStripOnAMonitorCountsAsOff",
     WindowPlacement{{1000, 700}, WindowPosition{-960, 880}, false},
     {{1000, 700}, WindowPosition{1440 + 780, 370}, false}},
    {"NeverBelowTheMinimumSize",
     WindowPlacement{{300, 200}, WindowPosition{10, 10}, true},
     {kMin, WindowPosition{10, 10}, true}},
    {"WithoutAPositionTheSystemPlacesItMaximisedOrNot",
     WindowPlacement{{1500, 1000}, std::nullopt, true},
     {{1500, 1000}, std::nullopt, true}},
};

class FitWindowPlacement : public testing::TestWithParam<FitCase> {};

TEST_P(FitWindowPlacement, Opens) {
  EXPECT_EQ(fit_window_placement(GetParam().remembered, kMonitors, kFirst, kMin),
            GetParam().expected);
}

// With the empty prefix the tests are named like
// FitWindowPlacement.Opens/NeverBelowTheMinimumSize.
INSTANTIATE_TEST_SUITE_P(, FitWindowPlacement, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same window would be centred at (2220, 370) on kMonitors. With no monitor there is nothing
// to centre on, so the position is dropped and the size is kept.
TEST(FitWindowPlacementWithoutMonitors, LeavesThePositionToTheSystem) {
  WindowPlacement remembered{{1000, 700}, WindowPosition{5000, 100}, false};
  EXPECT_EQ(fit_window_placement(remembered, {}, kFirst, kMin),
            (WindowPlacement{{1000, 700}, std::nullopt, false}));
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test its own folder and a platform whose timers and background work move on when the
// test says so. That lets a test stop between a change, its delayed write and the file on disk.
class WindowPlacementStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's
    // folders. Removing the folder first clears what an interrupted run may have left.
    folder_ =
        fs::temp_directory_path() / ("vibrel-window-placement-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Must be set before a test opens its store, as opening already hands work to the background.
    platform_.script.hold_background = true;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path file() const { return folder_ / kWindowPlacementFileName; }

  // What the next start opens with.
  std::optional<WindowPlacement> next_start() {
    // A platform of its own keeps this read out of platform_'s held work and timers, so a test can
    // call it midway without upsetting its counts. It is declared before the store so that the
    // store is destroyed first.
    platform::ScriptedPlatform other;
    auto store = WindowPlacementStore::open(other, file());
    auto placement = store->remembered();
    other.drain();
    return placement;
  }

  // The write delay passes and the background writes.
  void let_it_write() {
    // Expects exactly one held job, so a test must first run the read left over from opening the
    // store. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(platform_.fire_next_timer());
    ASSERT_EQ(platform_.run_held_background(), 1);
    platform_.drain();
  }

  platform::ScriptedPlatform platform_;
  fs::path folder_;
};

TEST_F(WindowPlacementStoreTest, ABurstOfChangesIsWrittenOnceAfterAPauseAndReadAtTheNextStart) {
  auto store = WindowPlacementStore::open(platform_, file());
  // The window did not wait for the background to read: the store read the
  // (missing) file itself, and the background's read finds it done.
  EXPECT_EQ(store->remembered(), std::nullopt);
  // Empties the queue, so that the single job let_it_write() counts later is the write.
  ASSERT_EQ(platform_.run_held_background(), 1);

  store->remember({WindowState::Normal, {1000, 700}, WindowPosition{10, 20}});
  store->remember({WindowState::Normal, {1100, 720}, WindowPosition{30, 40}});
  // Two changes leave one timer, and nothing reaches the disk until it fires.
  EXPECT_EQ(platform_.timer_delays(), std::vector{kWindowPlacementWriteDelay});
  EXPECT_FALSE(fs::exists(file()));
  let_it_write();
  EXPECT_EQ(next_start(), (WindowPlacement{{1100, 720}, WindowPosition{30, 40}, false}));
}

TEST_F(WindowPlacementStoreTest, MaximisedKeepsTheNormalPlacementAndFullScreenIsNotRemembered) {
  auto store = WindowPlacementStore::open(platform_, file());
  store->remember({WindowState::Normal, {1000, 700}, WindowPosition{10, 20}});
  // Maximising sets the flag but leaves 1000x700 at (10, 20) as the size to restore to. Full
  // screen changes neither, so the flag is still set in the file.
  store->remember({WindowState::Maximized, {2560, 1400}, WindowPosition{0, 0}});
  store->remember({WindowState::FullScreen, {2560, 1440}, WindowPosition{0, 0}});
  // Puts the file on disk before it returns, though no timer has fired and the background is still
  // held.
  store->finish_writes();
  EXPECT_EQ(next_start(), (WindowPlacement{{1000, 700}, WindowPosition{10, 20}, true}));

  // Out of full screen and restored: the normal window again.
  store->remember({WindowState::Normal, {1000, 700}, WindowPosition{10, 20}});
  store->finish_writes();
  EXPECT_EQ(next_start(), (WindowPlacement{{1000, 700}, WindowPosition{10, 20}, false}));
}

TEST_F(WindowPlacementStoreTest, TheEndOfTheRunWritesTheNewestAndTheLateWriteKeepsIt) {
  auto store = WindowPlacementStore::open(platform_, file());
  store->remember({WindowState::Normal, {1000, 700}, std::nullopt});
  ASSERT_TRUE(platform_.fire_next_timer());  // a write of 1000x700 waits in the background
  store->remember({WindowState::Normal, {1200, 800}, std::nullopt});
  store->finish_writes();
  // The held write was queued for 1000x700 and runs after 1200x800 is on disk. It must not bring
  // the older size back.
  platform_.run_held_background();
  EXPECT_EQ(next_start(), (WindowPlacement{{1200, 800}, std::nullopt, false}));
}

TEST_F(WindowPlacementStoreTest, ACorruptFileIsIgnoredWithOneLineAndReplacedByTheNextChange) {
  // One bad field discards the whole file: the last text has a usable 1000x700 and still yields
  // nothing. An x without a y is as invalid as a missing height.
  const char* kCorrupt[] = {
      "not json",
      R"({"version": 1, "width": 1000})",
      R"({"version": 1, "width": -5, "height": 700})",
      R"({"version": 1, "width": 1e300, "height": 700})",
      R"({"version": 1, "width": 1000, "height": 700, "x": 10})",
      R"({"version": 1, "width": 1000, "height": 700, "maximized": "yes"})",
  };
  for (const char* text : kCorrupt) {
    SCOPED_TRACE(text);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // next_start() reads it.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    // GoogleTest allows one stderr capture at a time, so each round must end its own before the
    // next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(next_start(), std::nullopt);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("is not read: it is not a placement Vibrel wrote"), std::string::npos);
  }
  auto store = WindowPlacementStore::open(platform_, file());
  // The last corrupt text is still in the file, so this keeps a repeat of the message out of the
  // test output.
  testing::internal::CaptureStderr();
  store->remember({WindowState::Normal, {1000, 700}, std::nullopt});
  testing::internal::GetCapturedStderr();
  store->finish_writes();
  EXPECT_EQ(next_start(), (WindowPlacement{{1000, 700}, std::nullopt, false}));
}

TEST_F(WindowPlacementStoreTest, AnOversizedFileIsIgnoredWithOneLineAndLeftAsItIs) {
  // One byte over the limit. Blanks are not a placement either, so the message about size shows
  // that the length is judged before the content.
  std::string big(kWindowPlacementFileLimit + 1, ' ');
  std::ofstream(file(), std::ios::binary) << big;
  auto store = WindowPlacementStore::open(platform_, file());
  testing::internal::CaptureStderr();
  EXPECT_EQ(store->remembered(), std::nullopt);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("is larger than 4096 bytes"), std::string::npos);

  // Unlike a corrupt file, an oversized one is not replaced: the change starts no timer, and
  // finish_writes() leaves the bytes alone.
  store->remember({WindowState::Normal, {1000, 700}, std::nullopt});
  EXPECT_TRUE(platform_.timer_delays().empty());
  store->finish_writes();
  EXPECT_EQ(read_file(file()), big);
}

}  // namespace
}  // namespace vibrel
