/*
 * Follows the manager from its first try at shielding Apple's arrow to the watch that looks after
 * the shield. A fresh attempt tries at once and then every quarter second, up to eight tries;
 * success starts the watch, while failure ends in a log line and, if there was an arrow to cover,
 * a notice. The watch takes the shield down when the arrow goes and puts it back when the arrow
 * returns. Time moves when a test advances it, so the moments between tries can be checked.
 * Start-up makes a shield try of its own, which startManager lets pass first.
 */
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "platform/Timer.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gmock/gmock.h>

namespace {

class DodiRerManagerShieldTest : public managertest::ManagerWorldTest {
 protected:
  // Fills the bar so the system shows its overflow arrow.
  void fillBar() {
    busy = driver.launchApp("Busy", 40);
    driver.runUntilIdle();
  }
  // Makes the manager and lets its start-up pass (the bar reading and shield try at 0.5 s), so
  // the attempts a test makes are the only ones running.
  Manager& startManager() {
    Manager& made = makeManager();
    driver.advance(0.6);
    return made;
  }
  // The cover is made on demand, so a manager without one simply has no shield up.
  bool shieldUp() const { return manager->cover && manager->cover->shield().isShowing(); }
  // The plain cover's stretch, which the shield always gives way to.
  void holdPlainCover() {
    DodiRerCoverController& cover = manager->ensureCover();
    // Any shield left from start-up is hidden first. From here on the region set below makes a
    // show refuse.
    cover.shield().hide();
    cover.shownRegionForTesting() = CoverRegion{300, 600, 25};
  }

  pid_t busy = 0;
};

TEST_F(DodiRerManagerShieldTest, NothingBefore27OrWhileHidden) {
  useMacOS(26);
  fillBar();
  startManager().shieldWatch().freshAttempt();
  driver.advance(3);
  // Below version 27 the attempt ends before a cover is even made.
  EXPECT_EQ(manager->cover, nullptr);
  EXPECT_EQ(manager->shieldWatch().timer(), nullptr);

  manager.reset();
  useMacOS(27);
  // The icons are collapsed before any time passes, so the manager's own start-up try finds them
  // hidden too.
  makeManager().hideReveal().setCollapsedForTesting(true);
  manager->shieldWatch().freshAttempt();
  driver.advance(3);
  EXPECT_EQ(manager->cover, nullptr);
  EXPECT_EQ(manager->shieldWatch().timer(), nullptr);
  EXPECT_EQ(logged("SHIELD"), 0);
}

TEST_F(DodiRerManagerShieldTest, AnArrowOnTheBarIsCoveredAndWatched) {
  fillBar();
  ASSERT_TRUE(DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame) << "the full bar shows the arrow";
  startManager().shieldWatch().freshAttempt();
  EXPECT_TRUE(shieldUp());
  ASSERT_NE(manager->shieldWatch().timer(), nullptr);
  EXPECT_EQ(manager->cover->shield().frame(), DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame);
  EXPECT_EQ(logged("SHIELD shown"), 1);
  const auto timer = manager->shieldWatch().timer();
  manager->shieldWatch().start();
  // Starting a watch that already runs keeps its timer, so two callers cannot double the ticks.
  EXPECT_EQ(manager->shieldWatch().timer(), timer) << "one watch";
  driver.advance(2);
  EXPECT_EQ(logged("SHIELD shown"), 1) << "the watch leaves a shield over an arrow that stayed";
}

TEST_F(DodiRerManagerShieldTest, TheWatchWaitsForAGoneArrowAndBringsTheShieldBack) {
  fillBar();
  startManager().shieldWatch().freshAttempt();
  ASSERT_TRUE(shieldUp());
  driver.quitApp(busy);
  driver.runUntilIdle();
  ASSERT_FALSE(DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame) << "the arrow went with the items";
  manager->shieldWatch().checkSoon();
  // Within 0.3 s no two misses can lie 0.4 s apart, however many reads checkSoon adds.
  driver.advance(0.3);
  EXPECT_TRUE(shieldUp()) << "misses under 0.4 s apart keep it";
  driver.advance(1.0);  // the watch's next tick, whatever its phase
  EXPECT_FALSE(shieldUp());
  EXPECT_TRUE(manager->shieldWatch().awaitingArrow());
  EXPECT_NE(manager->shieldWatch().timer(), nullptr) << "the watch waits for the arrow";

  fillBar();
  driver.advance(0.6);
  EXPECT_TRUE(shieldUp());
  EXPECT_FALSE(manager->shieldWatch().awaitingArrow());
}

TEST_F(DodiRerManagerShieldTest, TheWatchStopsWhenNoShieldIsWanted) {
  fillBar();
  startManager().shieldWatch().freshAttempt();
  ASSERT_TRUE(shieldUp());
  manager->cover->shield().hide();
  // A shield hidden from outside, with no arrow being waited for, leaves the watch without a
  // purpose. It ends itself at its next tick.
  driver.advance(0.6);
  EXPECT_EQ(manager->shieldWatch().timer(), nullptr);
  manager->shieldWatch().checkSoon();
  driver.advance(1);
  EXPECT_EQ(manager->shieldWatch().timer(), nullptr) << "no extra ticks without a watch";
}

TEST_F(DodiRerManagerShieldTest, ANewerAttemptStopsTheRetriesOfTheOlder) {
  startManager().shieldWatch().freshAttempt();  // no arrow: every try fails
  driver.advance(0.1);
  manager->shieldWatch().freshAttempt();
  // Eight tries take 7 x 0.25 = 1.75 s. In 5 s a surviving older attempt would have finished as
  // well and logged a second line.
  driver.advance(5);
  EXPECT_EQ(logged("SHIELD none: Apple's chevron has no frame after 8 tries - nothing to cover, no notice"), 1);
}

TEST_F(DodiRerManagerShieldTest, SuccessAtTheEighthTry) {
  fillBar();
  startManager();
  holdPlainCover();
  manager->shieldWatch().freshAttempt();
  driver.advance(1.6);  // attempts 0 to 6 at 0, 0.25, ..., 1.5
  EXPECT_FALSE(shieldUp());
  manager->cover->shownRegionForTesting().reset();
  // The cover leaves at 1.6 s, after seven refused tries. The eighth and last comes at 1.75 s,
  // inside this step.
  driver.advance(0.2);
  EXPECT_TRUE(shieldUp());
  EXPECT_NE(manager->shieldWatch().timer(), nullptr);
  driver.advance(3);
  EXPECT_EQ(logged("SHIELD gave up"), 0);
  EXPECT_TRUE(notices.empty());
}

TEST_F(DodiRerManagerShieldTest, EightFailuresOverAnArrowGiveUpWithTheReasonAndOneNotice) {
  fillBar();
  startManager();
  holdPlainCover();
  manager->shieldWatch().freshAttempt();
  // At 1.7 s the last try is still to come; the 0.1 s below carries the clock past 1.75 s.
  driver.advance(1.7);
  EXPECT_EQ(logged("SHIELD gave up"), 0);
  driver.advance(0.1);
  EXPECT_EQ(logged("SHIELD gave up after 8 tries: the plain cover is up"), 1);
  driver.advance(3);
  EXPECT_EQ(logged("SHIELD gave up"), 1);
  EXPECT_EQ(manager->shieldWatch().timer(), nullptr);
  EXPECT_EQ(notices, (std::vector<HideNotice>{HideNotice::overflowShieldNeedsGrant()})) << "no Screen Recording";

  // With the grant a backdrop photo comes first, which is not a try.
  notices.clear();
  driver.grant(sim::Permission::screenRecording);
  manager->shieldWatch().freshAttempt();
  driver.advance(4);
  EXPECT_EQ(logged("SHIELD gave up after 8 tries: the plain cover is up"), 2);
  // The notice depends on the permission: without it the user is asked for the grant, with it the
  // number of tries is told.
  EXPECT_EQ(notices, (std::vector<HideNotice>{HideNotice::overflowShieldGaveUp(8)}));
  EXPECT_TRUE(manager->cover->shield().backdrop()) << "the photo was taken";
}

TEST_F(DodiRerManagerShieldTest, NoArrowWaitsThroughTheWatchOnlyWithTheGrant) {
  startManager().shieldWatch().freshAttempt();
  driver.advance(2);
  EXPECT_EQ(logged("SHIELD none: Apple's chevron has no frame after 8 tries"), 1);
  EXPECT_FALSE(manager->shieldWatch().awaitingArrow()) << "no Screen Recording";
  EXPECT_EQ(manager->shieldWatch().timer(), nullptr);
  EXPECT_TRUE(notices.empty());

  driver.grant(sim::Permission::screenRecording);
  manager->shieldWatch().freshAttempt();
  driver.advance(2);
  EXPECT_EQ(logged("SHIELD none"), 2);
  // With the grant the failed attempt turns into waiting, which keeps the watch alive although no
  // shield is up. Neither run gives a notice, as there was no arrow to cover.
  EXPECT_TRUE(manager->shieldWatch().awaitingArrow());
  EXPECT_NE(manager->shieldWatch().timer(), nullptr);
  EXPECT_TRUE(notices.empty());

  fillBar();
  driver.advance(0.6);
  EXPECT_TRUE(shieldUp()) << "the waiting watch covers the arrow once it shows";
}

TEST_F(DodiRerManagerShieldTest, DisplayOptionsTakeTheShieldDown) {
  fillBar();
  startManager().shieldWatch().freshAttempt();
  ASSERT_TRUE(shieldUp());
  driver.setIncreaseContrast(true);
  driver.runUntilIdle();
  manager->shieldWatch().freshAttempt();
  EXPECT_FALSE(shieldUp());
  // Three seconds is longer than the 1.75 s of a full run of tries, so a retry would have shown
  // itself by now.
  driver.advance(3);
  EXPECT_FALSE(shieldUp()) << "not retried";
}

}  // namespace
