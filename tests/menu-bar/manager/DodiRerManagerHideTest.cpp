/*
 * Exercises the hide itself and its way back: which method collapse picks, how refusals are
 * retried or reported, and what reveal, the hot key and revalidation do to a hide. A packed show
 * is scripted to fail with a chosen gap, so the tests see what stands in for it. Callers pass
 * collapse a callback whose answers are collected in a vector, which shows both the value and that
 * it came once. Retries and the lifting of a cover are timed, so tests run the queue for work that
 * is due and advance the clock for the rest.
 */
#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/StatusItem.h"
#include "platform/WindowServer.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every packed show is refused with `gap`.
void refusePackedShows(const TightCoverGap& gap) {
  // The script answers inside the call and keeps its own copy of the gap, so it outlives the
  // caller's argument and serves each later retry with the same refusal.
  packedScript().showTight = [gap](const TightCoverInputs&, bool, auto done) {
    done(std::unexpected(gap));
  };
}

using managertest::ManagerWorldTest;
using Kind = HideNotice::Kind;

// How a hide took effect, if it did.
enum class Method { none, separator, plainCover };

// One row: the system and settings a hide meets, then what must come of it. The fields up to
// safeToCollapse are input, the rest expectation.
struct CollapseCase {
  const char* name;
  int macOS;
  bool grant;
  bool notch;
  bool tight;
  bool inFlight;
  bool revalidating;
  bool safeToCollapse;  // below 27; false leaves the callback absent
  Method method;
  bool packedTried;  // the answer came on a later turn, after the packed cover's try
  bool hidden;
  std::optional<Kind> notice;
  bool placementWarned;
};

class CollapseTableTest : public ManagerWorldTest, public ::testing::WithParamInterface<CollapseCase> {};

// Below 27 the separator widens if the callback says so. On 27 the packed cover is tried only with
// the grant, no plan in flight, and either tight spacing on or no notch to hide beside. A notched
// display falls back to the plain cover; without a notch there is no fallback, so the hide fails
// with a notice. Revalidating silences the warning and the notice.
TEST_P(CollapseTableTest, PicksTheMethodAndAnswersOnce) {
  const CollapseCase& row = GetParam();
  useMacOS(row.macOS);
  if (!row.notch) driver.setNotch(1, 0);
  if (row.grant) driver.grant(sim::Permission::screenRecording);
  AppSettings::shared().store().set(HideSettings::kTightSpacingKey, row.tight);
  Manager& hider = makeManager();
  int warnings = 0;
  int applied = 0;
  hider.hooks.onPlacementUnsafe = [&warnings] { ++warnings; };
  hider.hooks.onHideApplied = [&applied] { ++applied; };
  if (row.safeToCollapse) hider.hooks.safeToCollapse = [] { return true; };
  if (row.inFlight) hider.sweepStart().setTightInFlight(true);
  // The packed cover, when tried, is refused; which cover stands in is what is tested here.
  refusePackedShows(TightCoverGap::compose("refused for the test"));
  // Lets start-up finish first, so that work left over from creating the manager cannot be
  // mistaken for a late answer from the hide.
  driver.runUntilIdle();

  std::vector<bool> answers;
  hider.collapse(row.revalidating, false, [&answers](bool hidden) { answers.push_back(hidden); });
  // Sampled before the queue runs. A plain cover, a separator or an early refusal answers inside
  // collapse; a packed try answers on a later turn even though the script refuses at once.
  const bool answeredAtOnce = !answers.empty();
  driver.runUntilIdle();

  EXPECT_EQ(!answeredAtOnce, row.packedTried);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers.front(), row.hidden);
  EXPECT_EQ(hider.collapsed(), row.hidden);
  EXPECT_EQ(applied, row.hidden ? 1 : 0);
  // Both methods are checked in each row, so a hide that widened the separator and also put up a
  // cover would fail.
  const bool separatorWide = hider.separatorItem->length() == Manager::kCollapsedLength;
  const bool coverUp = hider.cover && hider.cover->shownRegion().has_value();
  EXPECT_EQ(separatorWide, row.method == Method::separator);
  EXPECT_EQ(coverUp, row.method == Method::plainCover);
  if (row.notice) {
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().kind, *row.notice);
    EXPECT_EQ(logged("NOTICE " + std::string(notices.front().kindName())), 1);
  } else {
    EXPECT_TRUE(notices.empty());
  }
  // The manager's own count has to agree with what reached the listener, in rows without a notice
  // as well.
  EXPECT_EQ(hider.hideReveal().noticesEmitted(), static_cast<int>(notices.size()));
  EXPECT_EQ(warnings, row.placementWarned ? 1 : 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Hide, CollapseTableTest, ::testing::Values(
  //            name                           os  grant  notch  tight  inFlt  reval  safe   method               packed hidden notice                           warned
  CollapseCase{"classicWidensSeparator",       26, false, true,  false, false, false, true,  Method::separator,   false, true,  std::nullopt,                     false},
  CollapseCase{"classicUnsafeWarns",           26, false, true,  false, false, false, false, Method::none,        false, false, std::nullopt,                     true},
  CollapseCase{"classicUnsafeRevalidating",    26, false, true,  false, false, true,  false, Method::none,        false, false, std::nullopt,                     false},
  CollapseCase{"noGrantNotchedPlain",          27, false, true,  true,  false, false, false, Method::plainCover,  false, true,  std::nullopt,                     false},
  CollapseCase{"noGrantNoNotchAsksForGrant",   27, false, false, false, false, false, false, Method::none,        false, false, Kind::photoHideNeedsGrant,        false},
  CollapseCase{"noGrantNoNotchRevalidating",   27, false, false, false, false, true,  false, Method::none,        false, false, std::nullopt,                     false},
  CollapseCase{"tightOffNotchedPlain",         27, true,  true,  false, false, false, false, Method::plainCover,  false, true,  std::nullopt,                     false},
  CollapseCase{"tightOnTriesPackedFirst",      27, true,  true,  true,  false, false, false, Method::plainCover,  true,  true,  std::nullopt,                     false},
  CollapseCase{"tightOnPlanInFlightPlain",     27, true,  true,  true,  true,  false, false, Method::plainCover,  false, true,  std::nullopt,                     false},
  CollapseCase{"noNotchTriesPackedThenRefused",27, true,  false, false, false, false, false, Method::none,        true,  false, Kind::coverRefused,               false}
), [](const ::testing::TestParamInfo<CollapseCase>& info) { return std::string(info.param.name); });
// clang-format on

class DodiRerManagerHideTest : public ManagerWorldTest {
 protected:
  // A hide that is up under the plain cover (macOS 27, notched, no grant).
  Manager& hiddenUnderPlainCover() {
    // Relies on the fixture's defaults: with no Screen Recording grant, the packed cover is not
    // tried and the plain one goes up within the call, so no queue run is needed after collapse.
    Manager& hider = makeManager();
    driver.runUntilIdle();
    hider.collapse(false, false, nullptr);
    EXPECT_TRUE(hider.collapsed());
    return hider;
  }
  // The sweep the manager drives on 27; made here when the manager has none yet.
  static DodiRerSweep& sweepOf(Manager& hider) {
    if (!hider.sweepDriver().spacer()) hider.sweepDriver().setSpacerForTesting(std::make_unique<DodiRerSweep>());
    return *hider.sweepDriver().spacer();
  }
  static bool coverUp(const Manager& hider) { return hider.cover && hider.cover->shownRegion().has_value(); }
  // Packed cover wanted and Screen Recording granted on the notched display.
  void wantPacked() {
    driver.grant(sim::Permission::screenRecording);
    AppSettings::shared().store().set(HideSettings::kTightSpacingKey, true);
  }
};

TEST_F(DodiRerManagerHideTest, AHideWhileHiddenAnswersTrueAndChangesNothing) {
  Manager& hider = hiddenUnderPlainCover();
  // Kept for comparison, since a second hide must neither move nor resize the cover.
  const auto region = hider.cover->shownRegion();
  std::vector<bool> answers;
  hider.collapse(false, false, [&answers](bool hidden) { answers.push_back(hidden); });
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(hider.cover->shownRegion(), region);
}

TEST_F(DodiRerManagerHideTest, ThePlainCoverRemembersWhatItCovers) {
  Manager& hider = makeManager();
  driver.runUntilIdle();
  ASSERT_TRUE(hider.hideReveal().coverPlanInputs().has_value());
  EXPECT_TRUE(hider.hideReveal().coverPlanInputs()->notchRightEdge.has_value());
  hider.collapse(false, false, nullptr);
  ASSERT_TRUE(coverUp(hider));
  // The first hide is there to learn the region. The two items are then placed relative to it: one
  // from 4 to 24 pt inside the left edge, one starting 30 pt past the right edge.
  const CoverRegion region = *hider.cover->shownRegion();
  DodiRerBarItem inside;
  inside.key = "inside";
  inside.frame = platform::Rect::make(region.minX + 4, 0, 20, 24);
  DodiRerBarItem outside;
  outside.key = "outside";
  outside.frame = platform::Rect::make(region.maxX + 30, 0, 20, 24);
  hider.reveal(__LINE__);
  // The cache is filled while the bar is revealed, so that the next hide computes its covered keys
  // from these two items.
  hider.barCache().replace({inside, outside});
  hider.collapse(false, false, nullptr);
  EXPECT_EQ(hider.listMemory().coveredKeys(), std::vector<std::string>{"inside"});
}

TEST_F(DodiRerManagerHideTest, WithoutAScreenTheFillLogsAndAnswersFalse) {
  Manager& hider = makeManager();
  driver.runUntilIdle();
  // With the display gone there is nothing to plan a cover from. The callback must still be
  // answered, or a caller would wait forever.
  driver.removeDisplay(1);
  driver.runUntilIdle();
  std::vector<bool> answers;
  hider.collapse(false, false, [&answers](bool hidden) { answers.push_back(hidden); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(logged("FILL no inputs  collapsed false"), 1);
  EXPECT_TRUE(notices.empty());
}

TEST_F(DodiRerManagerHideTest, ARevealWithTheSweepUpHoldsTheCoverForThreeTenths) {
  Manager& hider = hiddenUnderPlainCover();
  // Marks the sweep as up without running one. That alone makes reveal take the slower path, in
  // which the cover outlasts the hidden state.
  sweepOf(hider).stateForTesting().isUp = true;
  hider.reveal(__LINE__);
  // The state flips at once while the cover stays up, so for 0.3 s collapsed() is false with a
  // cover still on screen.
  EXPECT_FALSE(hider.collapsed());
  EXPECT_TRUE(hider.hideReveal().revealDropPending());
  EXPECT_FALSE(hider.sweepDriver().spacer()->isUp());
  EXPECT_EQ(logged("SWEEP down  reason reveal"), 1);
  EXPECT_EQ(logged(" - sweep down, cover lifts in 0.3 s"), 1);

  driver.advance(0.2);
  std::vector<bool> answers;
  // At 0.2 s the drop is still pending, and a hide in that window is turned down with false
  // instead of being queued.
  hider.collapse(false, false, [&answers](bool hidden) { answers.push_back(hidden); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_TRUE(coverUp(hider));

  driver.advance(0.1);
  EXPECT_FALSE(hider.hideReveal().revealDropPending());
  EXPECT_FALSE(coverUp(hider));
  // Once the cover has lifted, the same call succeeds. The earlier refusal left nothing behind
  // that blocks it.
  hider.collapse(false, false, [&answers](bool hidden) { answers.push_back(hidden); });
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(DodiRerManagerHideTest, TwoRevealsWithTheSweepUpLiftTheCoverOnceAfterTheLast) {
  Manager& hider = hiddenUnderPlainCover();
  sweepOf(hider).stateForTesting().isUp = true;
  hider.reveal(1);
  driver.advance(0.1);
  // The first reveal took the sweep down, so it is marked up again to send the second reveal
  // through the delayed path too.
  hider.sweepDriver().spacer()->stateForTesting().isUp = true;
  hider.reveal(2);
  const int takedownsBefore = logged("TAKEDOWN hidePrimary");

  // This brings the clock to 0.35 s. The first reveal was due at 0.3 s, but the second, made at
  // 0.1 s, moves the lift to 0.4 s, which the next 0.05 s reaches.
  driver.advance(0.25);  // the first reveal's step is due now, and void
  EXPECT_TRUE(coverUp(hider));
  EXPECT_TRUE(hider.hideReveal().revealDropPending());
  driver.advance(0.05);
  EXPECT_FALSE(coverUp(hider));
  // A generous extra second catches a stale step that would take the cover down again.
  driver.advance(1);
  EXPECT_EQ(logged("TAKEDOWN hidePrimary") - takedownsBefore, 1);
}

TEST_F(DodiRerManagerHideTest, StaleFramesRetryFiveSecondsApartThreeTimesAndAnswerAManualHideOnce) {
  wantPacked();
  Manager& hider = makeManager();
  driver.runUntilIdle();
  // The packed try keeps seeing icons the photograph lost.
  refusePackedShows(TightCoverGap::lostInk({"Busy"}));
  std::vector<bool> answers;
  // The second argument marks the hide as manual. Such a hide gets no answer while retries are
  // pending, because the outcome is still open.
  hider.collapse(false, true, [&answers](bool hidden) { answers.push_back(hidden); });
  driver.runUntilIdle();
  EXPECT_EQ(logged("WHY hide waits - frames disagree with the photo, retry 1 in 5 s"), 1);
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(coverUp(hider));

  // Each retry is checked from both sides of its due time: nothing at 4.9 s, the log line at 5.0
  // s. Retry 1 was logged at the start, so retries 2 and 3 are logged at 5 and 10 s.
  for (int retry = 2; retry <= 3; ++retry) {
    driver.advance(4.9);
    EXPECT_EQ(logged("retry " + std::to_string(retry) + " in 5 s"), 0);
    driver.advance(0.1);
    driver.runUntilIdle();
    EXPECT_EQ(logged("retry " + std::to_string(retry) + " in 5 s"), 1);
    EXPECT_TRUE(answers.empty());
  }
  // The third retry's refusal gives up on the photograph and falls back to the plain cover.
  driver.advance(5);
  driver.runUntilIdle();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(coverUp(hider));
  EXPECT_EQ(logged("in 5 s"), 3);
  // The plain cover stands in for good, and the user hears why the packed one could not.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices.front(), HideNotice::tightRefused(TightCoverGap::lostInk({"Busy"})));
  // Long enough for several more five-second retries, had any been left running; the callback must
  // not be called again.
  driver.advance(30);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(DodiRerManagerHideTest, AStaleFrameRetryOfAnUnarmedHideDoesNothing) {
  wantPacked();
  Manager& hider = makeManager();
  driver.runUntilIdle();
  // Ink that no item claims counts as stale frames just as lost ink does, so it starts the same
  // five-second retry.
  refusePackedShows(TightCoverGap::unclaimedInk(12));
  std::vector<bool> answers;
  hider.collapse(false, false, [&answers](bool hidden) { answers.push_back(hidden); });
  driver.runUntilIdle();
  EXPECT_EQ(answers, std::vector<bool>{false});  // a hide that is not manual hears at once
  EXPECT_EQ(logged("retry 1 in 5 s"), 1);
  // The armed setting was never turned on, and the hide was not manual. The timer still fires, but
  // it finds no reason to hide, so neither a hide nor a second retry follows.
  driver.advance(5);
  driver.runUntilIdle();
  EXPECT_FALSE(hider.collapsed());
  EXPECT_EQ(logged("retry 2 in 5 s"), 0);
}

TEST_F(DodiRerManagerHideTest, OtherPackedGapsFallBackAtOnce) {
  wantPacked();
  Manager& hider = makeManager();
  driver.runUntilIdle();
  // Drawing 2 of 5 icons is not a disagreement about frames, so there is no waiting: a manual hide
  // gets its true from the plain cover straight away.
  refusePackedShows(TightCoverGap::drewFewer(2, 5));
  std::vector<bool> answers;
  hider.collapse(false, true, [&answers](bool hidden) { answers.push_back(hidden); });
  driver.runUntilIdle();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(logged("WHY hide waits"), 0);
  // The plain cover stands in; the packed one is tried again.
  EXPECT_TRUE(hider.hideReveal().retries().retryTimer() != nullptr);
}

// How many fallback retries have already been used, which gap the packed show reports, and whether
// that leads to another try or to a notice.
struct FallbackCase {
  int retriesSoFar;
  std::optional<TightCoverGap> lastGap;
  bool noticeRaised;
  bool retryScheduled;
};

class FallbackRetryTest : public ManagerWorldTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FallbackRetryTest, GivesUpWithTheLastGapAfterMoreThanTwo) {
  const FallbackCase& row = GetParam();
  driver.grant(sim::Permission::screenRecording);
  AppSettings::shared().store().set(HideSettings::kTightSpacingKey, true);
  Manager& hider = makeManager();
  driver.runUntilIdle();
  // Presets the counter instead of living through the earlier retries.
  hider.hideReveal().retries().setFallbackRetriesForTesting(row.retriesSoFar);
  // The packed show records the row's gap; a solid bar records none.
  refusePackedShows(row.lastGap.value_or(TightCoverGap::solidBar()));
  hider.collapse(false, false, nullptr);
  driver.runUntilIdle();
  ASSERT_TRUE(hider.collapsed());
  // Two used retries still allow another; at three the limit is passed and no timer is set. The
  // bar is hidden under the plain cover either way.
  EXPECT_EQ(hider.hideReveal().retries().retryTimer() != nullptr, row.retryScheduled);
  if (row.noticeRaised) {
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front(), HideNotice::tightRefused(*row.lastGap));
    EXPECT_EQ(logged("NOTICE tightRefused"), 1);
  } else {
    EXPECT_TRUE(notices.empty());
  }
}

// The last row has passed the limit too, but a solid bar leaves no gap to report, so it ends with
// neither a timer nor a notice.
INSTANTIATE_TEST_SUITE_P(Hide, FallbackRetryTest,
                         ::testing::Values(FallbackCase{2, TightCoverGap::drewFewer(2, 5), false, true},
                                           FallbackCase{3, TightCoverGap::drewFewer(2, 5), true, false},
                                           FallbackCase{3, std::nullopt, false, false}));

TEST_F(DodiRerManagerHideTest, ARevealWhileThePackedHideWaitsIsNotLost) {
  wantPacked();
  Manager& hider = makeManager();
  driver.runUntilIdle();
  std::vector<bool> answers;
  hider.collapse(false, true, [&answers](bool hidden) { answers.push_back(hidden); });
  // The try has begun but its answer waits in the queue, which opens the gap in which the reveal
  // has to land.
  ASSERT_TRUE(hider.sweepStart().tightInFlight());
  hider.reveal(__LINE__);  // before the photograph answers
  driver.runUntilIdle();
  // The waiting caller is told false exactly once. The late result must not put up a cover, start
  // a retry or leave the in-flight mark set, since that mark would hold up later hides.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(hider.collapsed());
  EXPECT_FALSE(coverUp(hider));  // no fall-back to the plain cover either
  EXPECT_FALSE(hider.sweepStart().tightInFlight());
  EXPECT_TRUE(hider.hideReveal().retries().retryTimer() == nullptr);

  // The next hide works as usual.
  hider.collapse(false, true, [&answers](bool hidden) { answers.push_back(hidden); });
  driver.runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(DodiRerManagerHideTest, BelowTwentySevenTheSeparatorPushesItemsLeftOfItOffTheBar) {
  useMacOS(26);
  Manager& hider = makeManager();
  hider.hooks.safeToCollapse = [] { return true; };
  driver.runUntilIdle();
  const pid_t busy = driver.launchApp("Busy", 3);
  driver.runUntilIdle();
  // Counts the app's windows that still reach past the left edge of the screen. Pushed items move
  // to negative positions, so a window counts as gone once its right edge is at 0 or less.
  const auto busyOnBar = [busy] {
    int shown = 0;
    for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
      if (window.ownerPid == busy && window.bounds.maxX() > 0) ++shown;
    }
    return shown;
  };
  ASSERT_EQ(busyOnBar(), 3);

  hider.collapse(false, false, nullptr);
  driver.runUntilIdle();
  // The width alone does the hiding: a 3000 pt separator shoves its left neighbours off screen,
  // and returning it to variable length lets the three come back.
  EXPECT_EQ(hider.separatorItem->length(), 3000);
  EXPECT_EQ(busyOnBar(), 0);

  hider.reveal(__LINE__);
  driver.runUntilIdle();
  EXPECT_EQ(hider.separatorItem->length(), platform::StatusItem::kVariableLength);
  EXPECT_EQ(busyOnBar(), 3);
}

TEST_F(DodiRerManagerHideTest, ShowAllIconsDisarmsTheHide) {
  defaults().set(HideSettings::kArmedKey, true);
  // A leftover from an earlier tidy. Showing all icons must remove the key altogether, not just
  // set it to zero.
  defaults().set(HideSettings::kTidyPressedKey, 1);
  Manager& hider = hiddenUnderPlainCover();
  hider.showAllIcons();
  EXPECT_FALSE(hider.collapsed());
  EXPECT_EQ(defaults().boolean(HideSettings::kArmedKey), false);
  EXPECT_FALSE(defaults().object(HideSettings::kTidyPressedKey).has_value());
  EXPECT_EQ(logged("Show All Icons"), 1);
  driver.advance(2);
  EXPECT_FALSE(coverUp(hider));

  // Nothing hides again by itself: the hot key only reveals from now on.
  hider.toggleTuckFromHotKey();
  // The hot key is pressed with the bar already revealed and the hide disarmed, so six seconds
  // later it must still be showing.
  driver.advance(6);
  EXPECT_FALSE(hider.collapsed());
}

TEST_F(DodiRerManagerHideTest, TheHotKeyHidesOnlyWhileArmedAndAlwaysReveals) {
  Manager& hider = makeManager();
  driver.runUntilIdle();
  hider.toggleTuckFromHotKey();
  driver.runUntilIdle();
  EXPECT_FALSE(hider.collapsed());
  EXPECT_FALSE(coverUp(hider));

  defaults().set(HideSettings::kArmedKey, true);
  // The armed setting is read at the time of the press, so a change made after the manager was
  // created takes effect at once.
  hider.toggleTuckFromHotKey();
  EXPECT_TRUE(hider.collapsed());
  const platform::Date before = hider.hideReveal().userRevealedAt();
  // Moves the clock so that the time of the user's reveal can be strictly later than the one noted
  // before.
  driver.advance(1);
  hider.toggleTuckFromHotKey();
  EXPECT_FALSE(hider.collapsed());
  EXPECT_GT(hider.hideReveal().userRevealedAt(), before);
}

TEST_F(DodiRerManagerHideTest, ARevalidationRevealsThenHidesAgainQuietly) {
  // Below 27 the hide asks whether widening is safe, which shows exactly when it runs.
  useMacOS(26);
  Manager& hider = makeManager();
  int asked = 0;
  int warned = 0;
  // Refusing here also shows that a revalidating hide does not warn: the question is asked once
  // and the placement hook stays silent.
  hider.hooks.safeToCollapse = [&asked] {
    ++asked;
    return false;
  };
  hider.hooks.onPlacementUnsafe = [&warned] { ++warned; };
  driver.runUntilIdle();
  hider.revalidateCollapse();  // nothing hidden: nothing to do
  EXPECT_EQ(logged("REVEAL called from line"), 0);

  hider.hideReveal().setCollapsedForTesting(true);
  hider.revalidateCollapse();
  EXPECT_FALSE(hider.collapsed());
  EXPECT_EQ(logged("REVEAL called from line"), 1);
  // The second hide comes between 0.7 and 0.8 s after the reveal. Before that the question must
  // not have been asked.
  driver.advance(0.7);
  EXPECT_EQ(asked, 0);
  driver.advance(0.1);
  driver.runUntilIdle();
  EXPECT_EQ(asked, 1);  // the hide ran, and its refusal stayed quiet
  EXPECT_EQ(warned, 0);
  EXPECT_FALSE(hider.collapsed());
  EXPECT_TRUE(notices.empty());
}

TEST_F(DodiRerManagerHideTest, AClickOnTheCoveredStretchReveals) {
  Manager& hider = hiddenUnderPlainCover();
  // A hide that is up must have wired this hook; calling an empty std::function would throw.
  ASSERT_TRUE(hider.cover->hooks.onClicked);
  hider.cover->hooks.onClicked();
  EXPECT_FALSE(hider.collapsed());
  EXPECT_EQ(logged("click on the covered stretch"), 1);
  EXPECT_FALSE(coverUp(hider));
}

TEST_F(DodiRerManagerHideTest, ARefusalIsReappliedOnlyWhileArmed) {
  Manager& hider = makeManager();
  driver.runUntilIdle();
  hider.hideReveal().setUnhiddenByRefusal(true);
  hider.reapplyHideUnhiddenByRefusal("a re-home");
  EXPECT_EQ(logged("REHIDE after"), 0);
  defaults().set(HideSettings::kArmedKey, true);
  // The unarmed call before this one left the refusal mark in place, so arming the setting is
  // enough for the second call to act on it.
  hider.reapplyHideUnhiddenByRefusal("a re-home");
  EXPECT_EQ(logged("REHIDE after a re-home - a refusal had un-hidden the bar"), 1);
}

TEST_F(DodiRerManagerHideTest, TheOwnIconsCountAsEatenOnlyUnderTheShownCover) {
  Manager& hider = makeManager();
  driver.runUntilIdle();
  EXPECT_FALSE(hider.hideReveal().hideEatsOwnIcons());
  hider.collapse(false, false, nullptr);
  ASSERT_TRUE(coverUp(hider));
  EXPECT_FALSE(hider.hideReveal().hideEatsOwnIcons());
  // Starts above any real coordinate, so the assertion below the loop fails if no icon edge was
  // reported, and the region is not then set from a meaningless value.
  double leftmost = 1e9;
  for (const auto& icon : hider.hooks.coverOwnIconEdges()) leftmost = std::min(leftmost, icon.minX);
  ASSERT_LT(leftmost, 1e9);
  // A region that reaches only 2 pt into our leftmost icon leaves it alone; 10 pt eats it.
  hider.cover->shownRegionForTesting()->maxX = leftmost + 2;
  EXPECT_FALSE(hider.hideReveal().hideEatsOwnIcons());
  // The cover's right edge is moved by hand to bracket the tolerance, which lies somewhere from 2
  // to 10 pt of overlap.
  hider.cover->shownRegionForTesting()->maxX = leftmost + 10;
  EXPECT_TRUE(hider.hideReveal().hideEatsOwnIcons());
}

}  // namespace
