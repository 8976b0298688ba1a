/*
 * Checks which script dialogs may open, with times passed in. opening() gives the verdict,
 * closed() must follow a shown dialog before the next can open, and its flag says whether the user
 * chose to stop.
 */
#include "platform/script_dialog_run.h"

#include <gtest/gtest.h>

namespace vibrel::platform {
namespace {

using namespace std::chrono_literals;
using Verdict = ScriptDialogRun::Verdict;

TEST(ScriptDialogRun, TheThirdDialogInARowOffersToStopAndStoppingHoldsUntilTheNextPage) {
  ScriptDialogRun run;
  auto now = ScriptDialogRun::Clock::now();
  EXPECT_EQ(run.opening(now), Verdict::Show);
  run.closed(now + 1s, false);
  EXPECT_EQ(run.opening(now + 2s), Verdict::Show);
  run.closed(now + 3s, false);
  EXPECT_EQ(run.opening(now + 4s), Verdict::ShowWithStopOffer);
  run.closed(now + 5s, true);
  EXPECT_EQ(run.opening(now + 6s), Verdict::Refuse);
  EXPECT_EQ(run.opening(now + 1h), Verdict::Refuse);

  run.page_changed();
  EXPECT_EQ(run.opening(now + 2h), Verdict::Show);
}

TEST(ScriptDialogRun, APauseEndsTheRowAndADialogWhileOneIsOpenIsRefused) {
  ScriptDialogRun run;
  auto now = ScriptDialogRun::Clock::now();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(run.opening(now), Verdict::Show);
    run.closed(now, false);
  }
  // A pause of exactly kInARow is enough; without it the next dialog, the third, would carry the
  // stop offer.
  now += ScriptDialogRun::kInARow;
  EXPECT_EQ(run.opening(now), Verdict::Show);
  EXPECT_EQ(run.opening(now), Verdict::Refuse);  // the first is still open
  run.closed(now, false);
  // The refused dialog was not counted, or this one would be the third in the row.
  EXPECT_EQ(run.opening(now), Verdict::Show);
}

}  // namespace
}  // namespace vibrel::platform
