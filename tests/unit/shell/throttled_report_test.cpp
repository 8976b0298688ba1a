/*
 * Checks a report that counts notes and hands the count to a sink at most once a second. The clock
 * is a field that the tests set by hand, so nothing sleeps. Destroying the report through
 * report_.reset() writes the count still waiting, if there is one.
 */
#include "shell/throttled_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vibrel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ThrottledReportTest : public ::testing::Test {
 protected:
  void note_at(std::chrono::milliseconds at, int times = 1) {
    now_ = std::chrono::steady_clock::time_point{} + at;
    for (int i = 0; i < times; ++i) report_->note();
  }

  std::vector<std::string> lines_;
  std::chrono::steady_clock::time_point now_{};
  // Declared last so that it is destroyed first: its destructor may still call the sink, which
  // uses lines_.
  std::optional<ThrottledReport> report_{
      std::in_place, "dropped", [this](std::string_view line) { lines_.emplace_back(line); },
      [this] { return now_; }};
};

TEST_F(ThrottledReportTest, WritesAtMostOnceASecondAndEveryLineCountsWhatItStandsFor) {
  note_at(0ms);
  EXPECT_THAT(lines_, ElementsAre("dropped: 1"));
  note_at(10ms, 500);
  note_at(999ms);
  EXPECT_THAT(lines_, ElementsAre("dropped: 1"));
  // A full second after the first line, this note triggers a write and counts itself: 500 + 1 + 1
  // = 502. The three at 1500 ms wait for the next write.
  note_at(1000ms);
  note_at(1500ms, 3);
  EXPECT_THAT(lines_, ElementsAre("dropped: 1", "dropped: 502"));
  // A quiet spell: the next one is written at once.
  note_at(60s);
  EXPECT_THAT(lines_, ElementsAre("dropped: 1", "dropped: 502", "dropped: 4"));
  note_at(60s + 1ms, 2);
  report_.reset();
  EXPECT_THAT(lines_, ElementsAre("dropped: 1", "dropped: 502", "dropped: 4", "dropped: 2"));
}

TEST_F(ThrottledReportTest, EndsSilentlyWhenEverythingWasWritten) {
  note_at(0ms);
  report_.reset();
  EXPECT_THAT(lines_, ElementsAre("dropped: 1"));
}

TEST_F(ThrottledReportTest, ASinkThatFailsIsNotAskedForEveryNote) {
  int asked = 0;
  report_.emplace(
      "dropped",
      [&asked](std::string_view) {
        ++asked;
        throw std::runtime_error("standard error closed");
      },
      [this] { return now_; });
  EXPECT_THROW(note_at(0ms), std::runtime_error);
  // The failed write still starts the one-second wait, so these notes do not reach the sink. The
  // reset then tries once more, and its exception must stay inside the destructor.
  note_at(1ms, 100);
  EXPECT_EQ(asked, 1);
  EXPECT_NO_THROW(report_.reset());
  EXPECT_EQ(asked, 2);
  EXPECT_THAT(lines_, IsEmpty());
}

}  // namespace
}  // namespace vibrel
