// The shield watch on the simulated desktop: Apple's arrow read off the main thread, the shield
// following it, taken down and brought back, the pile bar while our chevron sits in the pile, and
// our own icons that come back on the bar under a packed cover. The watch's timer is stopped in
// these tests, so each read is one the test starts.

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/pile/ApplePileBarController.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using managertest::LoggingManagerWorldTest;
using platform::Rect;

// Moves the left edge by dx and widens by dw to the right, so the middle moves by dx plus half of
// dw.
Rect shifted(const Rect& frame, double dx, double dw = 0) {
  return Rect::make(frame.minX() + dx, frame.minY(), frame.width() + dw, frame.height());
}

// Fixture that replaces the running timer with single ticks. A test imitates a moved arrow by
// placing the shield beside the real one: the next read finds the true frame and has a difference
// to act on. The real arrow moves or goes when the busy app is started or quit.
class ShieldWatchTest : public LoggingManagerWorldTest {
 protected:

  // A full bar, the manager past its start-up, the icons revealed and the shield over Apple's
  // arrow; answers the arrow.
  Rect shieldTheArrow() {
    busy = driver.launchApp("Busy", 40);
    driver.runUntilIdle();
    makeManager();
    driver.advance(0.6);
    manager->shieldWatch().freshAttempt();
    driver.advance(1);  // the pile bar's first look
    stopTimer();
    const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
    // A fatal assertion needs a function that returns void, so this is a plain expectation, and a
    // missing arrow falls back to an empty frame.
    EXPECT_TRUE(arrow.has_value()) << "the full bar shows the arrow";
    EXPECT_EQ(shield(), arrow);
    return arrow.value_or(Rect{});
  }

  // Anything that shows a shield starts the watch again; the tests tick by hand.
  void stopTimer() {
    manager->shieldWatch().stop();
  }
  // One tick and the read it starts, answered.
  void tick() {
    // The tick only sends the read out; its answer is handled while the driver runs. The timer is
    // stopped last, because handling the answer may show a shield and so start the watch again.
    manager->shieldWatch().tick();
    driver.runUntilIdle();
    stopTimer();
  }
  // No value stands both for a manager without a cover and for a cover whose shield is down.
  std::optional<Rect> shield() const {
    return manager->cover ? manager->cover->shield().frame() : std::nullopt;
  }
  void placeShield(const Rect& frame) {
    ASSERT_TRUE(manager->cover->shield().show(frame, platform::Screens::all().front(), true));
  }
  void quitBusy() {
    driver.quitApp(busy);
    driver.runUntilIdle();
    stopTimer();
    ASSERT_FALSE(DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame) << "the arrow went with the items";
  }

  pid_t busy = 0;
};

// ----------------------------------------------------------------------------- absent reads

// A read of the arrow holds the manager until its answer is handled: released while the read
// is out, the answer still re-places the shield.
TEST_F(ShieldWatchTest, AReadOutWhenTheManagerIsReleasedIsStillHandled) {
  const Rect arrow = shieldTheArrow();
  // Ten points off the arrow gives the pending answer something to do, so its handling can be seen
  // in the log after the release.
  placeShield(shifted(arrow, 10));
  const int moved = systemLogged("Apple overflow moved");
  manager->shieldWatch().tick();
  ASSERT_TRUE(manager->shieldWatch().readInFlight());
  // A weak pointer observes the manager without keeping it alive, so what holds it after the reset
  // below is the read.
  const std::weak_ptr<Manager> released = manager;
  manager.reset();
  ASSERT_FALSE(released.expired()) << "the read holds it";
  driver.runUntilIdle();
  EXPECT_EQ(systemLogged("Apple overflow moved"), moved + 1);
  // The re-placed shield may start a reading of the pile bar, which holds the manager in turn.
  driver.advance(5);
  EXPECT_TRUE(released.expired()) << "let go once the answer and what it started were done";
}

TEST_F(ShieldWatchTest, AFoundReadBetweenTwoAbsentOnesRestartsTheCount) {
  const Rect arrow = shieldTheArrow();
  quitBusy();
  tick();
  EXPECT_EQ(manager->shieldWatch().absentReads(), 1);

  busy = driver.launchApp("Busy", 40);
  driver.runUntilIdle();
  const auto back = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  ASSERT_TRUE(back.has_value());
  tick();
  EXPECT_EQ(manager->shieldWatch().absentReads(), 0);
  EXPECT_EQ(shield(), back);
  EXPECT_NE(back, arrow) << "the new items moved the arrow";

  // Half a second is more than the 0.4 s that two absent reads must span. If the first miss still
  // counted, the next would be the second and take the shield down; the found read set the count
  // to 0, so it is only the first again.
  driver.advance(0.5);
  quitBusy();
  tick();
  EXPECT_EQ(shield(), back) << "one absent read after a found one never takes the shield down";
  EXPECT_EQ(logged("SHIELD taken down"), 0);
}

TEST_F(ShieldWatchTest, TwoAbsentReadsTakeTheShieldDownOnlyOnceTheyAreAtLeast04SecondsApart) {
  const Rect arrow = shieldTheArrow();
  quitBusy();
  tick();
  driver.advance(0.2);
  tick();
  EXPECT_EQ(shield(), arrow) << "two reads only 0.2 s apart";
  EXPECT_EQ(manager->shieldWatch().absentReads(), 2);

  // The three absent reads fall at 0, 0.2 and 0.4 s. The span is measured from the first of them,
  // not between neighbours, so the third read is the one that takes the shield down.
  driver.advance(0.2);
  tick();
  EXPECT_FALSE(shield().has_value());
  EXPECT_EQ(logged("SHIELD taken down - Apple's arrow is gone (2 reads in a row, 0.4 s)"), 1);
  // The count goes back to zero with the shield, so a later shield does not inherit old misses.
  EXPECT_EQ(manager->shieldWatch().absentReads(), 0);
  EXPECT_TRUE(manager->shieldWatch().awaitingArrow()) << "revealed: the watch waits for the arrow";

  driver.advance(0.5);
  tick();
  EXPECT_EQ(logged("SHIELD taken down"), 1) << "nothing more to take down";
}

TEST_F(ShieldWatchTest, AShieldReplacedMeanwhileRestartsTheAbsentCount) {
  const Rect arrow = shieldTheArrow();
  quitBusy();
  tick();
  placeShield(shifted(arrow, -40));
  // 0.5 s after the first miss this read would be enough to take the shield down. The miss was
  // about the old frame, though, so the new frame starts its own count at 1 and needs another 0.4
  // s.
  driver.advance(0.5);
  tick();
  EXPECT_EQ(manager->shieldWatch().absentReads(), 1) << "counted afresh for the new frame";
  EXPECT_EQ(shield(), shifted(arrow, -40));

  driver.advance(0.4);
  tick();
  EXPECT_FALSE(shield().has_value());
  EXPECT_EQ(logged("SHIELD taken down - Apple's arrow is gone"), 1);
}

// ----------------------------------------------------------------------------- found reads

TEST_F(ShieldWatchTest, OnlyMovesOfMoreThanHalfAPointReplaceTheShield) {
  const Rect arrow = shieldTheArrow();
  struct Case {
    double dx;
    double dw;
    bool replaced;
  };
  // The left edge and the width are each compared on their own, in both directions: 0.4 points is
  // ignored and 0.6 acts. Without this slack, tiny differences between readings would keep
  // re-placing the shield.
  const Case cases[] = {{0.4, 0, false}, {-0.4, 0, false}, {0, 0.4, false},
                        {0.6, 0, true},  {-0.6, 0, true},  {0, -0.6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("dx {} dw {}", c.dx, c.dw));
    const Rect before = shifted(arrow, c.dx, c.dw);
    placeShield(before);
    // The log keeps growing over the cases, so the count is taken before the tick and compared
    // afterwards.
    const int moved = systemLogged("Apple overflow moved");
    tick();
    EXPECT_EQ(shield(), c.replaced ? arrow : before);
    // Just the left edges are printed. In the case that changes the width alone, both numbers are
    // the same.
    const std::string line = fmt::format("Tarnfold: Apple overflow moved {:.1f} -> {:.1f} - re-placing the shield",
                                         before.minX(), arrow.minX());
    EXPECT_EQ(systemLogged("Apple overflow moved"), moved + (c.replaced ? 1 : 0));
    if (c.replaced) {
      EXPECT_GE(systemLogged(line), 1);
    }
  }
}

TEST_F(ShieldWatchTest, WhileRevealedAMiddleMovedByMoreThan3PointsRefreshesThePileBar) {
  const Rect arrow = shieldTheArrow();
  // Both distances are over half a point, so the shield is re-placed twice. The pile bar has its
  // own limit, which exactly 3.0 does not pass and 3.5 does.
  for (const double dx : {3.0, 3.5}) {
    SCOPED_TRACE(dx);
    // A walk time 5 s in the past serves as a mark: a new reading of the pile bar replaces it,
    // while an untouched pile bar still has it.
    const platform::Date walked = platform::Clock::now() - 5;
    manager->pileBar().noteWalkedAt(walked);
    placeShield(shifted(arrow, dx));
    tick();
    EXPECT_EQ(shield(), arrow) << "re-placed either way";
    EXPECT_EQ(manager->pileBar().walkedAt() != walked, dx > 3) << "the pile bar read again";
  }
}

TEST_F(ShieldWatchTest, AReadAboutAShieldThatMovedMeanwhileIsDropped) {
  const Rect arrow = shieldTheArrow();
  manager->shieldWatch().tick();
  EXPECT_TRUE(manager->shieldWatch().readInFlight());
  // The shield moves while the read is out. Acting on that answer would compare the arrow with a
  // frame the read was not started for, so it is dropped and the next tick judges the new frame.
  placeShield(shifted(arrow, 10));
  driver.runUntilIdle();
  EXPECT_FALSE(manager->shieldWatch().readInFlight());
  EXPECT_EQ(shield(), shifted(arrow, 10)) << "the answer was about the old shield";
  EXPECT_EQ(systemLogged("Apple overflow moved"), 0);

  tick();
  EXPECT_EQ(shield(), arrow);
  EXPECT_EQ(systemLogged("Apple overflow moved"), 1);
}

TEST_F(ShieldWatchTest, TheArrowBackOnTheBarBringsTheShieldBackAndARefusalIsNotRetold) {
  const Rect arrow = shieldTheArrow();
  manager->cover->shield().hide();
  // The waiting state is set by hand, since the shield was hidden directly and not after absent
  // reads.
  manager->shieldWatch().setAwaitingArrowForTesting(true);
  manager->cover->shownRegionForTesting() = CoverRegion{300, 600, 25};  // the plain cover refuses the shield

  const std::string back = "SHIELD back - Apple's arrow is on the bar again at x " + PrintedPayload::measure(arrow.minX());
  tick();
  EXPECT_FALSE(shield().has_value());
  EXPECT_EQ(logged(back), 1);
  // The return is logged before the cover refuses the shield. This flag remembers the refusal, so
  // later ticks go on trying without telling it again.
  EXPECT_TRUE(manager->shieldWatch().backRefused());
  tick();
  EXPECT_EQ(logged("SHIELD back"), 1) << "not repeated while the cover refuses";

  manager->cover->shownRegionForTesting().reset();
  tick();
  EXPECT_EQ(shield(), arrow);
  EXPECT_FALSE(manager->shieldWatch().backRefused());
  EXPECT_FALSE(manager->shieldWatch().awaitingArrow());
  // This return was already told when it was refused, so the success adds no line. It does clear
  // the flag, which lets the next return be logged.
  EXPECT_EQ(logged("SHIELD back"), 1);

  manager->cover->shield().hide();
  manager->shieldWatch().setAwaitingArrowForTesting(true);
  tick();
  EXPECT_EQ(logged(back), 2) << "told again for a new return";
}

TEST_F(ShieldWatchTest, AStalePhotoIsRetakenAtMostEvery30Seconds) {
  shieldTheArrow();
  // The shield went up without the permission, so it has no photo behind it. Granting it now makes
  // a photo both possible and wanted.
  driver.grant(sim::Permission::screenRecording);
  ASSERT_TRUE(manager->cover->shield().needsBackdrop(shield()));
  const std::string line = "SHIELD its photo is out of date (a new wallpaper or bar colour) - taking one";

  // A reveal that happened just now holds the request back, as a photo taken while the bar still
  // changes would soon be out of date.
  manager->cover->barBrightness().setRevealChangedAtForTesting(platform::Clock::now());
  tick();
  EXPECT_EQ(logged(line), 0) << "the bar's look is still settling after a reveal";

  driver.advance(1);
  // The generation rises with a fresh attempt, so a step of exactly one shows that the tick
  // started a single attempt.
  const int generation = manager->shieldWatch().generation();
  tick();
  EXPECT_EQ(logged(line), 1);
  EXPECT_EQ(manager->shieldWatch().generation(), generation + 1) << "a fresh attempt";

  // The need still stands, so the silence of the next tick comes from the 30 s limit and not from
  // a photo that has arrived.
  ASSERT_TRUE(manager->cover->shield().needsBackdrop(shield()));
  tick();
  EXPECT_EQ(logged(line), 1) << "asked less than 30 s ago";

  driver.advance(31);
  // Whatever ran during the 31 s may have shown the shield and started the timer, so it is stopped
  // again before the counted tick.
  stopTimer();
  tick();
  EXPECT_EQ(logged(line), 2);
}

TEST_F(ShieldWatchTest, AShieldOnAnotherScreensBarIsTakenDown) {
  shieldTheArrow();
  const std::uint32_t second = driver.addDisplay(Rect::make(1800, 0, 1440, 900));
  driver.runUntilIdle();
  stopTimer();
  // addDisplay answers with just a number, and the watch wants the whole screen, so the matching
  // one is looked up.
  for (const auto& screen : platform::Screens::all()) {
    if (screen.number == second) manager->shieldWatch().setRevealAwayBarForTesting(screen);
  }
  ASSERT_TRUE(manager->shieldWatch().revealAwayBar());
  tick();
  // One tick is enough here. The two absent reads 0.4 s apart are required for a missing arrow,
  // not for a shield on the wrong bar.
  EXPECT_FALSE(shield().has_value());
  EXPECT_EQ(logged("SHIELD was on another screen's bar - taken down"), 1);
}

// ----------------------------------------------------------------------------- screens

TEST_F(ShieldWatchTest, AScreenWithoutANumberHasNoShieldBarAndDoesNotStopReads) {
  makeManager();
  const platform::Screen first = platform::Screens::all().front();
  const auto bar = ShieldWatch::barScreen(first);
  ASSERT_TRUE(bar.has_value());
  EXPECT_EQ(*bar, (ShieldWatch::BarScreen{*first.number, first.frame}));
  platform::Screen numberless = first;
  // A bar screen is identified by its number, so a screen without one yields no value, even though
  // its frame is known.
  numberless.number.reset();
  EXPECT_FALSE(ShieldWatch::barScreen(numberless).has_value());

  // Collapsed under a packed cover whose bar is the screen in each case; our chevron is on the first.
  packUnderCover();
  platform::Screen other = first;
  // Any different number will do; the frame stays the same, so the number alone makes this another
  // screen.
  other.number = *first.number + 7;
  struct Case {
    const char* name;
    platform::Screen screen;
    bool reads;
  };
  // Reads stop when the cover's screen is known to differ from the chevron's. A missing number
  // proves no difference, so the watch goes on reading.
  const Case cases[] = {{"the chevron's screen", first, true}, {"another screen", other, false},
                        {"a screen without a number", numberless, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->cover->packed().stateForTesting()->inputs.screen = c.screen;
    // The decision is asked for directly first, then a tick has to follow it.
    EXPECT_EQ(manager->shieldWatch().reads(*manager->cover), c.reads);
    manager->shieldWatch().tick();
    EXPECT_EQ(manager->shieldWatch().readInFlight(), c.reads);
    // The read must be answered before the next case, or its flag would still be set when the
    // refused case checks it.
    driver.runUntilIdle();
    EXPECT_FALSE(manager->shieldWatch().readInFlight());
  }
}

TEST_F(ShieldWatchTest, ARetryPhotoHelpsOnlyWithAnArrowOnTheShieldsBar) {
  makeManager();
  // With no arrow on the bar a photo would have nothing to cover, so the answer is no, and the
  // reason is logged.
  EXPECT_FALSE(manager->shieldWatch().retryCanHelp());
  EXPECT_EQ(logged("SHIELD no Apple arrow reported - no retry photo"), 1);

  busy = driver.launchApp("Busy", 40);
  driver.runUntilIdle();
  manager->ensureCover();
  EXPECT_TRUE(manager->shieldWatch().retryCanHelp()) << "the arrow is on the shield's bar";

  const std::uint32_t second = driver.addDisplay(Rect::make(1800, 0, 1440, 900));
  driver.runUntilIdle();
  for (const auto& screen : platform::Screens::all()) {
    if (screen.number == second) manager->shieldWatch().setRevealAwayBarForTesting(screen);
  }
  // The arrow has not moved. What changed is the bar the shield is meant for, and a photo of that
  // bar could not help cover an arrow on the first.
  EXPECT_FALSE(manager->shieldWatch().retryCanHelp());
  EXPECT_EQ(logged("SHIELD Apple's arrow is on another screen's bar - no retry photo"), 1);
}

// ----------------------------------------------------------------------------- under the hide

class ShieldWatchCollapsedTest : public ShieldWatchTest {
 protected:
  // Our chevron drawn over Apple's arrow, as when the system moved it into its pile.
  void chevronIntoThePile(const Rect& arrow) {
    // The hook replaces the frames the cover is given for our buttons. The chevron is found by its
    // label and gets the arrow's frame, while the others go to x 300, away from it. The frame is
    // captured by copy because the hook runs long after this call.
    manager->hooks.coverOwnIconButtons = [this, arrow] {
      auto buttons = ownButtons(*manager);
      for (auto& button : buttons) {
        button.frame = button.label == "the \u2039 control" ? arrow : Rect::make(300, 0, 24, 24);
      }
      return buttons;
    };
  }
  void chevronBackOnTheBar() {
    manager->hooks.coverOwnIconButtons = [this] {
      auto buttons = ownButtons(*manager);
      double x = 300;
      // x grows before it is used, so the buttons start at 330, 360 and so on. At 24 points wide
      // they leave gaps of 6 and do not overlap.
      for (auto& button : buttons) button.frame = Rect::make(x += 30, 0, 24, 24);
      return buttons;
    };
  }
};

TEST_F(ShieldWatchCollapsedTest, TheChevronInThePilePutsThePileBarUpOnceAndBackOnTheBarTakesItDown) {
  busy = driver.launchApp("Busy", 40);
  driver.runUntilIdle();
  makeManager();
  driver.advance(0.6);
  packUnderCover();
  // The packed cover has to be on the chevron's screen, or the watch would not read at all.
  manager->cover->packed().stateForTesting()->inputs.screen = platform::Screens::all().front();
  const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  ASSERT_TRUE(arrow.has_value());
  placeShield(*arrow);
  stopTimer();

  chevronBackOnTheBar();
  // A first tick with the chevron on the bar shows that the packed cover by itself does not bring
  // the pile bar up.
  tick();
  EXPECT_FALSE(manager->pileBar().forControl());
  EXPECT_FALSE(manager->pileBar().controller() && manager->pileBar().controller()->isShown());

  chevronIntoThePile(*arrow);
  tick();
  EXPECT_TRUE(manager->pileBar().forControl());
  ASSERT_TRUE(manager->pileBar().controller() && manager->pileBar().controller()->isShown());
  EXPECT_EQ(logged("PILEBAR (\u2039 went into Apple's pile) under the hide"), 1);
  // The chevron is still in the pile, but the pile bar is already up for it, so this tick changes
  // nothing.
  tick();
  EXPECT_EQ(logged("PILEBAR (\u2039 went into Apple's pile)"), 1) << "put up once";

  chevronBackOnTheBar();
  tick();
  EXPECT_FALSE(manager->pileBar().forControl());
  EXPECT_FALSE(manager->pileBar().controller()->isShown());
  EXPECT_EQ(logged("PILEBAR taken down (\u2039 is back on the bar)"), 1);
}

TEST_F(ShieldWatchCollapsedTest, UnderAPackedCoverTheWatchRunsWithoutAShieldAndEndsWithTheCover) {
  makeManager();
  driver.advance(0.6);
  packUnderCover();
  manager->shieldWatch().start();
  driver.advance(1.1);
  EXPECT_NE(manager->shieldWatch().timer(), nullptr) << "no arrow, yet the packed cover is watched";

  // The packed cover was the only reason to keep watching, so the watch ends itself at its next
  // tick once that state is gone.
  manager->cover->packed().stateForTesting().reset();
  driver.advance(0.6);
  EXPECT_EQ(manager->shieldWatch().timer(), nullptr);
}

TEST_F(ShieldWatchCollapsedTest, OurIconBackOnTheBarButNotInThePictureReplansOncePerSet) {
  hideBusyUnderPackedCover(5);
  ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
  stopTimer();
  const auto own = manager->drawnIcons().routes().find("o0");
  ASSERT_NE(own, manager->drawnIcons().routes().end()) << "our first icon is drawn in the picture";
  // The route is copied now, because erasing the entry below invalidates the iterator.
  const auto route = own->second;
  tick();
  ASSERT_EQ(logged("WHY our icons"), 0) << "every icon of ours is drawn";
  const std::string why = "WHY our icons o0 are back on the bar, not in the picture - re-plan";

  // Without its route our icon is on the bar but no longer drawn in the picture, which is the
  // state the watch looks for.
  manager->drawnIcons().routesForTesting().erase("o0");
  // A bare tick is used because the check happens within the tick itself. Running the driver as
  // well would carry out the re-plan before its request could be seen.
  manager->shieldWatch().tick();
  EXPECT_EQ(logged(why), 1);
  EXPECT_TRUE(manager->packedRefreshes().settledReplanWork()) << "the settled re-read is asked for";
  manager->shieldWatch().tick();
  EXPECT_EQ(logged("WHY our icons"), 1) << "the same set does nothing";
  driver.runUntilIdle();
  stopTimer();

  // Drawn again (by the re-plan or by hand), the set empties; missing again, it counts anew.
  manager->drawnIcons().routesForTesting().try_emplace("o0", route);
  tick();
  EXPECT_TRUE(manager->packedReplanning().ownIconsBackReplanned().empty());
  manager->drawnIcons().routesForTesting().erase("o0");
  tick();
  // The same icon counts again because the remembered set was emptied in between. Without that, a
  // second loss would look like the set already dealt with.
  EXPECT_EQ(logged(why), 2);

  // With no routes left there is no picture to compare our icons with. The set is cleared then, so
  // it cannot silence a later picture.
  manager->drawnIcons().routesForTesting().clear();
  tick();
  EXPECT_TRUE(manager->packedReplanning().ownIconsBackReplanned().empty()) << "forgotten without a picture to compare";
}

}  // namespace
