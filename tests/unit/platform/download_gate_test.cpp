/*
 * Checks how the gate rules on downloads that follow one another, with the time passed in so that
 * no test has to wait. A download without a user gesture is refused, the first one of a user's
 * action is allowed, and a second one close behind raises a question. The answer to it then
 * decides such further downloads until page_changed().
 */
#include "platform/download_gate.h"

#include <gtest/gtest.h>

namespace vibrel::platform {
namespace {

using namespace std::chrono_literals;
using Verdict = DownloadGate::Verdict;

TEST(DownloadGate, ADownloadNobodyStartedIsRefused) {
  DownloadGate gate;
  auto now = DownloadGate::Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gate.starting(UserGesture::No, now), Verdict::Refuse);
  // ... and does not count towards the next one the user starts.
  EXPECT_EQ(gate.starting(UserGesture::Yes, now), Verdict::Allow);
}

TEST(DownloadGate, SeveralAtOnceAskOnceAndTheAnswerHoldsForThePage) {
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow);
    DownloadGate gate;
    auto now = DownloadGate::Clock::now();
    EXPECT_EQ(gate.starting(UserGesture::Yes, now), Verdict::Allow);
    EXPECT_EQ(gate.starting(UserGesture::Yes, now + 100ms), Verdict::Ask);
    EXPECT_TRUE(gate.asking());
    // The question is still open at 200 ms, so a third download gets Ask as well.
    EXPECT_EQ(gate.starting(UserGesture::Yes, now + 200ms), Verdict::Ask);
    gate.answered(allow);
    EXPECT_FALSE(gate.asking());
    Verdict answer = allow ? Verdict::Allow : Verdict::Refuse;
    EXPECT_EQ(gate.starting(UserGesture::Yes, now + 300ms), answer);

    // A later action's first download needs no question; its second has the answer.
    now += 1min;
    EXPECT_EQ(gate.starting(UserGesture::Yes, now), Verdict::Allow);
    EXPECT_EQ(gate.starting(UserGesture::Yes, now + 100ms), answer);

    gate.page_changed();
    EXPECT_EQ(gate.starting(UserGesture::Yes, now + 1s), Verdict::Allow);
    // Asks even in the run where the answer was yes, so page_changed() has dropped that answer.
    EXPECT_EQ(gate.starting(UserGesture::Yes, now + 1200ms), Verdict::Ask);
  }
}

}  // namespace
}  // namespace vibrel::platform
