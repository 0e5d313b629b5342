// What a refused packed or plain cover leads to, on the simulated desktop and the virtual clock.

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/packed/TightCoverGap.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Timer.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using platform::Rect;

// Shared base for the refusal tests. The helpers act on the fixture's `manager`, so a test first
// makes one, either with makeManager() or with one of the hiddenUnder... helpers.
class RefusalTest : public ManagerWorldTest {
 protected:
  // The drawn anchor is reached through static functions, so what a test leaves in it outlives
  // that test's manager. Clearing it here keeps one test's windows and rectangles out of the next.
  void TearDown() override {
    DodiRerDrawnAnchor::clear();
    ManagerWorldTest::TearDown();
  }

  // Our own icon moved up against the notch (its right edge is 810), so the plain cover has no
  // room left and refuses.
  void squeezeTheStretch() {
    // Replaces the reading of our icons' edges with one icon from 820 to 842. Between the notch at
    // 810 and the icon at 820 there are 10 points, which is where the regionTooNarrow(10.0) in the
    // expected log lines comes from. It writes into an existing manager, so call it after the
    // cover is up: the first hide then succeeds and the re-plan after it refuses.
    manager->hooks.coverOwnIconEdges = [] { return std::vector<ownicons::OwnIconEdge>{{"Quorvel", 820, 842}}; };
  }
  // Both halves are needed: the pointer is null when no retry is stored, and a stored timer that
  // was cancelled or has fired no longer counts as pending.
  bool retryPending() const {
    return manager->hideReveal().retries().retryTimer() && manager->hideReveal().retries().retryTimer()->isValid();
  }
  // Writes the stored setting and does not touch the manager, which has to read the new value for
  // itself when a timer fires.
  static void arm(bool on) { defaults().set(HideSettings::kArmedKey, platform::Value(on)); }
};

// --- Recording a refusal ---

struct NoticeCase {
  // Becomes the last part of the test's name, so it has to be unique within the table and made of
  // letters, digits or underscores, as googletest requires.
  const char* name;
  TightCoverGap gap;
  // Whether the user is told. The gap is recorded either way.
  bool notice;
};

class RefusalNoticeTest : public RefusalTest, public ::testing::WithParamInterface<NoticeCase> {};

// Records one gap per row and checks both effects apart: the gap is stored for every row, while
// the notice and its log line come just for the two rows about a grant that is not given. A
// capture that failed for another reason stays silent, although it is also a capture gap.
TEST_P(RefusalNoticeTest, OnlyAMissingGrantTellsTheUser) {
  const NoticeCase& row = GetParam();
  Manager& hider = makeManager();

  hider.packedRefusals().noteTightRefusal(row.gap);

  EXPECT_EQ(hider.hideReveal().retries().lastTightGap(), row.gap);
  // The gap is kept in two places because two decisions read them: keeping the packed cover goes
  // by the last tight gap, and retrying a hide goes by the last hide attempt's gap. Later tests
  // set one or the other to steer each decision.
  EXPECT_EQ(hider.hideReveal().retries().lastHideAttemptGap(), row.gap);
  EXPECT_EQ(hider.hideReveal().noticesEmitted(), row.notice ? 1 : 0);
  EXPECT_EQ(logged("NOTICE tightRefused"), row.notice ? 1 : 0);
  if (row.notice) {
    // An assertion that stops the test here, because front() on an empty vector is undefined.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front(), HideNotice::tightRefused(row.gap));
  } else {
    EXPECT_TRUE(notices.empty());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Refusal, RefusalNoticeTest, ::testing::Values(
  NoticeCase{"notGranted",        TightCoverGap::notGranted(),                            true},
  NoticeCase{"captureNotGranted", TightCoverGap::capture(CaptureGap::notGranted()),       true},
  NoticeCase{"captureFailed",     TightCoverGap::capture(CaptureGap::failed("asSeen")),   false},
  NoticeCase{"lostInk",           TightCoverGap::lostInk({"Busy"}),                       false},
  NoticeCase{"solidBar",          TightCoverGap::solidBar(),                              false}
), [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });
// clang-format on

// --- Keeping the packed cover over stale frames ---

TEST_F(RefusalTest, ThreeStaleRefusalsKeepThePackedCoverFiveSecondsApartAndTheFourthDoesNot) {
  Manager& hider = hiddenUnderPackedCover();
  // Unclaimed ink is one of the gaps that count as stale frames. Without such a gap the cover is
  // not kept, as the notStale and noGap rows further down show.
  hider.hideReveal().retries().setLastTightGapForTesting(TightCoverGap::unclaimedInk(4));

  // Each stale refusal comes before the previous retry is due and takes its place.
  std::shared_ptr<platform::Timer> timer;
  // Retries are asked for at 0, 4.9 and 9.8 s, each due 5 s later. The loop ends at 14.7 s with
  // the third one due at 14.8 s, so the 0.1 s step at the end of the test is what makes it fire.
  for (int retry = 1; retry <= 3; ++retry) {
    SCOPED_TRACE(retry);
    ASSERT_TRUE(hider.packedRefusals().keptPackedCoverOnStaleFrames());
    EXPECT_EQ(hider.hideReveal().retries().fallbackRetries(), retry);
    EXPECT_EQ(logged("WHY re-plan kept the packed cover - frames disagree with the photo, retry " +
                     std::to_string(retry) + " in 5 s"),
              1);
    // From the second pass on, `timer` still holds the previous retry, which must have been
    // cancelled by the new one. If both stayed alive, the re-plans would pile up.
    if (timer) { EXPECT_FALSE(timer->isValid()); }
    timer = hider.hideReveal().retries().retryTimer();
    driver.advance(4.9);
    EXPECT_TRUE(timer->isValid());
  }
  // The fourth finds the budget spent and leaves the pending retry alone.
  ASSERT_TRUE(hider.sweepStart().packedLayoutShowing());
  EXPECT_FALSE(hider.packedRefusals().keptPackedCoverOnStaleFrames());
  EXPECT_EQ(hider.hideReveal().retries().fallbackRetries(), 3);
  EXPECT_EQ(logged("WHY re-plan kept the packed cover"), 3);
  EXPECT_TRUE(timer->isValid());
  driver.advance(0.1);
  EXPECT_FALSE(timer->isValid());  // fired once: a one-shot retry
}

TEST_F(RefusalTest, ANewKeptRetryReplacesThePendingOne) {
  Manager& hider = hiddenUnderPackedCover();
  hider.hideReveal().retries().setLastTightGapForTesting(TightCoverGap::lostInk({"Busy"}));
  ASSERT_TRUE(hider.packedRefusals().keptPackedCoverOnStaleFrames());
  // A shared pointer of our own keeps the first timer alive after it is replaced, so that its
  // state can still be read.
  const auto first = hider.hideReveal().retries().retryTimer();
  // 3 s is short of the 5 s delay, so the first retry has not fired and can become invalid just by
  // being replaced.
  driver.advance(3);
  ASSERT_TRUE(hider.packedRefusals().keptPackedCoverOnStaleFrames());
  EXPECT_FALSE(first->isValid());
  EXPECT_TRUE(retryPending());
}

struct KeepCase {
  const char* name;
  // Empty means that no tight refusal was recorded, which is not the same as a gap that is not
  // stale. Neither keeps the cover.
  std::optional<TightCoverGap> gap;
  // The count before the call. The budget is three: 2 still allows one more retry, 3 allows none.
  int retriesSoFar;
  bool packed;
  bool kept;
};

class RefusalKeepTest : public RefusalTest, public ::testing::WithParamInterface<KeepCase> {};

// Keeping needs three things at once: a stale gap, a retry left and a packed cover on show. Each
// row that is not kept breaks one of them and leaves the other two in order, so a failing row
// points at the condition that broke.
TEST_P(RefusalKeepTest, KeepsOnlyAShownPackedCoverOverStaleFramesWithRetriesLeft) {
  const KeepCase& row = GetParam();
  Manager& hider = row.packed ? hiddenUnderPackedCover() : hiddenUnderPlainCover();
  // Gap and count are set after the hide, so whatever the hide recorded on its way cannot decide
  // the row.
  hider.hideReveal().retries().setLastTightGapForTesting(row.gap);
  hider.hideReveal().retries().setFallbackRetriesForTesting(row.retriesSoFar);

  EXPECT_EQ(hider.packedRefusals().keptPackedCoverOnStaleFrames(), row.kept);
  // A refusal to keep must not use up a retry. With 2 so far a kept cover gives 3, and with 3 so
  // far the count stays at 3.
  EXPECT_EQ(hider.hideReveal().retries().fallbackRetries(), row.retriesSoFar + (row.kept ? 1 : 0));
  EXPECT_EQ(retryPending(), row.kept);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Refusal, RefusalKeepTest, ::testing::Values(
  KeepCase{"overlappingBoxes",  TightCoverGap::overlappingBoxes({"A", "B"}), 0, true,  true},
  KeepCase{"lostInkLastRetry",  TightCoverGap::lostInk({"Busy"}),            2, true,  true},
  KeepCase{"budgetSpent",       TightCoverGap::lostInk({"Busy"}),            3, true,  false},
  KeepCase{"notStale",          TightCoverGap::drewFewer(2, 3),              0, true,  false},
  KeepCase{"noGap",             std::nullopt,                                0, true,  false},
  KeepCase{"plainCoverShown",   TightCoverGap::unclaimedInk(2),              0, false, false}
), [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(RefusalTest, AKeptPackedRetrySpendsTheBudgetThenKeepsTheCoverUntilTheNextBarEvent) {
  Manager& hider = hiddenUnderPackedCover();
  for (int retry = 1; retry <= 3; ++retry) {
    // Called directly, without a stale gap being set: this step just counts and schedules, and the
    // choice of whether the gap deserves a retry is made by its caller.
    hider.packedRefusals().scheduleKeptPackedRetry();
    EXPECT_EQ(hider.hideReveal().retries().fallbackRetries(), retry);
    EXPECT_TRUE(retryPending());
  }
  const auto last = hider.hideReveal().retries().retryTimer();
  // The fourth call cancels the pending retry, unlike keptPackedCoverOnStaleFrames, which leaves
  // it running when the budget is spent. After this call no timer is left to change the cover, and
  // the count stays at 3.
  hider.packedRefusals().scheduleKeptPackedRetry();
  EXPECT_EQ(logged("KEPT the packed cover - retries used up, kept until the next bar event"), 1);
  EXPECT_FALSE(last->isValid());
  EXPECT_FALSE(retryPending());
  EXPECT_EQ(hider.hideReveal().retries().fallbackRetries(), 3);
  EXPECT_TRUE(hider.sweepStart().packedLayoutShowing());
}

// --- The plain cover after the budget is spent ---

TEST_F(RefusalTest, APlainReplanThatWorksReplacesTheKeptPackedCover) {
  Manager& hider = hiddenUnderPackedCover();
  // The argument asks to keep the packed cover if the plain one refuses. Here the plain one fits,
  // so the wish has no effect and the packed layout is replaced without the icons being shown in
  // between.
  hider.packedRefusals().replanFillCover(true);
  EXPECT_TRUE(coverUp());
  EXPECT_FALSE(hider.sweepStart().packedLayoutShowing());
  EXPECT_TRUE(hider.collapsed());
  EXPECT_EQ(logged("KEPT"), 0);
  EXPECT_EQ(logged("UNHID"), 0);
}

TEST_F(RefusalTest, APlainRefusalKeepsThePackedCoverWhenAskedAndNamesBothReasons) {
  Manager& hider = hiddenUnderPackedCover();
  // Gives the log line its second reason. The first is the plain cover's own refusal, and a reader
  // of the log needs both to see why the old cover stayed.
  hider.hideReveal().retries().setLastTightGapForTesting(TightCoverGap::lostInk({"Busy"}));
  squeezeTheStretch();

  hider.packedRefusals().replanFillCover(true);

  EXPECT_EQ(logged("KEPT the packed cover - the plain cover refused (regionTooNarrow(10.0)) after tight gap "
                   "lostInk([\"Busy\"])"),
            1);
  EXPECT_TRUE(hider.sweepStart().packedLayoutShowing());
  EXPECT_TRUE(hider.collapsed());
  // The icons are still hidden, so there is nothing to tell the user. The notice belongs to the
  // refusal that shows them.
  EXPECT_TRUE(notices.empty());
}

TEST_F(RefusalTest, APlainRefusalWithNothingToKeepShowsTheIconsAndTellsTheUser) {
  Manager& hider = hiddenUnderPlainCover();
  // A count other than zero, so that the reset checked below can be seen.
  hider.hideReveal().retries().setFallbackRetriesForTesting(2);
  const int shieldGeneration = hider.shieldWatch().generation();
  hider.shieldWatch().setAwaitingArrowForTesting(true);
  squeezeTheStretch();

  hider.packedRefusals().replanFillCover(true);  // a plain cover has no packed layout to keep

  // With no tight refusal on record the second reason prints as "none".
  EXPECT_EQ(logged("UNHID fill re-plan refused (regionTooNarrow(10.0)) after tight gap none"), 1);
  EXPECT_FALSE(coverUp());
  EXPECT_FALSE(hider.collapsed());
  // Remembers that a refusal, and not the user, brought the icons back.
  EXPECT_TRUE(hider.hideReveal().unhiddenByRefusal());
  EXPECT_EQ(hider.hideReveal().retries().fallbackRetries(), 0);
  // Showing the icons starts exactly one new shield generation.
  EXPECT_EQ(hider.shieldWatch().generation(), shieldGeneration + 1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices.front(), HideNotice::coverRefused(CoverRefusal::regionTooNarrow(10)));
  EXPECT_EQ(logged("NOTICE coverRefused"), 1);
  EXPECT_EQ(hider.hideReveal().noticesEmitted(), 1);
}

TEST_F(RefusalTest, APlainRefusalBecauseTheBarLeftTheScreenKeepsTheIconsHidden) {
  Manager& hider = hiddenUnderPlainCover();
  // The bar slides away (a full-screen application): the screen keeps no room for it.
  driver.display(1)->barHeight = 0;

  hider.packedRefusals().replanFillCover(false);

  EXPECT_EQ(logged("FILL waits - the bar left the screen, kept hidden"), 1);
  EXPECT_TRUE(hider.collapsed());
  EXPECT_TRUE(coverUp());  // suspended, not taken down
  EXPECT_FALSE(hider.hideReveal().unhiddenByRefusal());
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(logged("UNHID"), 0);
}

TEST_F(RefusalTest, APlainReplanWaitsWhileOurIconsAreOnAnotherDisplaysBar) {
  Manager& hider = hiddenUnderPlainCover();
  // The first screen ends at x 1440, so the new one sits directly to its right. Making its bar the
  // active one moves our icons there.
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  driver.setActiveBarDisplay(side);
  driver.runUntilIdle();
  ASSERT_TRUE(hider.awayWait().barAwayOnOtherScreen());
  // Cleared first, so that the pending refresh seen afterwards can just come from this call.
  hider.packedRefreshes().setTightLayoutRefreshPending(false);

  hider.packedRefusals().replanFillCover(false);

  EXPECT_EQ(logged("FILL waits - our icons are on another screen's bar, kept hidden"), 1);
  EXPECT_TRUE(hider.packedRefreshes().tightLayoutRefreshPending());
  // A timer exists for the wait, and the queued layout refresh marks the work to be done once the
  // bar is back.
  EXPECT_TRUE(hider.awayWait().timer() != nullptr);
  EXPECT_TRUE(hider.collapsed());
}

TEST_F(RefusalTest, ARefusedReplanOfAShownCoverNowGoesThroughTheSameDecision) {
  Manager& hider = hiddenUnderPlainCover();
  squeezeTheStretch();
  // Enters through the manager's own re-plan call and not through packedRefusals(), with the same
  // log line and the same single notice as a result. The file and line name the caller.
  hider.replanCoverIfShown(false, false, false, __FILE__, __LINE__);
  EXPECT_FALSE(hider.collapsed());
  EXPECT_EQ(logged("UNHID fill re-plan refused (regionTooNarrow(10.0)) after tight gap none"), 1);
  ASSERT_EQ(notices.size(), 1u);
}

// --- The solid-bar follow-up ---

TEST_F(RefusalTest, OneSolidBarFollowUpPerSpaceChange) {
  Manager& hider = makeManager();
  hider.packedRefusals().scheduleSolidBarFollowUp();
  hider.packedRefusals().scheduleSolidBarFollowUp();  // a second solid bar before the Space changes
  // The follow-up is due 1.5 s after it is scheduled: nothing at 1.4 s, one log line at 1.5 s. The
  // further 10 s show that the second request was dropped and not merely delayed.
  driver.advance(1.4);
  EXPECT_EQ(logged("WHY solid-bar follow-up re-plan"), 0);
  driver.advance(0.1);
  EXPECT_EQ(logged("WHY solid-bar follow-up re-plan"), 1);
  driver.advance(10);
  EXPECT_EQ(logged("WHY solid-bar follow-up re-plan"), 1);

  // The third argument marks a Space change, which allows one more follow-up. It has to do so even
  // though this test has hidden nothing.
  hider.replanCoverIfShown(false, false, true, __FILE__, __LINE__);
  hider.packedRefusals().scheduleSolidBarFollowUp();
  driver.advance(1.5);
  EXPECT_EQ(logged("WHY solid-bar follow-up re-plan"), 2);
}

TEST_F(RefusalTest, TheSolidBarFollowUpNeitherCancelsNorIsCancelledByAPackedRetry) {
  Manager& hider = hiddenUnderPackedCover();
  hider.packedRefusals().scheduleKeptPackedRetry();
  hider.packedRefusals().scheduleSolidBarFollowUp();
  EXPECT_TRUE(retryPending());
  // Replaces the pending packed retry. The follow-up has a timer of its own, so it still fires at
  // 1.5 s, well before the retry's 5 s.
  hider.packedRefusals().scheduleKeptPackedRetry();
  driver.advance(1.5);
  EXPECT_EQ(logged("WHY solid-bar follow-up re-plan"), 1);
}

TEST_F(RefusalTest, TimersDoNothingOnceTheManagerIsGone) {
  Manager& hider = hiddenUnderPackedCover();
  hider.hideReveal().retries().setLastTightGapForTesting(TightCoverGap::lostInk({"Busy"}));
  ASSERT_TRUE(hider.packedRefusals().keptPackedCoverOnStaleFrames());
  hider.packedRefusals().scheduleSolidBarFollowUp();
  // Destroys the manager while a 5 s retry and a 1.5 s follow-up are pending. `hider` refers to
  // the destroyed object from here on, so what follows may use just the log and the driver. The 10
  // s run past both due times.
  manager.reset();
  driver.advance(10);
  EXPECT_EQ(logged("WHY solid-bar follow-up re-plan"), 0);
}

// --- A reveal during a photograph ---

TEST_F(RefusalTest, ARevealDuringAPhotographTakesDownWhatTheReplanShowed) {
  Manager& hider = hiddenUnderPackedCover();
  // The pending replay and the opened glyph are filled in by hand so that there is something to
  // clear. Otherwise the checks for empty values below would pass without proving anything.
  hider.drawnIcons().setPendingReplayForTesting(DrawnIconRoutes::PendingReplay{"x0", "key", "com.busy"});
  hider.drawnIcons().setOpenedForeignGlyphForTesting("com.busy");

  // False means that the re-plan showed nothing, so the cover and its routes stay as they were.
  hider.packedRefusals().dropCoverRevealedDuringCapture(false);
  EXPECT_TRUE(hider.sweepStart().packedLayoutShowing());
  EXPECT_FALSE(hider.drawnIcons().routes().empty());

  // True means that the re-plan put a cover up after the icons had been revealed. Everything tied
  // to that picture must go with it, or clicks would still be routed by icons that are no longer
  // drawn.
  hider.packedRefusals().dropCoverRevealedDuringCapture(true);
  EXPECT_FALSE(coverUp());
  EXPECT_TRUE(hider.drawnIcons().routes().empty());
  EXPECT_FALSE(hider.drawnIcons().band().has_value());
  EXPECT_FALSE(hider.drawnIcons().pendingReplay().has_value());
  EXPECT_FALSE(hider.drawnIcons().openedForeignGlyph().has_value());
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowCountForTesting(), 0u);
  // The anchors are kept per button in static state, so each of our buttons is asked separately.
  for (const auto& button : ownButtons(hider)) EXPECT_FALSE(DodiRerDrawnAnchor::drawnRect(button.button).has_value());
  EXPECT_TRUE(DodiRerAnchorBroadcast::last().empty());
}

// --- The hide retry on stale frames, when its timer fires ---

struct HideRetryCase {
  const char* name;
  bool manualHide;
  bool armed;
  // Set when something else hid the icons while the retry was waiting.
  bool hiddenMeanwhile;
  bool hides;            // the timer's collapse runs and hides
  int completionCalls;   // the stored completion of a manual hide
  bool completionKept;   // still stored afterwards
};

class RefusalHideRetryTest : public RefusalTest, public ::testing::WithParamInterface<HideRetryCase> {};

// When the timer fires, the retry hides if the hide was manual or the setting is armed, and if the
// icons are not hidden yet. The armed setting is changed before the timer starts, and a manual
// hide goes ahead without it.
TEST_P(RefusalHideRetryTest, HidesOnlyWhenStillWantedAndNotHiddenAlready) {
  const HideRetryCase& row = GetParam();
  Manager& hider = makeManager();
  // Past the launch restore, which would hide an armed bar by itself.
  driver.advance(2);
  driver.runUntilIdle();
  arm(row.armed);
  // Two overlapping boxes count as stale frames, so the call below agrees to a retry. It reads the
  // last hide attempt's gap, not the last tight gap.
  hider.hideReveal().retries().setLastHideAttemptGapForTesting(TightCoverGap::overlappingBoxes({"A", "B"}));
  ASSERT_TRUE(hider.hideReveal().retryHideOnStaleFrames(false, row.manualHide));
  std::vector<bool> answers;
  hider.hideReveal().setManualHideCompletionForTesting([&answers](bool hidden) { answers.push_back(hidden); });
  // Sets the collapsed flag without putting a cover up. That is why the two rows already hidden
  // expect collapsed() to be true and coverUp() to be false: the timer must not add a cover of its
  // own.
  if (row.hiddenMeanwhile) hider.hideReveal().setCollapsedForTesting(true);

  driver.advance(5);
  driver.runUntilIdle();

  EXPECT_EQ(coverUp(), row.hides);
  EXPECT_EQ(hider.collapsed(), row.hides || row.hiddenMeanwhile);
  // In manualHides the stored completion is called once and dropped. In armedHides the hide drops
  // it without calling it, so the count is 0 and nothing is kept. Where no hide runs, it stays
  // stored.
  EXPECT_EQ(static_cast<int>(answers.size()), row.completionCalls);
  EXPECT_EQ(hider.hideReveal().manualHideCompletionKept(), row.completionKept);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Refusal, RefusalHideRetryTest, ::testing::Values(
  //             name                    manual armed  hidden hides  calls kept
  HideRetryCase{"manualHides",           true,  false, false, true,  1,    false},
  HideRetryCase{"manualAlreadyHidden",   true,  true,  true,  false, 0,    true},
  HideRetryCase{"armedHides",            false, true,  false, true,  0,    false},
  HideRetryCase{"armedAlreadyHidden",    false, true,  true,  false, 0,    true},
  HideRetryCase{"notArmed",              false, false, false, false, 0,    true}
), [](const ::testing::TestParamInfo<HideRetryCase>& info) { return std::string(info.param.name); });
// clang-format on

// --- How refusals and gaps print in the log ---

TEST(RefusalPrintedTest, CaseNamesWithTheirPayloads) {
  struct Case {
    std::string printed;
    std::string expected;
  };
  // The expected texts fix the log format: numbers of points carry a decimal (36 prints as 36.0),
  // counts do not, strings are quoted and escaped, lists stand in brackets even when empty, and a
  // case without a payload is its bare name. Other tests match whole log lines made from these
  // texts, so a change here breaks them too.
  const std::vector<Case> cases{
      {TightCoverGap::capture(CaptureGap::notGranted()).printed(), "capture(notGranted)"},
      {TightCoverGap::capture(CaptureGap::failed("asSeen")).printed(), "capture(failed(\"asSeen\"))"},
      {TightCoverGap::overlappingBoxes({"A", "B"}).printed(), "overlappingBoxes([\"A\", \"B\"])"},
      {TightCoverGap::unclaimedInk(3).printed(), "unclaimedInk(columns: 3)"},
      {TightCoverGap::plan(DodiRerTightCoverPlan::Gap::tooNarrow(12.5)).printed(), "plan(tooNarrow(12.5))"},
      {TightCoverGap::plan(DodiRerTightCoverPlan::Gap::noOwnIcons()).printed(), "plan(noOwnIcons)"},
      {TightCoverGap::compose("no room").printed(), "compose(\"no room\")"},
      {TightCoverGap::drewFewer(2, 5).printed(), "drewFewer(drawn: 2, of: 5)"},
      {TightCoverGap::barDimmed({}).printed(), "barDimmed([])"},
      {TightCoverGap::solidBar().printed(), "solidBar"},
      // Names come from other applications; a line break must not start a new log line.
      {TightCoverGap::lostInk({"Evil\nNOTICE \"x\""}).printed(), "lostInk([\"Evil\\nNOTICE \\\"x\\\"\"])"},
      {CoverRefusal::regionTooNarrow(-3).printed(), "regionTooNarrow(-3.0)"},
      {CoverRefusal::essentialInside({"Clock"}).printed(), "essentialInside([\"Clock\"])"},
      {CoverRefusal::fill(CoverFillGap::barHeightNotMeasured(36)).printed(), "fill(barHeightNotMeasured(36.0))"},
      {CoverRefusal::fill(CoverFillGap::noWallpaperSource("Dune")).printed(), "fill(noWallpaperSource(\"Dune\"))"},
      {CoverRefusal::fill(CoverFillGap::reducedTransparency()).printed(), "fill(reducedTransparency)"},
      {CoverRefusal::barNotOnScreen().printed(), "barNotOnScreen"},
  };
  for (const Case& row : cases) EXPECT_EQ(row.printed, row.expected);
}

}  // namespace
