// Keeping a packed cover current: the re-plan runs, the checks made on an activation, the
// settled re-read and the re-read after applications start or quit, on the simulated desktop
// with the cover's photographs scripted.

#include "menu-bar/census/AppChangeWalks.h"
#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/packed/TightPlanLogic.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using Answer = DodiRerCoverController::TightLayoutAnswer;

// Base for the re-plan tests. It puts the manager under a shown packed cover, then lets a test
// move the cover's recorded edge, script the answers of later shows or start a run by hand.
class ReplanTest : public ManagerWorldTest {
 protected:
  // Busy's `items` icons beside ours under a shown packed cover; with `notched` false the
  // display has no camera housing.
  void hideUnderPackedCover(int items = 2, bool notched = true) {
    // Has to come before the hide, so that the cover is planned for a display without a housing.
    if (!notched) driver.setNotch(1, 0);
    busy_ = hideBusyUnderPackedCover(items);
    // A failed assertion in a helper leaves just the helper, and the test goes on, so a failure
    // reported here also explains the ones that follow it.
    ASSERT_TRUE(manager->collapsed());
    ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
    // The hide must have finished completely, because runA and runB set this flag themselves and
    // the tests then wait for it to clear.
    ASSERT_FALSE(manager->sweepStart().tightInFlight());
  }
  pid_t busy() const { return busy_; }

  DodiRerCoverController& cover() { return *manager->cover; }
  // Returns a reference into the live layout, so assigning to it moves the edge that the checks
  // compare with, while the cover is not planned again. It needs a cover that has a packed state.
  double& coverMinX() { return manager->cover->packed().stateForTesting()->layout.coverMinX; }

  // Every later show of the packed cover answers `answer`.
  static void scriptShows(const std::function<Answer()>& answer) {
    // Takes the place of the photographs for every later show. `answer` is called anew for each
    // show, and `done` runs before the scripted show returns, so a refusal arrives without a wait
    // for frames.
    packedScript().showTight = [answer](const TightCoverInputs&, bool, auto done) {
      done(answer());
    };
  }

  // A run as the caller starts it: `tightInFlight` set first.
  void runA(bool fromSpaceChange) {
    // The run expects its caller to have set the flag and clears it when it ends. The tests read
    // the cleared flag as the sign that the run is over.
    manager->sweepStart().setTightInFlight(true);
    manager->packedReplanning().replanShownPackedCover(fromSpaceChange);
  }
  void runB() {
    // The same agreement as in runA, for the run that starts from a plain cover.
    manager->sweepStart().setTightInFlight(true);
    manager->packedReplanning().retryPackedOverPlainCover();
  }

  // Busy brought to the front, so that its menus are the front app's.
  double activateBusy() {
    driver.activateApp(busy_);
    driver.advance(0.1);
    // Read after the activation has had 0.1 s to take effect. The value is the right end of the
    // front app's menus, in the coordinates shared by all displays.
    return manager->sweepDriver().frontmostMenusMaxX();
  }

  // A display right of the first one, on which the active bar (and so the front app's menus) is.
  void frontBarOnSecondDisplay() {
    const auto first = platform::Screens::all().front().frame;
    // The new display starts where the first one ends and has the same size, so every x on it is
    // larger than any on the first.
    const std::uint32_t second =
        driver.addDisplay(platform::Rect::make(first.maxX(), first.minY(), first.width(), first.height()));
    driver.setActiveBarDisplay(second);
    driver.advance(0.1);
  }

 private:
  // Zero until hideUnderPackedCover has run, so activateBusy and busy() come after it.
  pid_t busy_ = 0;
};

// --- Menus or items under the cover ---

struct MenusCase {
  const char* name;
  bool notched;
  double pastCoverEdge;  // how far the front app's menus end right of the cover's left edge
  bool replans;
};

class MenusUnderCoverTest : public ReplanTest, public testing::WithParamInterface<MenusCase> {};

// The menus are left alone and the cover's edge is placed relative to where they really end, so
// the test does not depend on how wide they are. One point of overlap is taken as rounding, and
// 1.5 points already asks for a re-plan.
TEST_P(MenusUnderCoverTest, MenusReachUnderTheCoverOnlyMoreThanOnePointPastItsEdge) {
  const MenusCase& row = GetParam();
  hideUnderPackedCover(2, row.notched);
  const double menusMaxX = activateBusy();
  ASSERT_GT(menusMaxX, 0);
  // With 1.5 in the row, the edge lands 1.5 points left of the menus' end, so that much of the
  // menus lies under the cover.
  coverMinX() = menusMaxX - row.pastCoverEdge;
  // Read after the setup, which may have counted changes of its own.
  const int barChanges = cover().packed().barChanges();

  EXPECT_EQ(manager->packedReplanning().replanIfMenusUnderCover(), row.replans);

  EXPECT_EQ(logged("WHY the front app's menus end at"), row.replans ? 1 : 0);
  EXPECT_EQ(logged("WHY a bar item now starts at"), 0);
  // A re-plan does two things: it reports one bar change to the cover at once, and it queues a
  // settled re-read for when the bar has come to rest. Without a re-plan neither may happen.
  EXPECT_EQ(cover().packed().barChanges(), barChanges + (row.replans ? 1 : 0));
  EXPECT_EQ(manager->packedRefreshes().settledReplanWork() != nullptr, row.replans);
}

// The last two rows use the same 40 points and differ just in the camera housing, so the housing
// alone turns the answer from yes to no.
INSTANTIATE_TEST_SUITE_P(
    Edges, MenusUnderCoverTest,
    testing::Values(MenusCase{"OnePointIsRounding", false, 1.0, false},
                    MenusCase{"OneAndAHalfReachesUnder", false, 1.5, true},
                    MenusCase{"FarUnderStillRereads", false, 40, true},
                    // Beside a camera housing the menus never reach the cover's side.
                    MenusCase{"CameraHousingNever", true, 40, false}),
    [](const testing::TestParamInfo<MenusCase>& info) { return std::string(info.param.name); });

TEST_F(ReplanTest, TheMenusLineNamesWhereTheMenusEndAndWhereTheCoverStarts) {
  hideUnderPackedCover(2, false);
  const double menusMaxX = activateBusy();
  coverMinX() = menusMaxX - 2;

  ASSERT_TRUE(manager->packedReplanning().replanIfMenusUnderCover());

  // Formats both numbers with the function the planning code offers, so the test does not fix how
  // many decimals are printed. The edge lies 2 points left of the menus' end.
  EXPECT_EQ(logged("WHY the front app's menus end at " + TightPlanLogic::number(menusMaxX) + ", under the cover from " +
                   TightPlanLogic::number(menusMaxX - 2) + " - re-plan"),
            1);
}

TEST_F(ReplanTest, MenusOnAnotherDisplayNeverCountAsUnderTheCover) {
  hideUnderPackedCover(2, false);
  activateBusy();
  frontBarOnSecondDisplay();
  const auto first = platform::Screens::all().front().frame;
  // Makes sure the case is a real one: the menus end far to the right of the cover's edge as plain
  // numbers, so comparing x values without asking for the display would report an overlap.
  ASSERT_GT(manager->sweepDriver().frontmostMenusMaxX(), first.maxX());

  // Nothing of the first bar stands left of a cover that starts at its very left.
  coverMinX() = first.minX() + 2;
  EXPECT_FALSE(manager->packedReplanning().replanIfMenusUnderCover());
  EXPECT_EQ(logged("WHY the front app's menus end at"), 0);
  EXPECT_EQ(manager->packedRefreshes().settledReplanWork(), nullptr);
}

TEST_F(ReplanTest, ABarItemLeftOfTheCoverIsNamedByTheLeftmostOne) {
  hideUnderPackedCover(2, false);
  const platform::Screen screen = platform::Screens::all().front();
  std::optional<double> leftmost;
  double rightmost = 0;
  for (const auto& frame : DodiRerBarGeometry::barItemFrames(screen)) {
    // Frames that start at or left of the screen's edge are left out, so they cannot become the
    // expected leftmost item.
    if (frame.minX() <= screen.frame.minX()) continue;
    leftmost = std::min(leftmost.value_or(frame.minX()), frame.minX());
    rightmost = std::max(rightmost, frame.maxX());
  }
  ASSERT_TRUE(leftmost.has_value());
  // The menus have to end before the edge chosen below. Otherwise the menus would be the reason
  // found and the item line would not be logged.
  ASSERT_LT(manager->sweepDriver().frontmostMenusMaxX(), rightmost);
  const int barChanges = cover().packed().barChanges();

  // With the edge at the right end of the last item, each item counted above starts left of the
  // cover. The log must still name the leftmost and not the first one found.
  coverMinX() = rightmost;
  EXPECT_TRUE(manager->packedReplanning().replanIfMenusUnderCover());
  EXPECT_EQ(logged("WHY the front app's menus end at"), 0);
  EXPECT_EQ(logged("WHY a bar item now starts at " + TightPlanLogic::number(*leftmost) + ", left of the cover from " +
                   TightPlanLogic::number(rightmost) + " - re-plan"),
            1);
  EXPECT_EQ(cover().packed().barChanges(), barChanges + 1);
  EXPECT_NE(manager->packedRefreshes().settledReplanWork(), nullptr);
}

TEST_F(ReplanTest, NothingIsCheckedWithoutAShownPackedCover) {
  hideUnderPackedCover(2, false);
  const double menusMaxX = activateBusy();
  // 40 points under the cover would ask for a re-plan, as the table above shows. It is set while
  // the cover is still up, because the layout belongs to the shown cover.
  coverMinX() = menusMaxX - 40;

  manager->reveal(__LINE__);
  driver.advance(0.1);
  EXPECT_FALSE(manager->packedReplanning().replanIfMenusUnderCover());
  EXPECT_EQ(logged("WHY the front app's menus end at"), 0);
}

// --- Items around the cover moved ---

TEST_F(ReplanTest, AFenceChangeIsActedOnOnlyWhenTheSameIdsAreSeenAtTwoActivationsInARow) {
  hideUnderPackedCover(3);
  std::vector<std::string> foreign;
  for (const auto& [id, route] : manager->drawnIcons().routes()) {
    // Leaves out the first letter, so the match does not depend on whether the bundle ID writes it
    // large or small.
    const bool busys = route.bundleID.find("usy") != std::string::npos;
    // Collected in the order of the routes. The ids that wait are compared with this list as a
    // whole further down, so both the ids and their order have to agree.
    if (route.kind == replay::TightRoute::Kind::foreign && busys) foreign.push_back(id);
  }
  ASSERT_GE(foreign.size(), 2u);
  const int barChanges = cover().packed().barChanges();

  // Nothing moved: nothing waits.
  manager->packedReplanning().checkTightFenceAfterActivation();
  EXPECT_FALSE(manager->packedReplanning().pendingFenceChanges().has_value());

  // Busy's drawn icons go away, and an earlier activation saw something else: only waiting.
  for (const auto item : driver.itemsOf(busy())) ASSERT_TRUE(driver.removeItem(item));
  driver.advance(0.1);
  // An id that is not among the missing ones. The check has to replace it with what it sees now
  // and go on waiting. If it merely noticed that something was already waiting, it would act one
  // activation too early.
  manager->packedReplanning().setPendingFenceChangesForTesting({"x99"});
  manager->packedReplanning().checkTightFenceAfterActivation();
  ASSERT_TRUE(manager->packedReplanning().pendingFenceChanges().has_value());
  EXPECT_EQ(*manager->packedReplanning().pendingFenceChanges(), foreign);
  EXPECT_EQ(cover().packed().barChanges(), barChanges);

  // The same ids at the next activation: one fresh reading and one layout re-read.
  driver.advance(1);
  // The clock has moved on by 1 s, so a new reading of the bar gets a later stamp than this one
  // and can be told from a cached one.
  const platform::Date before = manager->barCache().stamp();
  manager->packedReplanning().checkTightFenceAfterActivation();
  EXPECT_FALSE(manager->packedReplanning().pendingFenceChanges().has_value());
  EXPECT_GT(manager->barCache().stamp(), before);
  // One change for the whole list of ids, not one for each icon that went away.
  EXPECT_EQ(cover().packed().barChanges(), barChanges + 1);
}

TEST_F(ReplanTest, AFenceCheckWithoutOurIconsInThePictureForgetsWhatWaited) {
  hideUnderPackedCover(3);
  manager->packedReplanning().setPendingFenceChangesForTesting({"x0"});
  // Without our own icons among the routes the check has nothing to measure from. The ids that
  // waited are dropped and not kept for later, when they could match by accident.
  std::erase_if(manager->drawnIcons().routesForTesting(),
                [](const auto& entry) { return entry.second.kind == replay::TightRoute::Kind::own; });

  manager->packedReplanning().checkTightFenceAfterActivation();

  EXPECT_FALSE(manager->packedReplanning().pendingFenceChanges().has_value());
}

// --- The backdrop after an activation ---

TEST_F(ReplanTest, ActivationsRepaintTheBackdropAtMostOnceEveryTwelveSeconds) {
  hideUnderPackedCover(2, false);
  int repaints = 0;
  // Counts the repaints and answers at once with an empty result, so no repaint is still running
  // when the next one is asked for.
  packedScript().refreshBackdrop = [&repaints](auto done) {
    ++repaints;
    done({});
  };
  activateBusy();
  driver.advance(3);
  manager->sweepDriver().spacer()->down("test");  // a settling sweep would only queue the repaint

  manager->packedReplanning().refreshTightPixelsOnActivation();
  driver.advance(0.1);
  EXPECT_EQ(repaints, 1);
  const platform::TimeInterval first = manager->packedReplanning().lastActivationRefresh();
  // The stamp is the time of the call, and the clock has since moved on by 0.1 s.
  EXPECT_DOUBLE_EQ(first, platform::Clock::uptime() - 0.1);

  driver.advance(4.9);  // 5 s after the first
  // Asked at 5 s and again at 11.9 s, both within the twelve seconds.
  manager->packedReplanning().refreshTightPixelsOnActivation();
  driver.advance(6.9);  // 11.9 s after the first
  manager->packedReplanning().refreshTightPixelsOnActivation();
  EXPECT_EQ(repaints, 1);
  // An activation that is turned away must not move the stamp. If it did, someone switching
  // applications every few seconds would put the repaint off without end.
  EXPECT_DOUBLE_EQ(manager->packedReplanning().lastActivationRefresh(), first);

  driver.advance(0.1);  // 12 s after the first
  manager->packedReplanning().refreshTightPixelsOnActivation();
  driver.advance(0.1);
  EXPECT_EQ(repaints, 2);
}

TEST_F(ReplanTest, NoBackdropRepaintWhileTheFrontMenusAreOnAnotherDisplay) {
  hideUnderPackedCover(2, false);
  activateBusy();
  frontBarOnSecondDisplay();
  // Longer than the twelve seconds, so the interval cannot be what holds the repaint back.
  driver.advance(20);

  manager->packedReplanning().refreshTightPixelsOnActivation();

  // Zero is the value before the first repaint, so it shows that none was started.
  EXPECT_EQ(manager->packedReplanning().lastActivationRefresh(), 0);
}

// --- The settled re-read ---

TEST_F(ReplanTest, TenSettledCallsWithinHalfASecondGiveOneReReadOneSecondAfterTheLast) {
  hideUnderPackedCover();
  const int barChanges = cover().packed().barChanges();
  for (int call = 0; call < 10; ++call) {
    // Steps of 1/32 s add up without rounding in binary, as do the 15/16 and 1/16 s below. Nine
    // steps take 0.28125 s, and the re-read is then due exactly 1 s after the tenth call, not
    // after the first.
    if (call > 0) driver.advance(0.03125);
    manager->packedRefreshes().scheduleSettledReplan();
  }

  driver.advance(0.9375);
  EXPECT_EQ(logged("REPLAN settled - the bar was moving, reading it again"), 0);
  driver.advance(0.0625);
  EXPECT_EQ(logged("REPLAN settled - the bar was moving, reading it again"), 1);
  EXPECT_EQ(cover().packed().barChanges(), barChanges + 1);
  // The finished work is let go, so other code can take a null pointer to mean that nothing is
  // waiting.
  EXPECT_EQ(manager->packedRefreshes().settledReplanWork(), nullptr);

  driver.advance(5);
  EXPECT_EQ(logged("REPLAN settled"), 1);
}

TEST_F(ReplanTest, TheSettledReReadDoesNothingOnceTheIconsAreShown) {
  hideUnderPackedCover();
  manager->packedRefreshes().scheduleSettledReplan();
  // The re-read was queued for a cover that is now gone. Revealing the icons has to stop it, or it
  // would read the bar for a layout that is not shown.
  manager->reveal(__LINE__);

  driver.advance(2);

  EXPECT_EQ(logged("REPLAN settled"), 0);
  EXPECT_EQ(manager->packedRefreshes().settledReplanWork(), nullptr);
}

// --- Run A: re-planning a shown packed cover ---

TEST_F(ReplanTest, ASuccessfulRunResetsTheRetriesAndServesTheQueuedLayoutRefresh) {
  hideUnderPackedCover();
  // Both values are set so that the run has something to clean up: a retry count to reset and a
  // layout refresh that was queued while no run could serve it.
  manager->hideReveal().retries().setFallbackRetriesForTesting(2);
  manager->packedRefreshes().setTightLayoutRefreshPending(true);
  const int barChanges = cover().packed().barChanges();

  runA(false);
  driver.advance(0.5);

  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_TRUE(manager->sweepStart().packedLayoutShowing());
  EXPECT_EQ(manager->hideReveal().retries().fallbackRetries(), 0);
  // At least one more change, for the queued refresh. The exact number is left open.
  EXPECT_GE(cover().packed().barChanges(), barChanges + 1);
}

TEST_F(ReplanTest, ARevealWhileRunAPhotographsDropsTheCoverAndChangesNothingElse) {
  hideUnderPackedCover();
  std::function<void(Answer)> held;
  std::optional<TightCoverInputs> asked;
  packedScript().showTight = [&](const TightCoverInputs& inputs, bool, auto done) {
    asked = inputs;
    // Keeps the callback and does not call it, which holds the run in the middle of its photograph
    // until the test lets it go on.
    held = done;
  };
  runA(false);
  driver.advance(0.5);
  ASSERT_TRUE(held);
  // The reveal falls between the request and its answer, the one moment when the run cannot yet
  // know of it.
  manager->reveal(__LINE__);
  driver.advance(0.1);
  // Answers with a plan that fits the request, so the run gets a success. The cover is then
  // dropped because of the reveal alone and not because of a refusal, hence no retry and no KEPT
  // or UNHID line.
  held(planFromRequest(*asked));
  driver.advance(0.5);

  EXPECT_FALSE(manager->collapsed());
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_FALSE(cover().shownRegion().has_value());
  EXPECT_EQ(manager->hideReveal().retries().retryTimer(), nullptr);
  EXPECT_EQ(logged("TIGHT dropped - the icons were revealed"), 1);
  EXPECT_EQ(logged("KEPT"), 0);
  EXPECT_EQ(logged("UNHID"), 0);
}

TEST_F(ReplanTest, ARefusalWhileTheBarMovesScreensKeepsTheCoverAndReadsTheLayoutTwoSecondsLater) {
  hideUnderPackedCover();
  Manager* made = manager.get();
  scriptShows([made] {
    // Set as the answer is given, so the run finds it when it comes to handle this refusal. The
    // gap itself is an ordinary one, and without the flag it would lead to the plain cover.
    made->packedPlanning().setLastPlanRefusedMidMoveForTesting(true);
    return Answer(std::unexpected(TightCoverGap::compose("the bar moved")));
  });

  runA(false);
  driver.advance(0.1);
  ASSERT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_EQ(logged("WHY re-plan kept the packed cover - the bar is moving screens"), 1);
  // Taken after the run, so that it counts just the delayed layout read.
  const int barChanges = cover().packed().barChanges();
  EXPECT_TRUE(manager->collapsed());
  EXPECT_TRUE(cover().shownRegion().has_value());

  // 0.1 s have passed since the run started, so this reaches 1.9 s and the next step 2.1 s. The
  // read is due 2 s after the refusal.
  driver.advance(1.8);
  EXPECT_EQ(cover().packed().barChanges(), barChanges);
  driver.advance(0.2);
  EXPECT_EQ(cover().packed().barChanges(), barChanges + 1);
}

TEST_F(ReplanTest, ASpaceReturnRefusedForStaleFramesReSweepsOnceThenGoesToTheTimedRetry) {
  hideUnderPackedCover();
  // Lost ink counts as stale frames, and every show in this test gives the same refusal, so both
  // runs fail for the same reason.
  scriptShows([] { return Answer(std::unexpected(TightCoverGap::lostInk({"Busy"}))); });
  // The sweep's generation rises when a sweep starts, which shows that the sweep was really run
  // again and not just logged.
  const int sweepGeneration = manager->sweepDriver().spacer()->stateForTesting().generation;

  runA(true);
  driver.advance(0.5);
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_EQ(manager->packedReplanning().spaceReturnReplans(), 1);
  EXPECT_EQ(logged("WHY space-return re-plan kept the packed cover and re-runs the sweep under it"), 1);
  EXPECT_GT(manager->sweepDriver().spacer()->stateForTesting().generation, sweepGeneration);
  EXPECT_TRUE(manager->sweepStart().packedLayoutShowing());
  // No timer yet: the new sweep is the second attempt, and a timed retry beside it would plan
  // twice.
  EXPECT_EQ(manager->hideReveal().retries().retryTimer(), nullptr);

  // The same Space change refused again: the packed cover is kept with a retry in 5 s.
  runA(true);
  driver.advance(0.5);
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_EQ(manager->packedReplanning().spaceReturnReplans(), 1);
  EXPECT_EQ(logged("WHY space-return re-plan"), 1);
  EXPECT_EQ(logged("WHY re-plan kept the packed cover - frames disagree with the photo, retry 1 in 5 s"), 1);
  EXPECT_TRUE(manager->sweepStart().packedLayoutShowing());
  EXPECT_NE(manager->hideReveal().retries().retryTimer(), nullptr);
}

TEST_F(ReplanTest, ASolidBarRefusalOnlySchedulesTheFollowUp) {
  hideUnderPackedCover();
  scriptShows([] { return Answer(std::unexpected(TightCoverGap::solidBar())); });

  runA(false);
  driver.advance(0.1);
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  // A solid bar gets its own follow-up. It uses up no retry and starts no retry timer, so the
  // budget stays whole for the gaps that need it.
  EXPECT_EQ(manager->packedRefusals().solidBarFollowUps(), 1);
  EXPECT_EQ(manager->hideReveal().retries().fallbackRetries(), 0);
  EXPECT_EQ(manager->hideReveal().retries().retryTimer(), nullptr);
}

TEST_F(ReplanTest, AnotherRefusalFallsBackToThePlainCoverWithTheFallbackRetry) {
  hideUnderPackedCover();
  // This gap is neither stale nor a solid bar, and the bar is not on the move, so no reason to
  // keep the packed cover applies. The icons stay hidden under the plain one.
  scriptShows([] { return Answer(std::unexpected(TightCoverGap::compose("no room"))); });

  runA(false);
  driver.advance(0.1);

  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_TRUE(manager->collapsed());
  EXPECT_TRUE(cover().shownRegion().has_value());
  EXPECT_FALSE(manager->sweepStart().packedLayoutShowing());
  EXPECT_NE(manager->hideReveal().retries().retryTimer(), nullptr);
}

// --- Run B: the packed cover tried again over the plain one ---

TEST_F(ReplanTest, RunBCountsEachRefusalAndASuccessStartsAgainFromNothing) {
  defaults().set(HideSettings::kTightSpacingKey, true);
  makeManager();
  driver.launchApp("Busy", 2);
  driver.runUntilIdle();
  driver.grant(sim::Permission::screenRecording);
  // Refuses the first packed cover, so the hide below ends under the plain cover, which is where
  // run B starts.
  scriptShows([] { return Answer(std::unexpected(TightCoverGap::compose("no room"))); });
  manager->collapse(false, true, {});
  driver.advance(0.5);
  ASSERT_TRUE(manager->collapsed());
  ASSERT_TRUE(cover().shownRegion().has_value());
  ASSERT_FALSE(manager->sweepStart().packedLayoutShowing());
  // The hide's own refusal may have been counted already. Starting from zero makes the numbers
  // below count just the runs.
  manager->hideReveal().retries().forgetFallbackRetries();

  runB();
  driver.advance(0.5);
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_EQ(manager->hideReveal().retries().fallbackRetries(), 1);
  EXPECT_TRUE(cover().shownRegion().has_value());
  EXPECT_NE(manager->hideReveal().retries().retryTimer(), nullptr);

  // Two refused runs give 2. The plain cover stays up during them, so a failed attempt never shows
  // the icons.
  runB();
  driver.advance(0.5);
  EXPECT_EQ(manager->hideReveal().retries().fallbackRetries(), 2);

  // A solid bar is not counted: its follow-up comes instead.
  scriptShows([] { return Answer(std::unexpected(TightCoverGap::solidBar())); });
  runB();
  driver.advance(0.5);
  EXPECT_EQ(manager->hideReveal().retries().fallbackRetries(), 2);
  EXPECT_EQ(manager->packedRefusals().solidBarFollowUps(), 1);

  // Puts the scripted refusals aside. The next show succeeds, the packed cover takes over and the
  // count falls from 2 to 0, so a later refusal has the whole budget again.
  scriptAgreeingPhotographs();
  runB();
  driver.advance(0.5);
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_TRUE(manager->sweepStart().packedLayoutShowing());
  EXPECT_EQ(manager->hideReveal().retries().fallbackRetries(), 0);
}

// --- The re-read after applications started or quit ---

// Launches reach `appSetChanged` through the workspace's notices; they are posted here as those
// notices would come, after the read has started, without the launches' other effects.
void changeDuringTheRead(DodiRerManagerController& manager, int changes) {
  for (int change = 0; change < changes; ++change) {
    // Queued and not called directly, so the changes arrive after the caller's own appSetChanged
    // has returned and its read is under way. The manager is captured by reference and has to live
    // until the queue has run empty.
    platform::MainQueue::async([&manager] { manager.appSetChanged(); });
  }
}

TEST_F(ReplanTest, ThreeLaunchesDuringOneReReadCauseExactlyOneMoreRead) {
  makeManager();
  driver.runUntilIdle();
  const int shieldGeneration = manager->shieldWatch().generation();
  bool againSeenDuringTheRead = false;

  manager->appSetChanged();
  changeDuringTheRead(*manager, 3);
  // Queued last, so it runs after the three changes and sees the mark they left. Later the mark is
  // cleared again, and a check at the end alone could not tell whether it had ever been set.
  platform::MainQueue::async([&] { againSeenDuringTheRead = manager->appChangeWalks().walkAgain(); });
  driver.runUntilIdle();

  EXPECT_TRUE(againSeenDuringTheRead);
  EXPECT_FALSE(manager->appChangeWalks().inFlight());
  EXPECT_FALSE(manager->appChangeWalks().walkAgain());
  // Revealed: the pile bar and one fresh shield attempt, once, after the last read.
  EXPECT_EQ(manager->shieldWatch().generation(), shieldGeneration + 1);
}

TEST_F(ReplanTest, AChangeAfterTheReReadEndedStartsANewOne) {
  makeManager();
  driver.runUntilIdle();
  const int shieldGeneration = manager->shieldWatch().generation();

  manager->appSetChanged();
  // Lets the first read end before the second change comes. That change finds nothing to join, so
  // it starts a read of its own and the shield generation rises by two in all.
  driver.runUntilIdle();
  manager->appSetChanged();
  driver.runUntilIdle();

  EXPECT_EQ(manager->shieldWatch().generation(), shieldGeneration + 2);
  EXPECT_FALSE(manager->appChangeWalks().inFlight());
}

}  // namespace
