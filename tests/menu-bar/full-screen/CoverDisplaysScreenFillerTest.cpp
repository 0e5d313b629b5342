// Windows that fill a display at the bar's level: the cover's panels step below the bar while
// one is up, on a steady watch, a settle watch after activations and a fast watch while below.

#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/ScreenFillerWatch.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

namespace {

using platform::Rect;

// Puts a cover panel on display 1 and a copy's panel on a second display, adds windows that fill
// one of them, and checks each panel's level, flag and log lines together with the timers that do
// the looking. The fixture leaves a game in front, so a window added by a test counts as the front
// application's until another application is activated. Time moves only through the driver, so
// each advance is chosen to let a particular watch fire or run out. A panel found covered starts
// the fast watch, which later brings the panel back.
class ScreenFillerTest : public covertest::CoverWorldTest {
 protected:
  void SetUp() override {
    CoverWorldTest::SetUp();
    ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
    side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
    auto copy = cover.copyWindows().makeWindow();
    // The panel must lie on the second display to be matched with it: x runs from 2400 to 2600
    // within 1440 to 2720, and 776 + 24 = 800 puts it against the top edge.
    copy.panel->setFrame(Rect::make(2400, 776, 200, 24), false);
    copy.panel->orderFrontRegardless();
    cover.copyWindows().adoptWindowForTesting(side, std::move(copy));
    game = driver.launchApp("com.example.game", "Game");
    driver.activateApp(game);
    // Otherwise the 0.05 s settle checks would still run and hide what the steady watch does
    // alone.
    driver.advance(3.1);  // past the settle watch of that activation
  }
  int lines(const std::string& fragment) const { return occurrences(log(), fragment); }
  DodiRerCoverPanel& copyPanel() { return *cover.copyWindows().windows().at(side).panel; }

  DodiRerCoverController cover;
  std::uint32_t side = 0;
  pid_t game = 0;
};

TEST_F(ScreenFillerTest, EachPanelOnACoveredDisplayStepsBelowOnceAndComesBackWhenTheWindowGoes) {
  const int coverLevel = cover.panel()->level();
  const auto filler = driver.addScreenFillingWindow(1, 25);
  ASSERT_NE(filler, 0u);
  // One period of the steady watch, the only one running here.
  driver.advance(1);
  // One below 24, the lowest window layer that the next test finds to count.
  EXPECT_EQ(cover.panel()->level(), 23);
  // The level to return to is kept while the panel is below and emptied on its return, so a set
  // value also means "away from home".
  EXPECT_EQ(cover.panel()->homeLevel, coverLevel);
  EXPECT_FALSE(copyPanel().underScreenFiller) << "its display is not covered";
  EXPECT_EQ(lines("COVER under a screen-filling window on display 1 - below the bar until it goes"), 1);
  EXPECT_TRUE(cover.screenFillers().fastTimer());
  driver.addScreenFillingWindow(side, 26);
  // The fast watch, started by the main panel, finds this second window within 0.2 s; the steady
  // watch alone could take a full second.
  driver.advance(0.2);
  EXPECT_EQ(copyPanel().level(), 23);
  EXPECT_EQ(lines("COVER under a screen-filling window on display 2"), 1);
  // About ten fast checks pass. The shorter fragment matches the lines of both displays, so a
  // repeat on either would make it 3.
  driver.advance(2);
  EXPECT_EQ(lines("COVER under"), 2) << "a panel already below is left alone";

  // Both windows belong to the game, so quitting it uncovers both displays and each panel logs its
  // own return.
  driver.quitApp(game);
  driver.advance(0.2);
  EXPECT_EQ(lines("COVER back over the bar - the screen-filling window is gone"), 2);
  EXPECT_EQ(cover.panel()->level(), coverLevel);
  EXPECT_FALSE(cover.panel()->homeLevel);
  EXPECT_FALSE(cover.screenFillers().fastTimer()) << "the fast watch runs only while a panel is below";
}

TEST_F(ScreenFillerTest, OnlyTheFrontApplicationsVisibleWindowsAtTheBarsLayersCount) {
  struct Case {
    int layer;
    double alpha;
    bool ownedByFront;
    bool below;
  };
  // Layers 24 and 25 count, while 0 and 27 fall outside on either side. The last two rows keep
  // layer 25 and fail on one condition each: full transparency, then an owner that is not in
  // front.
  const Case cases[] = {{25, 1, true, true},   {24, 1, true, true},  {0, 1, true, false},
                        {27, 1, true, false},  {25, 0, true, false}, {25, 1, false, false}};
  for (const auto& c : cases) {
    const auto filler = driver.addScreenFillingWindow(1, c.layer, c.alpha);
    // The window was added while the game was in front and stays the game's, so bringing another
    // application forward changes only who is in front.
    if (!c.ownedByFront) driver.activateApp(driver.launchApp("com.example.other", "Other"));
    // Longer than the 3 s settle watch, so the result is the lasting one and not a passing state
    // right after an activation.
    driver.advance(3.5);
    EXPECT_EQ(cover.panel()->underScreenFiller, c.below) << c.layer << " " << c.alpha << " " << c.ownedByFront;
    // The two lookups divide the layers: an ordinary full-screen window at layer 0 is reported
    // here and leaves the panel's level alone.
    EXPECT_EQ(BarLookup::fullScreenWindowFills(1), c.layer == 0) << c.layer;
    // Windows pile up over the rows, so each is made transparent and moved off the display; a
    // leftover at layer 25 would put the panel below in every later row with the game in front.
    driver.setWindowAlpha(filler, 0);
    driver.setWindowFrame(filler, Rect::make(-5000, -5000, 10, 10));
    driver.activateApp(game);
    driver.advance(3.5);
    EXPECT_FALSE(cover.panel()->underScreenFiller);
  }
}

TEST_F(ScreenFillerTest, AnActivationChecksAtOnceThenEveryTwentiethUntilThreeSecondsAfterTheLast) {
  driver.addScreenFillingWindow(1, 25);
  const pid_t other = driver.launchApp("com.example.other", "Other");
  driver.activateApp(other);
  driver.advance(3.1);
  EXPECT_FALSE(cover.screenFillers().settleTimer());
  EXPECT_FALSE(cover.panel()->underScreenFiller) << "the filler's application is not in front";
  driver.activateApp(game);
  // Advancing by zero handles only what is already due, which shows that the check does not wait
  // for a timer's first tick.
  driver.advance(0);
  EXPECT_TRUE(cover.panel()->underScreenFiller) << "checked at once";
  EXPECT_TRUE(cover.screenFillers().settleTimer());
  driver.advance(2);
  driver.activateApp(other);
  driver.advance(0);
  const auto watch = cover.screenFillers().settleTimer();
  // The game was activated at 0 s and the other application at 2 s, so the end moves from 3 s to 5
  // s. This reaches 4.95 s with the timer alive, and the next step reaches 5.05 s.
  driver.advance(2.95);
  EXPECT_EQ(cover.screenFillers().settleTimer(), watch) << "the same timer, its end pushed out";
  driver.advance(0.1);
  EXPECT_FALSE(cover.screenFillers().settleTimer());
}

TEST_F(ScreenFillerTest, EachWatchRepeatsAtItsOwnRateWithItsOwnTolerance) {
  driver.addScreenFillingWindow(1, 25);
  driver.activateApp(driver.launchApp("com.example.other", "Other"));
  // Coming back to the front starts the settle watch, and its immediate check puts the panel
  // below, which starts the fast one. All three timers then exist together.
  driver.activateApp(game);
  driver.advance(0.1);
  struct Case {
    const char* watch;
    std::shared_ptr<platform::Timer> timer;
    double interval;
    double tolerance;
  };
  const Case cases[] = {{"steady", cover.screenFillers().timer(), 1.0, 0.2},
                        {"settle", cover.screenFillers().settleTimer(), 0.05, 0.01},
                        {"fast", cover.screenFillers().fastTimer(), 0.2, 0.03}};
  for (const auto& c : cases) {
    ASSERT_TRUE(c.timer) << c.watch;
    EXPECT_DOUBLE_EQ(c.timer->interval(), c.interval) << c.watch;
    EXPECT_DOUBLE_EQ(c.timer->tolerance(), c.tolerance) << c.watch;
  }
}

TEST_F(ScreenFillerTest, APanelThatLostItsScreenGoesBackOverTheBar) {
  driver.addScreenFillingWindow(1, 25);
  driver.advance(1);
  ASSERT_TRUE(cover.panel()->underScreenFiller);
  // This frame touches no display. The filling window is still up, so the return comes from the
  // panel having no screen, though the log line is the same.
  cover.panel()->setFrame(Rect::make(-9000, -9000, 300, 33), false);
  driver.advance(0.2);
  EXPECT_FALSE(cover.panel()->underScreenFiller);
  EXPECT_EQ(lines("COVER back over the bar - the screen-filling window is gone"), 1);
}

TEST_F(ScreenFillerTest, WithNothingShownOrBelowTheFastWatchStops) {
  driver.addScreenFillingWindow(1, 25);
  driver.advance(1);
  ASSERT_TRUE(cover.screenFillers().fastTimer());
  // Clearing the flag by hand logs nothing, so a "back over the bar" line could only come from the
  // watch itself.
  cover.panel()->underScreenFiller = false;  // as if it had come back while hidden
  cover.panel()->orderOut();
  // The copy must be hidden too, since one panel still shown would give the fast watch a reason to
  // go on.
  copyPanel().orderOut();
  driver.advance(0.2);
  EXPECT_FALSE(cover.screenFillers().fastTimer());
  EXPECT_EQ(lines("COVER back over the bar"), 0) << "nothing looked at";
}

}  // namespace
