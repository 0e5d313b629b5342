/*
 * Drives a whole manager in a simulated world where the system shows our icons on a second
 * display's bar, and checks what happens until they return. The wait polls once a second, drops or
 * places the patch left of the cover, and on return ends itself and settles what was put off.
 * Tests move the active bar, advance simulated time and then read state or count log lines.
 * Several seed a patch or a cover by hand, so that its disappearance shows a check took place.
 */
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/LaunchRehide.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"

#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/Value.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace {

using platform::Rect;

class DodiRerManagerAwayTest : public managertest::ManagerWorldTest {
 protected:
  // A second display beside the first; the system shows our icons on its bar.
  void showOurIconsOnSide() {
    // The returned id is kept because tests compare it with the screen the wait has seen, and
    // because a non-zero value marks the display as already added.
    side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
    driver.setActiveBarDisplay(side);
    driver.runUntilIdle();
  }
  void bringOurIconsBack() {
    driver.setActiveBarDisplay(1);
    driver.runUntilIdle();
  }
  // The value goes straight to the stored settings, so it can be set before a manager exists as
  // well as changed under a running one.
  static void arm(bool on) { defaults().set(HideSettings::kArmedKey, platform::Value(on)); }
  // Our icons on the side display's bar, the hide armed and a manager made and settled.
  void armedWithIconsOnSide() {
    // The order matters: the manager is made when the icons are already away and the hide already
    // armed, so it starts in that situation rather than seeing a change.
    showOurIconsOnSide();
    arm(true);
    makeManager();
    driver.runUntilIdle();
  }
  // Stands for a packed cover that is up, without photographing anything.
  DodiRerCoverController& packedCoverUp(double coverMinX) {
    DodiRerCoverController& cover = manager->ensureCover();
    cover.shownRegionForTesting() = CoverRegion{coverMinX, 1000, 25};
    cover.packed().stateForTesting().emplace();
    cover.packed().stateForTesting()->layout.coverMinX = coverMinX;
    // A cover that changed within the last 0.8 s has its patch left alone. The distant past takes
    // that delay out of the way, so the next check acts at once.
    cover.barBrightness().setRevealChangedAtForTesting(platform::kDistantPast);
    return cover;
  }
  static void patchShown(DodiRerCoverController& cover, double minX, double maxX) {
    // This records a span without showing a panel. The cover's present revealed state goes in with
    // it, so the seeded patch agrees with the cover at that moment.
    cover.awayPatch().setSpanForTesting(
        cover::AwayPatchSpan{minX, maxX, cover.barBrightness().desktopRevealed()});
  }

  std::uint32_t side = 0;
};

TEST_F(DodiRerManagerAwayTest, AwayOnlyOn27WithOurIconsOnAnotherDisplay) {
  struct Case {
    int macOS;
    bool secondDisplay;
    bool away;
  };
  // The case without a second display has to come first: once added, the display stays for the
  // rest of the loop.
  for (const Case& c : {Case{27, false, false}, Case{26, true, false}, Case{27, true, true}}) {
    SCOPED_TRACE(testing::Message() << "macOS " << c.macOS << " second display " << c.secondDisplay);
    // The old manager goes before the system version changes, so each case is judged by a manager
    // made under its own version.
    manager.reset();
    useMacOS(c.macOS);
    if (c.secondDisplay && side == 0) showOurIconsOnSide();
    makeManager();
    driver.runUntilIdle();
    EXPECT_EQ(manager->awayWait().barAwayOnOtherScreen(), c.away);
  }
  bringOurIconsBack();
  EXPECT_FALSE(manager->awayWait().barAwayOnOtherScreen()) << "the active bar is the first screen's again";
}

TEST_F(DodiRerManagerAwayTest, OneWaitAtATimeAndTheReturnEndsIt) {
  showOurIconsOnSide();
  makeManager();
  driver.runUntilIdle();
  ASSERT_TRUE(manager->awayWait().barAwayOnOtherScreen());
  manager->awayWait().waitForBarToReturn();
  const auto timer = manager->awayWait().timer();
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(manager->awayWait().seen());
  EXPECT_EQ(manager->awayWait().seen()->screen, side);
  // A second call while waiting must keep the running timer. Two timers would count the ticks
  // twice as fast, and the log line would appear again.
  manager->awayWait().waitForBarToReturn();
  EXPECT_EQ(manager->awayWait().timer(), timer) << "no second timer";
  EXPECT_EQ(logged("AWAY our icons are on another screen's bar - every capture waits"), 1);

  driver.advance(3);
  EXPECT_EQ(manager->awayWait().ticks(), 3);
  bringOurIconsBack();
  driver.advance(1);
  EXPECT_EQ(logged("AWAY over - our icons are back on the main bar"), 1);
  EXPECT_EQ(manager->awayWait().timer(), nullptr);
  EXPECT_EQ(manager->awayWait().ticks(), 0);
  // The count uses the start of the earlier message, so a late poll that announced the return
  // again would raise it to 2.
  driver.advance(5);
  EXPECT_EQ(logged("AWAY over"), 1) << "the poll stopped";
}

// Every look left of the cover drops a patch whose conditions fail (here: the hide is off),
// so a patch put back before each poll shows which polls looked.
TEST_F(DodiRerManagerAwayTest, PollsLookFirstEveryTimeThenEveryTenthAndReportEveryFifth) {
  armedWithIconsOnSide();
  DodiRerCoverController& cover = manager->ensureCover();
  manager->awayWait().waitForBarToReturn();
  std::vector<int> looked;
  std::vector<int> statusAfter;
  for (int poll = 1; poll <= 41; ++poll) {
    const int ticksBefore = manager->awayWait().ticks();
    const int statusBefore = logged("AWAY still  own window ");
    // The patch is put back for each poll because a look removes it. The tick is read before the
    // advance, since the poll raises it: poll 1 runs at tick 0 and poll 41 at tick 40.
    patchShown(cover, 300, 600);
    driver.advance(1);
    if (!cover.awayPatch().span()) looked.push_back(ticksBefore);
    if (logged("AWAY still  own window ") > statusBefore) statusAfter.push_back(poll);
  }
  std::vector<int> expectedLooks;
  for (int tick = 0; tick <= 20; ++tick) expectedLooks.push_back(tick);
  expectedLooks.push_back(30);
  expectedLooks.push_back(40);
  EXPECT_EQ(looked, expectedLooks);
  // A status line comes at ticks 0, 5, 10 and on to 40, which are polls 1, 6, 11 and on to 41,
  // nine in all. It also appears on polls that do not look, such as tick 25.
  EXPECT_EQ(statusAfter, (std::vector<int>{1, 6, 11, 16, 21, 26, 31, 36, 41}));
  EXPECT_EQ(logged("AWAY still  own window {{"), 9);
  EXPECT_EQ(logged("  on Side  main "), 9);
}

TEST_F(DodiRerManagerAwayTest, DisarmingDropsThePatchAtTheNextPoll) {
  armedWithIconsOnSide();
  DodiRerCoverController& cover = manager->ensureCover();
  manager->awayWait().waitForBarToReturn();
  driver.advance(25);  // past the polls that look every time
  patchShown(cover, 300, 600);
  driver.advance(1);
  ASSERT_TRUE(cover.awayPatch().span()) << "tick 25 does not look, and the hide is armed";
  // Tick 26 is not one of the looking ticks either, so the drop at the next poll must come from
  // the setting being off, which is checked on each poll.
  arm(false);
  driver.advance(1);
  EXPECT_FALSE(cover.awayPatch().span());
  EXPECT_EQ(logged("COVER the stretch left of it is uncovered again"), 1);
  driver.advance(1);
  EXPECT_EQ(logged("COVER the stretch left of it is uncovered again"), 1) << "nothing to drop, nothing written";
}

TEST_F(DodiRerManagerAwayTest, ACoverThatJustChangedKeepsItsPatch) {
  armedWithIconsOnSide();
  DodiRerCoverController& cover = manager->ensureCover();
  manager->awayWait().waitForBarToReturn();
  driver.advance(0.5);
  // The half second before this puts the change at 0.5 s and the first poll at 1 s, inside the 0.8
  // s limit. The second poll comes 1.5 s after the change and may drop the patch.
  cover.barBrightness().setRevealChangedAtForTesting(platform::Clock::now());  // 0.5 s before the poll
  patchShown(cover, 300, 600);
  driver.advance(0.5);
  EXPECT_TRUE(cover.awayPatch().span()) << "neither placed nor dropped within 0.8 s of a cover change";
  driver.advance(1);
  EXPECT_FALSE(cover.awayPatch().span());
}

TEST_F(DodiRerManagerAwayTest, NotchedFirstScreenPlacesNoPatchWhileHidden) {
  armedWithIconsOnSide();
  // The hide is on and a cover is up, so the notch is what is left to rule the patch out. The
  // seeded patch must go, and no read of the bar may start.
  manager->hideReveal().setCollapsedForTesting(true);
  DodiRerCoverController& cover = packedCoverUp(700);
  patchShown(cover, 300, 700);
  manager->awayWait().checkLeftOfCoverWhileAway();
  EXPECT_FALSE(cover.awayPatch().span()) << "the fixture's first screen has a notch";
  EXPECT_FALSE(manager->awayWait().patchInFlight());
}

// The bar as the agent lists it: our icons left the main bar for the side one, and another
// application's icons there stand left of the cover, so the patch goes over them.
TEST_F(DodiRerManagerAwayTest, OnANotchlessFirstScreenOtherIconsLeftOfTheCoverArePatched) {
  driver.setNotch(1, 0);
  const pid_t busy = driver.launchApp("Busy", 3);
  showOurIconsOnSide();
  // The manager is made after the icons have moved, and the hide is then marked as collapsed by
  // hand, so no real hide plan disturbs the cover set up below.
  makeManager();  // the hide not armed, so nothing is planned on the side bar
  driver.grant(sim::Permission::screenRecording);
  driver.advance(3);  // the new display's bar has settled for photographs
  const auto& mainBar = *driver.desktop().bar().layoutFor(driver.desktop(), 0);
  std::optional<Rect> leftmost;
  for (const auto& item : mainBar.items) {
    if (item.id == driver.itemsOf(busy).back()) leftmost = item.frame;
  }
  ASSERT_TRUE(leftmost);
  manager->hideReveal().setCollapsedForTesting(true);
  // The cover starts 40 points right of the leftmost icon, leaving a stretch to hide. The patch
  // should run from that icon's left edge to the cover's left edge, not merely to the icon's right
  // edge.
  DodiRerCoverController& cover = packedCoverUp(leftmost->maxX() + 40);
  manager->awayWait().checkLeftOfCoverWhileAway();
  driver.runUntilIdle();
  ASSERT_TRUE(cover.awayPatch().span());
  EXPECT_DOUBLE_EQ(cover.awayPatch().span()->minX, leftmost->minX());
  EXPECT_DOUBLE_EQ(cover.awayPatch().span()->maxX, leftmost->maxX() + 40);
  EXPECT_EQ(logged("COVER icons show left of it, our buttons away: covered "), 1);
}

TEST_F(DodiRerManagerAwayTest, PlacingThePatchAlignsToPixelsAndSkipsAnUnchangedOne) {
  armedWithIconsOnSide();
  manager->hideReveal().setCollapsedForTesting(true);
  DodiRerCoverController& cover = packedCoverUp(700);
  const Rect first = platform::Screens::all().front().frame;
  // One rectangle alone sets the left edge: 300.3 is floored to half points, 300.3 * 2 = 600.6,
  // then 600 / 2 = 300. Counting the one at 0 or the one at 250 would stretch the patch far to the
  // left.
  const std::vector<Rect> items = {Rect::make(0, 0, 30, 24),       // at the screen's left edge
                                   Rect::make(300.3, 0, 22, 24),   // the leftmost counted
                                   Rect::make(250, 0, 0.5, 24),    // too narrow to count
                                   Rect::make(720, 0, 22, 24)};    // under the cover

  // Both ends are near enough, 0.2 and 0.4 off, so the patch is not taken again. The layout
  // refresh is still noted as owed.
  patchShown(cover, 300.2, 700.4);
  manager->awayWait().placeAwayPatch(items, first);
  EXPECT_FALSE(manager->awayWait().patchInFlight()) << "within 0.5 pt of 300.0 ... 700: left as it is";
  EXPECT_TRUE(manager->packedRefreshes().tightLayoutRefreshPending());

  driver.grant(sim::Permission::screenRecording);
  driver.advance(3);  // the new display's bar has settled for photographs
  patchShown(cover, 310, 700);
  manager->awayWait().placeAwayPatch(items, first);
  EXPECT_TRUE(manager->awayWait().patchInFlight()) << "a patch 10 pt off is shown again";
  driver.runUntilIdle();
  EXPECT_FALSE(manager->awayWait().patchInFlight());
  ASSERT_TRUE(cover.awayPatch().span());
  EXPECT_DOUBLE_EQ(cover.awayPatch().span()->minX, 300.0) << "floored to the 2x grid";
  EXPECT_DOUBLE_EQ(cover.awayPatch().span()->maxX, 700);
  ASSERT_NE(cover.awayPatch().panel(), nullptr);
  EXPECT_TRUE(cover.awayPatch().panel()->isVisible());
  EXPECT_DOUBLE_EQ(cover.awayPatch().panel()->frame().minX(), 300.0);
  EXPECT_DOUBLE_EQ(cover.awayPatch().panel()->frame().width(), 400.0);

  // A read taken before the displays changed is not used.
  patchShown(cover, 300, 700);
  // The frame passed here differs from the present first screen, so the rectangles may belong to
  // another arrangement. The patch is dropped rather than placed by them.
  manager->awayWait().placeAwayPatch(items, Rect::make(0, 0, 1280, 800));
  EXPECT_FALSE(cover.awayPatch().span());
}

TEST_F(DodiRerManagerAwayTest, AHidePlannedAwayIsRePlannedOnceOnReturn) {
  armedWithIconsOnSide();
  manager->hideReveal().setCollapsedForTesting(true);
  // The mark is what makes the return plan again. It is cleared by the re-plan, so the five quiet
  // seconds later bring no second one, even though the plan was refused.
  manager->awayWait().setPlannedAway(true);
  packedCoverUp(700);
  manager->awayWait().waitForBarToReturn();
  driver.advance(2);
  bringOurIconsBack();
  driver.advance(1);
  EXPECT_EQ(logged("AWAY re-plan - the hide was planned on the other screen, re-planned under the cover"), 1);
  EXPECT_FALSE(manager->awayWait().plannedAway());
  driver.runUntilIdle();
  EXPECT_EQ(logged("AWAY re-plan refused under the cover - revealing and hiding again"), 1)
      << "the packed plan is refused here, so the hide is revealed and tried again";
  driver.advance(5);
  EXPECT_EQ(logged("AWAY re-plan - the hide was planned"), 1);

  // A re-plan asked while another plan runs only owes the layout refresh.
  manager->packedRefreshes().setTightLayoutRefreshPending(false);
  manager->sweepStart().setTightInFlight(true);
  manager->awayWait().replanAfterAway();
  EXPECT_TRUE(manager->packedRefreshes().tightLayoutRefreshPending());
  manager->sweepStart().setTightInFlight(false);
}

TEST_F(DodiRerManagerAwayTest, AReturnWhileTheLaunchRestoreWaitsRestartsTheRestoreOnly) {
  armedWithIconsOnSide();
  // With a launch restore waiting, the return hands over to it and stops there. The planned-away
  // mark stays set, and no re-plan is logged.
  manager->launchRehide().setWaitingForTesting(true);
  manager->awayWait().setPlannedAway(true);
  manager->awayWait().waitForBarToReturn();
  driver.advance(1);
  bringOurIconsBack();
  driver.advance(1);
  EXPECT_FALSE(manager->launchRehide().waiting());
  EXPECT_EQ(logged("AWAY over - our icons are back on the main bar"), 1);
  EXPECT_EQ(logged("AWAY re-plan"), 0);
  EXPECT_TRUE(manager->awayWait().plannedAway()) << "steps after the restore do not run";
}

// The patch while the hide waits is read off the main thread; it is dropped when the hide's
// waiting ended before the read came back, and never shown once the user dismissed it.
TEST_F(DodiRerManagerAwayTest, TheWaitingHidesPatchIsDroppedWhenItsConditionsEnd) {
  showOurIconsOnSide();
  arm(true);
  driver.grant(sim::Permission::screenRecording);
  defaults().set(HideSettings::kTightSpacingKey, platform::Value(true));
  makeManager();
  driver.runUntilIdle();
  // The hide must be armed but held open by a refusal for this patch to apply. The screen
  // recording grant and the tight spacing setting are put in place before the manager is made.
  manager->hideReveal().setUnhiddenByRefusal(true);
  DodiRerCoverController& cover = manager->ensureCover();

  patchShown(cover, 300, 600);
  manager->awayWait().coverHiddenIconsWhileHideWaits();
  ASSERT_TRUE(manager->awayWait().patchInFlight());
  manager->awayWait().coverHiddenIconsWhileHideWaits();  // one read at a time
  arm(false);
  // The read finishes here, after the hide was disarmed. Conditions are checked again when it
  // comes back, so the result is thrown away and the earlier patch goes too.
  driver.runUntilIdle();
  EXPECT_FALSE(manager->awayWait().patchInFlight());
  EXPECT_FALSE(cover.awayPatch().span()) << "disarmed while the bar was read";

  arm(true);
  // Arming again does not undo a dismissal: the next call starts no read and takes the seeded
  // patch down at once, which writes the second log line counted below.
  manager->awayWait().dismissWaitPatch();
  patchShown(cover, 300, 600);
  manager->awayWait().coverHiddenIconsWhileHideWaits();
  EXPECT_FALSE(manager->awayWait().patchInFlight());
  EXPECT_FALSE(cover.awayPatch().span());
  EXPECT_EQ(logged("COVER the stretch left of it is uncovered again"), 2);
}

TEST_F(DodiRerManagerAwayTest, ALeftoverPatchGoesASecondAfterTheReturn) {
  armedWithIconsOnSide();
  DodiRerCoverController& cover = manager->ensureCover();
  manager->awayWait().waitForBarToReturn();
  bringOurIconsBack();
  driver.advance(1);
  ASSERT_EQ(logged("AWAY over"), 1);
  // The patch is seeded after the return was logged, when the poll has stopped. Its removal
  // between 0.9 and 1.1 s later must therefore come from a separate delayed step.
  patchShown(cover, 300, 600);
  driver.advance(0.9);
  EXPECT_TRUE(cover.awayPatch().span());
  driver.advance(0.2);
  EXPECT_FALSE(cover.awayPatch().span());
}

TEST_F(DodiRerManagerAwayTest, SpaceChangesWhileAwayForgetTheHiddenBarsPictures) {
  showOurIconsOnSide();
  makeManager();
  driver.runUntilIdle();
  DodiRerCoverController& cover = manager->ensureCover();
  // A baseline and a saved count of 2 are put in so that the empty values below show they were
  // cleared. The epoch is read afterwards, as the expectation counts from it: one step for each
  // space change.
  cover.hiddenBarLooks().setForTesting({{1, 42}}, 2);
  const int epoch = cover.hiddenBarLooks().epoch();
  manager->awayWait().lookAgainAfterSpaceChangeWhileAway();
  driver.advance(1);
  manager->awayWait().lookAgainAfterSpaceChangeWhileAway();
  EXPECT_EQ(cover.hiddenBarLooks().epoch(), epoch + 2);
  EXPECT_EQ(cover.hiddenBarLooks().saved(), 0);
  EXPECT_TRUE(cover.hiddenBarLooks().baselines().empty());
  EXPECT_EQ(manager->awayWait().spaceLookToken(), 2);
  // Nothing is expected after this. Looks put off by the two calls get time to run while the
  // manager and its cover still exist.
  driver.advance(2);
}

}  // namespace
