// Where the pointer is for the hover reveal, and the hover reveal and auto-hide themselves.

#include "menu-bar/hover/HiddenBarHover.h"
#include "menu-bar/hover/HiddenBarHoverZone.h"
#include "menu-bar/manager/HideReveal.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "app/AppSettings.h"
#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "platform/EventMonitor.h"
#include "platform/StatusItem.h"
#include "platform/Value.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

using managertest::ManagerWorldTest;

// The zones in numbers: the visible area ends at 949 and the screen at 982, so y 949 to 982, ends
// included, is the bar. The chevron's 1000 to 1024, widened by 8 on each side, gives 992 to 1032,
// ends included.
TEST(HiddenBarHoverZoneTest, ZonesAroundTheChevron) {
  // A 1512 × 982 screen with a 33 pt bar; the chevron spans x 1000–1024.
  const platform::Rect screen{{0, 0}, {1512, 982}};
  const platform::Rect visible{{0, 0}, {1512, 949}};
  const platform::Rect chevron{{1000, 949}, {24, 33}};
  struct Case {
    const char* why;
    platform::Point pointer;
    HiddenBarHoverZone expected;
  };
  const Case cases[] = {
      {"on the chevron", {1010, 960}, HiddenBarHoverZone::overChevron},
      {"8 pt left of it", {992, 960}, HiddenBarHoverZone::overChevron},
      {"9 pt left of it", {991, 960}, HiddenBarHoverZone::onBar},
      {"8 pt right of it", {1032, 960}, HiddenBarHoverZone::overChevron},
      {"9 pt right of it", {1033, 960}, HiddenBarHoverZone::onBar},
      {"the band's bottom line counts", {1010, 949}, HiddenBarHoverZone::overChevron},
      {"just under the band", {1010, 948.9}, HiddenBarHoverZone::offBar},
      {"the screen's top line counts", {500, 982}, HiddenBarHoverZone::onBar},
      {"above the screen", {500, 982.1}, HiddenBarHoverZone::offBar},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HiddenBarHoverZoneMath::zone(c.pointer, screen, visible, chevron), c.expected) << c.why;
  }
  // A visible area that reaches the top leaves only the top line as the band.
  EXPECT_EQ(HiddenBarHoverZoneMath::zone({1010, 982}, screen, screen, chevron), HiddenBarHoverZone::overChevron);
  EXPECT_EQ(HiddenBarHoverZoneMath::zone({1010, 981}, screen, screen, chevron), HiddenBarHoverZone::offBar);
}

class HoverTest : public ManagerWorldTest {
 protected:
  // Writes the setting and nothing more; the mouse monitor follows when `hover().apply()` is
  // called.
  static void arm(bool armed) { defaults().set(HideSettings::kArmedKey, platform::Value(armed)); }
  static void hoverSetting(bool on) { defaults().set("settings.declutterHoverRevealEnabled", platform::Value(on)); }
  static void autoHideSetting(int seconds) {
    defaults().set("settings.declutterAutoHideSeconds", platform::Value(static_cast<std::int64_t>(seconds)));
  }

  // A manager past its start-up, hidden, with the hover reveal on.
  Manager& hiddenWithHover() {
    Manager& made = makeManager();
    driver.advance(2);
    // Both settings have to be written before `apply()`, which puts the monitor in place when it
    // finds both on.
    arm(true);
    hoverSetting(true);
    made.hover().apply();
    made.collapse(false, false, nullptr);
    driver.runUntilIdle();
    return made;
  }

  // The chevron's window frame in global points (top-left, y down).
  platform::Rect chevronGlobal() const {
    const auto screens = platform::Screens::all();
    // AppKit frames count up from the bottom and event points down from the top, so the flip needs
    // the first screen's height.
    return platform::ScreenSpace::globalFromAppKit(manager->controlItem->window()->frame(), screens.front().frame.height());
  }
  // y 5 is inside the bar band, so x alone decides between chevron and bar.
  void moveLeftOfChevron(double by) { driver.postMouseMove({chevronGlobal().minX() - by, 5}); }
  void moveOffBar() { driver.postMouseMove({300, 400}); }
  void moveOnBarAwayFromChevron() { driver.postMouseMove({300, 5}); }
};

TEST_F(HoverTest, MonitorOnlyWhileTheSettingIsOnAndTheHideArmed) {
  Manager& made = makeManager();
  // Counted after the manager is made, so that monitors it already holds stay out of the
  // comparison.
  const std::size_t before = platform::EventMonitor::countForTesting();
  hoverSetting(true);
  made.hover().apply();
  EXPECT_FALSE(made.hover().monitor().has_value());  // not armed

  arm(true);
  made.hover().apply();
  ASSERT_TRUE(made.hover().monitor().has_value());
  const auto token = *made.hover().monitor();
  // The same token and a count of just one more show that a repeated `apply()` keeps its monitor
  // instead of adding a second.
  made.hover().apply();
  EXPECT_EQ(made.hover().monitor(), token);
  EXPECT_EQ(platform::EventMonitor::countForTesting(), before + 1);

  arm(false);
  made.hover().apply();
  EXPECT_FALSE(made.hover().monitor().has_value());
  EXPECT_EQ(platform::EventMonitor::countForTesting(), before);
}

TEST_F(HoverTest, EightPointsFromTheChevronRevealsNinePointsDoesNot) {
  Manager& made = hiddenWithHover();
  ASSERT_TRUE(made.collapsed());
  moveLeftOfChevron(9);
  EXPECT_TRUE(made.collapsed());
  EXPECT_FALSE(made.hover().revealed());
  moveLeftOfChevron(8);
  EXPECT_FALSE(made.collapsed());
  EXPECT_TRUE(made.hover().revealed());
  // The log is counted as well, because a repeated reveal would leave `collapsed()` and
  // `revealed()` as they are.
  EXPECT_EQ(logged("REVEAL called from line"), 1);
  moveLeftOfChevron(7);  // further moves over the chevron reveal nothing more
  EXPECT_EQ(logged("REVEAL called from line"), 1);
}

TEST_F(HoverTest, UnderThePackedCoverTheDrawnChevronIsTheOneThatReveals) {
  Manager& made = hiddenWithHover();
  ASSERT_TRUE(made.collapsed());
  // The cover draws the chevron far left of its window, around x 300.
  const platform::Rect screen = platform::Screens::all().front().frame;
  // The published rectangle spans x 290 to 310, so the pointer at x 300, elsewhere plain bar, now
  // lies on the chevron.
  DodiRerDrawnAnchor::publish({{made.controlItem->button(), platform::Rect::make(290, screen.maxY() - 24, 20, 24)}});
  moveLeftOfChevron(4);  // the real chevron's place is only bar now
  EXPECT_TRUE(made.collapsed());
  moveOnBarAwayFromChevron();
  EXPECT_FALSE(made.collapsed());
  EXPECT_TRUE(made.hover().revealed());
  // The anchor is published through static calls and is not tied to this manager, so the test
  // takes it back itself.
  DodiRerDrawnAnchor::clear();
}

TEST_F(HoverTest, HoverHideWaitsTwoSecondsWhenTheSettingIsZero) {
  // Zero means two things: the hover hide falls back to 2 s, while the manual auto-hide is
  // switched off.
  autoHideSetting(0);
  Manager& made = hiddenWithHover();
  moveLeftOfChevron(4);
  ASSERT_TRUE(made.hover().revealed());
  moveOffBar();
  ASSERT_TRUE(made.hover().hoverHidePending());
  driver.advance(1.99);
  EXPECT_FALSE(made.collapsed());
  driver.advance(0.01);
  EXPECT_TRUE(made.collapsed());
  EXPECT_FALSE(made.hover().revealed());
  EXPECT_FALSE(made.hover().hoverHidePending());

  // No manual auto-hide at 0.
  made.reveal(__LINE__);
  made.hover().armManualAutoHide();
  EXPECT_FALSE(made.hover().manualHidePending());
}

TEST_F(HoverTest, ComingBackToTheBarCancelsTheHoverHide) {
  autoHideSetting(3);
  Manager& made = hiddenWithHover();
  moveLeftOfChevron(4);
  moveOffBar();
  // Uses up 2 of the 3 s. The wait after the second leave still runs its full 3 s, so this part is
  // not credited.
  driver.advance(2);
  moveOnBarAwayFromChevron();
  EXPECT_FALSE(made.hover().hoverHidePending());
  driver.advance(5);
  EXPECT_FALSE(made.collapsed());
  moveOffBar();  // leaving again starts a fresh wait of the setting's length
  driver.advance(2.99);
  EXPECT_FALSE(made.collapsed());
  driver.advance(0.01);
  EXPECT_TRUE(made.collapsed());
}

TEST_F(HoverTest, ManualAutoHideWaitsWhileThePointerIsOnTheBar) {
  autoHideSetting(3);
  Manager& made = hiddenWithHover();
  made.reveal(__LINE__);
  moveOnBarAwayFromChevron();
  made.hover().armManualAutoHide();
  driver.advance(3);
  EXPECT_FALSE(made.collapsed());
  EXPECT_TRUE(made.hover().manualHidePending());  // another full delay
  // The first wait ended with the pointer on the bar and started over instead of hiding. The
  // pointer leaves at that same clock time, so the bar hides 3 + 3 = 6 s after arming.
  moveOffBar();
  driver.advance(2.99);
  EXPECT_FALSE(made.collapsed());
  driver.advance(0.01);
  EXPECT_TRUE(made.collapsed());

  // Disarmed before it fires: nothing.
  made.reveal(__LINE__);
  made.hover().armManualAutoHide();
  // No `apply()` follows: changing the setting is enough to keep the pending hide from happening.
  arm(false);
  driver.advance(4);
  EXPECT_FALSE(made.collapsed());
}

TEST_F(HoverTest, MovesDuringAReplayedClickAreIgnored) {
  Manager& made = hiddenWithHover();
  made.drawnIcons().setReplayingClickForTesting(true);
  moveLeftOfChevron(4);
  EXPECT_TRUE(made.collapsed());
  EXPECT_FALSE(made.hover().revealed());
  made.drawnIcons().setReplayingClickForTesting(false);
  // The ignored move is not made up for; the pointer has to move again after the replay.
  moveLeftOfChevron(4);
  EXPECT_FALSE(made.collapsed());
}

TEST_F(HoverTest, ShownByHandTheChevronRevealsNothingAndLeavingSchedulesNothing) {
  Manager& made = hiddenWithHover();
  // `reveal()` shows the bar without marking it as a hover reveal, and without that mark leaving
  // the bar schedules no hover hide.
  made.reveal(__LINE__);
  moveLeftOfChevron(4);
  EXPECT_FALSE(made.hover().revealed());
  moveOffBar();
  EXPECT_FALSE(made.hover().hoverHidePending());
}

TEST_F(HoverTest, AHoverHideAfterAHandHideHidesOnceAndForgetsTheHover) {
  Manager& made = hiddenWithHover();
  moveLeftOfChevron(4);
  moveOffBar();
  made.collapse(false, false, nullptr);
  driver.runUntilIdle();
  ASSERT_TRUE(made.collapsed());
  // The hover wait ends on a bar that is already hidden; it has to stay hidden, and the hover mark
  // has to be gone.
  driver.advance(2);
  EXPECT_TRUE(made.collapsed());
  EXPECT_FALSE(made.hover().revealed());
}

TEST_F(HoverTest, TheDeferredReHideDoesNothingOnceTheManagerIsGone) {
  Manager& made = hiddenWithHover();
  made.reveal(__LINE__);
  // The callable outlives the manager it came from. The first call shows that it hides while the
  // manager lives, the second that it copes with the manager being gone. `made` dangles after the
  // reset.
  auto rehide = made.hideReveal().deferredRehide(true);
  rehide();
  EXPECT_TRUE(made.collapsed());
  manager.reset();
  rehide();  // must not touch the gone manager
}

}  // namespace
