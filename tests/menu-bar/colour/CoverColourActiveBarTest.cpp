// Following the active bar when a click moves it before our buttons, and the desktop being
// revealed or coming back.

#include "tests/menu-bar/colour/CoverColourTestWorld.h"

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/colour/DodiRerActiveBar.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/sim/Driver.h"

#include <gmock/gmock.h>

namespace {

using covertest::CoverColourTest;
using platform::Point;

// Sets up two displays with the active bar on the first. The tests move our buttons by assigning
// the buttons screen, which lets them choose whether the buttons follow a click, and they step the
// clock by hand to reach the follow-up.
class CoverColourActiveBarTest : public CoverColourTest {
 protected:
  void SetUp() override {
    CoverColourTest::SetUp();
    showCover();
    a = *screen().number;
    b = addSecondDisplay();
    driver.setActiveBarDisplay(a);
    buttons = screen();
    // The hook reads the member when called, so a later assignment to it takes effect without
    // installing the hook again.
    cover.hooks.activeBarScreen = [this] { return std::optional(buttons); };
  }
  static Point inside(const platform::Screen& on) { return Point{on.frame.midX(), on.frame.midY()}; }
  // Used both as a whole prefix and with the rest of the line added, since logged() also counts
  // lines that merely contain the text.
  static constexpr const char* kClickOnB = "COVER a click on display 2 - its bar is the active one before our buttons follow";

  std::uint32_t a = 0;
  std::uint32_t b = 0;
  platform::Screen buttons;
};

TEST_F(CoverColourActiveBarTest, AClickOnAnotherDisplayPredictsItsBarOnce) {
  cover.barBrightness().clickMovesActiveBar(inside(screenNumbered(b)));
  ASSERT_TRUE(cover.barBrightness().predictedActiveBar());
  EXPECT_EQ(cover.barBrightness().predictedActiveBar()->id, b);
  EXPECT_DOUBLE_EQ(cover.barBrightness().predictedActiveBar()->until, platform::Clock::now() + 1.6);
  EXPECT_EQ(logged(std::string(kClickOnB) + " (they are on 1)"), 1);
  EXPECT_TRUE(cover.barBrightness().barIsDimmed(screen())) << "the cover's bar dims at once";
  driver.advance(0.5);
  // The first prediction still has 1.1 s to run, so a second click on the same display must not
  // log again.
  cover.barBrightness().clickMovesActiveBar(inside(screenNumbered(b)));
  EXPECT_EQ(logged(kClickOnB), 1) << "the prediction stands";
}

TEST_F(CoverColourActiveBarTest, AClickWhereOurButtonsAreChangesNothing) {
  buttons = screenNumbered(b);
  cover.barBrightness().clickMovesActiveBar(inside(screenNumbered(b)));
  EXPECT_FALSE(cover.barBrightness().predictedActiveBar());
  cover.barBrightness().clickMovesActiveBar(Point{-5000, -5000});
  EXPECT_FALSE(cover.barBrightness().predictedActiveBar()) << "outside every screen";
  EXPECT_EQ(logged("COVER a click"), 0);
}

TEST_F(CoverColourActiveBarTest, TheFollowUpDropsThePredictionAndSaysWhenOurButtonsStayed) {
  struct Case {
    bool follow;
    int said;
  };
  // The log is not cleared between the cases, so the silent case has to come first: the counts are
  // 0 and then 1 in total.
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(c.follow);
    buttons = screen();
    cover.barBrightness().forgetPrediction();
    cover.barBrightness().clickMovesActiveBar(inside(screenNumbered(b)));
    // The buttons move after the click; had they been on the clicked display already, no
    // prediction would have been made.
    if (c.follow) buttons = screenNumbered(b);
    driver.advance(1.6);
    EXPECT_TRUE(cover.barBrightness().predictedActiveBar()) << "not before 1.65 s";
    driver.advance(0.1);
    EXPECT_FALSE(cover.barBrightness().predictedActiveBar());
    EXPECT_EQ(logged("COVER click on display 2 did not move our buttons (still on 1), macOS's active bar is on 1"),
              c.said);
  }
}

TEST_F(CoverColourActiveBarTest, AClickOnAThirdDisplayReplacesThePrediction) {
  // Placed left of the first display with the top edges level: y is up here, so the origin is the
  // top less the height of 900.
  const std::uint32_t c = driver.addDisplay(platform::Rect::make(-1440, screen().frame.maxY() - 900, 1440, 900));
  driver.runUntilIdle();
  cover.barBrightness().clickMovesActiveBar(inside(screenNumbered(b)));
  driver.advance(0.5);
  cover.barBrightness().clickMovesActiveBar(inside(screenNumbered(c)));
  ASSERT_TRUE(cover.barBrightness().predictedActiveBar());
  EXPECT_EQ(cover.barBrightness().predictedActiveBar()->id, c);
  // The clock is now at 1.7 s, past the first click's follow-up at 1.65 s. The second click came
  // at 0.5 s, so its own follow-up is due at 2.15 s and runs in the next step, which ends at 2.2
  // s.
  driver.advance(1.2);
  EXPECT_EQ(cover.barBrightness().predictedActiveBar()->id, c) << "the first follow-up found another display predicted";
  EXPECT_EQ(logged("COVER click on display 2 did not move"), 0);
  driver.advance(0.5);
  EXPECT_EQ(logged("COVER click on display " + std::to_string(c) + " did not move our buttons"), 1);
}

TEST_F(CoverColourActiveBarTest, TheSimulatedWindowServerMovesTheActiveBarBeforeTheButtons) {
  const auto b = screenNumbered(this->b);
  const auto bounds = *platform::Screens::displayBounds(this->b);
  driver.postMouseDown(Point{bounds.midX(), bounds.midY()});
  driver.postMouseUp(Point{bounds.midX(), bounds.midY()});
  // Two answers are compared: the window server's active bar changes with the click, while the
  // display that carries the items changes after a delay.
  EXPECT_EQ(DodiRerActiveBar::displayID(), this->b) << "at once";
  EXPECT_EQ(driver.desktop().bar().activeDisplay(driver.desktop()), a) << "the items are still on the first bar";
  driver.advance(0.5);
  driver.runUntilIdle();
  EXPECT_EQ(driver.desktop().bar().activeDisplay(driver.desktop()), this->b);

  // With no delay set the buttons never follow, so the two answers still differ after 5 s.
  driver.setButtonsFollowClick(std::nullopt);
  const auto home = *platform::Screens::displayBounds(a);
  driver.postMouseDown(Point{home.midX(), home.midY()});
  driver.advance(5);
  EXPECT_EQ(DodiRerActiveBar::displayID(), a);
  EXPECT_EQ(driver.desktop().bar().activeDisplay(driver.desktop()), this->b) << "buttons that do not follow";
  (void)b;
}

class CoverColourRevealTest : public CoverColourTest {
 protected:
  void SetUp() override {
    CoverColourTest::SetUp();
    driver.setOSVersion(27);
    showCover();
  }
  // Makes a backdrop shot the given number of seconds ago, with the desktop revealed or not.
  cover::ShieldBackdrop backdrop(bool revealed, double age) {
    cover::ShieldBackdrop shot;
    shot.shotRevealed = revealed;
    shot.shotAt = platform::Clock::now() - age;
    return shot;
  }
};

TEST_F(CoverColourRevealTest, TheBackdropsSwapAndOnesTooCloseToTheChangeGo) {
  EXPECT_FALSE(cover.barBrightness().followDesktopReveal());
  // The first backdrop is the current one and the second belongs to the other desktop state. The
  // reveal swaps them: the 5 s old one becomes current, and the one shot 0.5 s before the change
  // is dropped instead of being kept for the way back.
  cover.shield().setBackdropsForTesting(backdrop(false, 0.5), backdrop(true, 5));
  driver.setDesktopRevealed(true);
  EXPECT_TRUE(cover.barBrightness().followDesktopReveal());
  EXPECT_FALSE(cover.barBrightness().followDesktopReveal()) << "no change the second time";
  EXPECT_EQ(logged("COVER the desktop is revealed"), 1);
  EXPECT_FALSE(cover.shield().otherStateBackdrop()) << "0.5 s old";
  ASSERT_TRUE(cover.shield().backdrop());
  EXPECT_TRUE(cover.shield().backdrop()->shotRevealed);
}

TEST_F(CoverColourRevealTest, TheSettleStepTakesTheColoursAgainOnlyWhenThePictureIsStale) {
  // Revealed, the look known and the picture shot 5 s before: nothing to learn.
  cover.packed().shotForTesting().at = platform::Clock::now() - 5;
  driver.setDesktopRevealed(true);
  // Marks the revealed look as already learned for this screen; otherwise the settle step would
  // have a reason to take the colours again even with a usable picture.
  cover.barBrightness().setRevealDarkensForTesting(cover.barBrightness().revealKey(screen()), true);
  ASSERT_TRUE(cover.barBrightness().followDesktopReveal());
  driver.advance(0.8);
  driver.runUntilIdle();
  EXPECT_EQ(logged("COVER its colours taken again"), 0);

  // Back while the picture was shot under the revealed desktop.
  cover.packed().shotForTesting().revealed = true;
  // The picture is now marked as shot while revealed, so it no longer fits once the desktop is
  // back, however old it is.
  driver.advance(5);
  driver.setDesktopRevealed(false);
  ASSERT_TRUE(cover.barBrightness().followDesktopReveal());
  EXPECT_EQ(logged("COVER the desktop is back"), 1);
  // The settle step is due 0.8 s after the change, so the clock stops just short of it and then
  // crosses. The count of 0 also confirms that the first half logged nothing.
  driver.advance(0.79);
  EXPECT_EQ(logged("COVER its colours taken again"), 0);
  driver.advance(0.01);
  driver.runUntilIdle();
  EXPECT_EQ(logged("COVER its colours taken again with the desktop back"), 1);
  EXPECT_EQ(logged("COVER recoloured onto display 1"), 1);
  EXPECT_FALSE(cover.packed().shot().revealed);
}

}  // namespace
