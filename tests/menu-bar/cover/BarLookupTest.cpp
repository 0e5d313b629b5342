/*
 * Checks the questions BarLookup answers from the window list: how tall a menu bar is, how a copy
 * fades at its foot, whether a full-screen window fills a display or slides in, and which displays
 * the front application covers. Colour matching and the scale note for the log follow at the end.
 * Tests hide a display's own bar and add windows of chosen bounds, layer and alpha, mostly one
 * table row at a time. The last seen bar heights live in a static map that outlasts a world, so
 * the fixture clears it around each test and for each fresh world. Listed windows measure y from
 * the top, while panels and windows made here measure it from the bottom, which puts the bar of a
 * 900 pt screen at 876.
 */
#include "menu-bar/cover/BarLookup.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/LogText.h"
#include "platform/Image.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::Rect;

// Stands for bounds or an alpha that could not be read. Comparisons with it are false, so the
// result for such a row depends on how a condition is phrased.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The default world: display 1, 1440 by 900 points at scale 2, a 24 pt bar, no notch.
class BarFactsTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The map is static, so heights from an earlier test would still be there.
    BarLookup::barHeightSeen().clear();
  }
  void TearDown() override {
    BarLookup::barHeightSeen().clear();
    WorldTest::TearDown();
  }

  // A fresh world and an empty bar-height memory, for tables that need one per row.
  void freshWorld() {
    sim::Driver::resetWorldForTesting(home());
    BarLookup::barHeightSeen().clear();
  }

  // Returns a copy of the screen as it is now. Call it again after changing the display.
  static platform::Screen screen(std::uint32_t number) {
    for (const auto& each : platform::Screens::all()) {
      if (each.number == number) return each;
    }
    // This marks the test as failed but does not stop it, so the caller goes on with an empty
    // screen.
    ADD_FAILURE() << "no display " << number;
    return {};
  }

  // Another application's window; answers its owner.
  pid_t window(Rect global, int layer, double alpha = 1) {
    const auto number = driver.addOverlayWindow(global, "com.example.app", layer, "App", alpha);
    // The owner lets a test quit the application later, or bring it to the front.
    return platform::WindowServer::window(number)->ownerPid;
  }
  // A bar window of our choosing over display 1, whose own bar is taken off the list.
  void onlyBarWindow(Rect global) {
    // The display's own bar has to go, or the lookup could find it instead of the chosen window.
    driver.setBarLook(1, sim::BarLook{.hidden = true});
    window(global, 24);
  }
};

// --- bar heights ---

TEST_F(BarFactsTest, BarHeightsMatchWithinOnePointStrictlyAndOnlyTheScreenFormComparesY) {
  struct Case {
    const char* what;
    Rect bar;
    std::optional<double> ofScreen;  // barHeightPt(screen:)
    std::optional<double> atX;       // barHeightPt(atX: 0, width: 1440)
  };
  // The limit is strict: 0.9 pt off still matches and 1.0 pt off does not, in either direction.
  // The width follows the same rule, so 1439.1 matches 1440 and 1439 does not. A bar must also be
  // taller than 1 pt and have a finite height.
  const std::vector<Case> cases = {
      {"the display's own place", Rect::make(0, 0, 1440, 24), 24, 24},
      {"x 0.9 pt off", Rect::make(0.9, 0, 1440, 24), 24, 24},
      {"x 1.0 pt off", Rect::make(1.0, 0, 1440, 24), std::nullopt, std::nullopt},
      {"x 0.9 pt off to the left", Rect::make(-0.9, 0, 1440, 24), 24, 24},
      {"y 0.9 pt off", Rect::make(0, 0.9, 1440, 24), 24, 24},
      {"y 1.0 pt off: only the screen form compares y", Rect::make(0, 1.0, 1440, 24), std::nullopt, 24},
      {"0.9 pt narrower", Rect::make(0, 0, 1439.1, 24), 24, 24},
      {"1 pt narrower", Rect::make(0, 0, 1439, 24), std::nullopt, std::nullopt},
      {"1 pt tall", Rect::make(0, 0, 1440, 1), std::nullopt, std::nullopt},
      {"1.5 pt tall", Rect::make(0, 0, 1440, 1.5), 1.5, 1.5},
      {"x not a number", Rect::make(kNaN, 0, 1440, 24), std::nullopt, std::nullopt},
      {"y not a number: the position form reads no y", Rect::make(0, kNaN, 1440, 24), std::nullopt, 24},
      {"height infinite", Rect::make(0, 0, 1440, std::numeric_limits<double>::infinity()), std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The position form remembers heights by width. Without a fresh start, the 24 seen in the
    // first row would answer for later rows of the same width that expect nothing.
    freshWorld();
    onlyBarWindow(c.bar);
    EXPECT_EQ(BarLookup::barHeightPt(screen(1)), c.ofScreen);
    EXPECT_EQ(BarLookup::barHeightPt(0, 1440), c.atX);
  }
}

TEST_F(BarFactsTest, OnlyTheMenuBarLayerCounts) {
  driver.setBarLook(1, sim::BarLook{.hidden = true});
  // Both windows have the place and width of a bar, so their layer is the one thing that can rule
  // them out.
  window(Rect::make(0, 0, 1440, 30), 25);
  window(Rect::make(0, 0, 1440, 30), 0);
  EXPECT_EQ(BarLookup::barHeightPt(screen(1)), std::nullopt);
  EXPECT_EQ(BarLookup::barHeightPt(0, 1440), std::nullopt);
}

TEST_F(BarFactsTest, StackedDisplaysOfOneWidthAreToldApartOnlyByTheScreenForm) {
  const auto above = driver.addDisplay(Rect::make(0, 900, 1440, 900));
  driver.setNotch(above, 180, 37);
  driver.runUntilIdle();
  EXPECT_EQ(BarLookup::barHeightPt(screen(1)), 24);
  EXPECT_EQ(BarLookup::barHeightPt(screen(above)), 37);
  // The position form takes the first of the two bars front to back.
  std::optional<double> first;
  // The test does not fix which of the two bars is in front, so it takes the expected height from
  // the same list.
  for (const auto& listed : platform::WindowServer::windowList(platform::WindowListOption::onScreenExcludingDesktop)) {
    if (listed.layer == 24 && listed.bounds.minX() == 0 && listed.bounds.width() == 1440) {
      first = listed.bounds.height();
      break;
    }
  }
  ASSERT_TRUE(first);
  EXPECT_EQ(BarLookup::barHeightPt(0, 1440), first);
}

TEST_F(BarFactsTest, AnUnlistedBarKeepsTheHeightLastSeenForItsWholeWidth) {
  // Display 1's bar is listed: the position form remembers it.
  EXPECT_EQ(BarLookup::barHeightPt(0, 1440), 24);
  driver.setBarLook(1, sim::BarLook{.hidden = true});
  // The screen form answers nothing for a hidden bar, while the position form falls back on the
  // remembered height.
  EXPECT_EQ(BarLookup::barHeightPt(screen(1)), std::nullopt);
  EXPECT_EQ(BarLookup::barHeightPt(0, 1440), 24);
  // Another display of the same width whose bar was never listed shares the memory.
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1440, 900));
  driver.setBarLook(side, sim::BarLook{.hidden = true});
  // The memory goes by width and ignores x, so this display gets the 24 pt seen on display 1.
  EXPECT_EQ(BarLookup::barHeightPt(1440, 1440), 24);
  EXPECT_EQ(BarLookup::barHeightPt(1440, 1441), std::nullopt);  // a width never seen

  // 1511.2 and 1511.9 are one entry; the last height seen for it wins.
  const pid_t tall = window(Rect::make(3000, 0, 1511.2, 37), 24);
  // Besides giving the answer, this call stores 37 for the width. The next lookups rely on it once
  // the window is gone.
  EXPECT_EQ(BarLookup::barHeightPt(3000, 1511.2), 37);
  driver.quitApp(tall);
  // No window lies at 5000, so the answer comes from memory. 1511.9 loses its fraction and finds
  // the entry made for 1511.2.
  EXPECT_EQ(BarLookup::barHeightPt(5000, 1511.9), 37);
  window(Rect::make(3000, 0, 1511.9, 33), 24);
  // The shorter bar replaces the remembered 37, so the entry holds the latest height and not the
  // greatest.
  EXPECT_EQ(BarLookup::barHeightPt(3000, 1511.9), 33);
  EXPECT_EQ(BarLookup::barHeightPt(5000, 1511.2), 33);
  EXPECT_EQ(BarLookup::barHeightSeen().size(), 2u);  // 1440 and 1511

  // Neither width can become a whole-number key, since converting such a value to an integer is
  // undefined in C++. Both must be turned away before that.
  EXPECT_EQ(BarLookup::barHeightPt(0, kNaN), std::nullopt);
  EXPECT_EQ(BarLookup::barHeightPt(0, 1e300), std::nullopt);
}

// --- the foot fade of a copy ---

TEST_F(BarFactsTest, TheFootFadeOfACopyFollowsItsBarHeightAndScale) {
  using Fade = DodiRerGlyphBoxes::FootFade;
  struct Case {
    const char* what;
    double mainBar;
    double copyBar;
    double copyScale;
    std::optional<Fade> fade;
    // Runs once the copy display exists, because a notch on it needs its number.
    std::function<void(sim::Driver&, std::uint32_t copy)> extra = {};
  };
  // The second number of a fade is the height of the copy's bar in pixels: 24 pt at 2 give 48, 25
  // pt give 50, and 24.4 pt give 48.8, rounded to 49. The bars must differ by less than 0.5 pt,
  // and a notch on either display rules the fade out.
  const std::vector<Case> cases = {
      {"24 pt at 2", 24, 24, 2, Fade{46, 48, 2}},
      {"25 pt at 2", 25, 25, 2, Fade{47, 50, 2}},
      {"22 pt at 2: no room to fade", 22, 22, 2, std::nullopt},
      {"25 pt at 1", 25, 25, 1, std::nullopt},
      {"0.4 pt apart: the copy's height counts", 24, 24.4, 2, Fade{46, 49, 2}},
      {"0.5 pt apart", 24, 24.5, 2, std::nullopt},
      {"a notched copy display", 24, 24, 2, std::nullopt,
       [](sim::Driver& d, std::uint32_t copy) { d.setNotch(copy, 180, 37); }},
      {"a notched main display", 24, 24, 2, std::nullopt,
       [](sim::Driver& d, std::uint32_t) { d.setNotch(1, 180, 37); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshWorld();
    const auto copy = driver.addDisplay(Rect::make(1440, 0, 1440, 900), c.copyScale);
    if (c.extra) c.extra(driver, copy);
    // Both real bars are hidden so that the two windows added next decide the heights.
    driver.setBarLook(1, sim::BarLook{.hidden = true});
    driver.setBarLook(copy, sim::BarLook{.hidden = true});
    window(Rect::make(0, 0, 1440, c.mainBar), 24);
    window(Rect::make(1440, 0, 1440, c.copyBar), 24);
    EXPECT_EQ(BarLookup::copyFootFade(screen(copy), screen(1)), c.fade);
  }
}

TEST_F(BarFactsTest, NoFootFadeWithoutTheMainBarButTheCopyMayUseItsRememberedHeight) {
  const auto copy = driver.addDisplay(Rect::make(1440, 0, 1440, 900));
  driver.runUntilIdle();
  // This call also leaves the height for a width of 1440 in memory, which the next step needs.
  ASSERT_TRUE(BarLookup::copyFootFade(screen(copy), screen(1)));
  driver.setBarLook(copy, sim::BarLook{.hidden = true});
  // The copy's bar is no longer listed, and its remembered 24 pt give the same fade as before.
  EXPECT_EQ(BarLookup::copyFootFade(screen(copy), screen(1)), (DodiRerGlyphBoxes::FootFade{46, 48, 2}));
  driver.setBarLook(1, sim::BarLook{.hidden = true});
  // The main display has the same width and a remembered height, but that does not count for it:
  // its bar has to be listed.
  EXPECT_EQ(BarLookup::copyFootFade(screen(copy), screen(1)), std::nullopt);
}

// --- full-screen windows ---

TEST_F(BarFactsTest, AFullScreenWindowFillsWithinOnePointInclusiveOrFromBelowTheNotch) {
  struct Case {
    const char* what;
    Rect window;
    bool notched;
    bool fills;
    // Ordinary windows are at layer 0, so just the row with the floating window sets another.
    int layer = 0;
  };
  // Unlike the match for bars, the limit of 1 pt is included here: 1.0 pt off fills and 2 pt off
  // does not. Below a 37 pt notch the window may start at 37, as 37 + 863 = 900, but a start at 18
  // fits neither the top nor the notch.
  const std::vector<Case> cases = {
      {"the display exactly", Rect::make(0, 0, 1440, 900), false, true},
      {"x 0.9 pt off", Rect::make(0.9, 0, 1440, 900), false, true},
      {"x 1.0 pt off", Rect::make(1.0, 0, 1440, 900), false, true},
      {"x 2 pt off", Rect::make(2, 0, 1440, 900), false, false},
      {"1 pt narrower", Rect::make(0, 0, 1439, 900), false, true},
      {"2 pt narrower", Rect::make(0, 0, 1438, 900), false, false},
      {"1 pt short at the foot", Rect::make(0, 0, 1440, 899), false, true},
      {"2 pt short at the foot", Rect::make(0, 0, 1440, 898), false, false},
      {"below the notch", Rect::make(0, 37, 1440, 863), true, true},
      {"below where a notch would be", Rect::make(0, 37, 1440, 863), false, false},
      {"half way below the notch", Rect::make(0, 18, 1440, 882), true, false},
      {"a floating window", Rect::make(0, 0, 1440, 900), false, false, 3},
      {"width not a number", Rect::make(0, 0, kNaN, 900), false, false},
      {"y infinite", Rect::make(0, -std::numeric_limits<double>::infinity(), 1440, 900), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshWorld();
    // The row with the same window and no notch shows that a start at 37 counts on a notched
    // display alone.
    if (c.notched) driver.setNotch(1, 180, 37);
    window(c.window, c.layer);
    EXPECT_EQ(BarLookup::fullScreenWindowFills(1), c.fills);
  }
}

TEST_F(BarFactsTest, AFullScreenWindowIsLookedForOnTheRightDisplayOnly) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  window(Rect::make(1440, 100, 1280, 800), 0);  // side's global top is 900 - 800 = 100
  EXPECT_TRUE(BarLookup::fullScreenWindowFills(side));
  EXPECT_FALSE(BarLookup::fullScreenWindowFills(1));
  // An unknown number answers false instead of failing.
  EXPECT_FALSE(BarLookup::fullScreenWindowFills(77));  // no such display
}

class RidingInTest : public BarFactsTest {
 protected:
  // A cover panel on display 1's bar that a Space slide has carried 300 pt from its home at 820.
  void SetUp() override {
    BarFactsTest::SetUp();
    // The panel stands at 820 + 300 = 1120, so its displacement from home is 300.
    panel = std::make_unique<DodiRerCoverPanel>(Rect::make(820 + kShift, 876, 330, 24),
                                                platform::WindowStyle::borderless);
    // The panel must be on the window list, since its listed place is compared with its home.
    panel->orderFrontRegardless();
  }
  void TearDown() override {
    // The panel goes before the world it is shown in is torn down.
    panel.reset();
    BarFactsTest::TearDown();
  }
  [[nodiscard]] std::optional<double> ridingIn(const platform::Screen& on) const {
    // 820 is the panel's home x, the same value SetUp adds the shift to.
    return BarLookup::fullScreenWindowRidingIn(on, *panel, 820);
  }

  static constexpr double kShift = 300;
  std::unique_ptr<DodiRerCoverPanel> panel;
};

TEST_F(RidingInTest, AWindowDisplacedLikeThePanelWithinThreePointsRidesIn) {
  struct Case {
    const char* what;
    Rect window;
    std::optional<double> shift;
  };
  // A window matches if its own displacement is within 3 pt of the panel's, limit included: 297
  // passes and 303.5 does not. The answer is the panel's 300 even when the window is at 297. A
  // window at 0 has not moved with the panel at all.
  const std::vector<Case> cases = {
      {"displaced as the panel", Rect::make(kShift, 0, 1440, 900), kShift},
      {"3 pt behind", Rect::make(kShift - 3, 0, 1440, 900), kShift},
      {"3.5 pt ahead", Rect::make(kShift + 3.5, 0, 1440, 900), std::nullopt},
      {"standing still: the desktop slides in", Rect::make(0, 0, 1440, 900), std::nullopt},
      {"2 pt narrower", Rect::make(kShift, 0, 1438, 900), std::nullopt},
      {"not a number", Rect::make(kNaN, 0, 1440, 900), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t owner = window(c.window, 0);
    EXPECT_EQ(ridingIn(screen(1)), c.shift);
    // Removes this row's window. Left in place, the first one would ride in for all later rows.
    driver.quitApp(owner);
  }
}

TEST_F(RidingInTest, NothingRidesInWithoutTheListedPanelOrADisplayNumber) {
  // The window covers the lower 863 pt of the 900 and leaves the top 37 free.
  window(Rect::make(kShift, 37, 1440, 863), 0);
  EXPECT_EQ(ridingIn(screen(1)), std::nullopt);  // starts below a notch the display lacks
  driver.setNotch(1, 180, 37);
  // The same window now counts, because the notch accounts for the free strip. The two checks
  // below each take away one condition from this working case.
  ASSERT_EQ(ridingIn(screen(1)), kShift);
  platform::Screen unnumbered = screen(1);
  // The number is taken from a local copy, so the display itself stays as it was.
  unnumbered.number.reset();
  EXPECT_EQ(ridingIn(unnumbered), std::nullopt);
  // Off the list, the panel shows no displacement to compare a window with.
  panel->orderOut();
  EXPECT_EQ(ridingIn(screen(1)), std::nullopt);
}

// --- screen-filling windows of the front application ---

TEST_F(BarFactsTest, ScreenFillersAreTheFrontApplicationsOpaqueWindowsAtTheBarsLayers) {
  struct Case {
    const char* what;
    Rect window;
    int layer;
    double alpha;
    std::set<std::uint32_t> covered;
    bool ourselvesInFront = false;
  };
  const Rect side = Rect::make(1440, 0, 1440, 900);
  // Layers 24 to 26 count, and 23 and 27 fall just outside. An unreadable alpha is taken as
  // opaque, while unreadable bounds cover nothing. In a fresh world the added display gets number
  // 2, so a window 2880 pt wide covers 1 and 2.
  const std::vector<Case> cases = {
      {"over display 1", Rect::make(0, 0, 1440, 900), 25, 1, {1}},
      {"over both", Rect::make(0, 0, 2880, 900), 24, 1, {1, 2}},
      {"over the side display", side, 26, 1, {2}},
      {"layer 23", Rect::make(0, 0, 1440, 900), 23, 1, {}},
      {"layer 27", Rect::make(0, 0, 1440, 900), 27, 1, {}},
      {"alpha 0 covers nothing", Rect::make(0, 0, 1440, 900), 25, 0, {}},
      {"alpha unreadable counts as opaque", Rect::make(0, 0, 1440, 900), 25, kNaN, {1}},
      {"bounds not a number", Rect::make(kNaN, 0, 1440, 900), 25, 1, {}},
      {"the program in front", Rect::make(0, 0, 1440, 900), 25, 1, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshWorld();
    driver.addDisplay(side);
    const pid_t owner = window(c.window, c.layer, c.alpha);
    // In the last row this process is in front and the window belongs to another application, so
    // nothing is covered.
    driver.activateApp(c.ourselvesInFront ? platform::ProcessInfo::processIdentifier() : owner);
    EXPECT_EQ(BarLookup::screenFillerDisplays(), c.covered);
  }
}

TEST_F(BarFactsTest, ScreenFillersNeedAFrontApplicationAndLeaveUnnumberedScreensOut) {
  const pid_t game = window(Rect::make(0, 0, 2880, 900), 25);
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1440, 900));
  // The window already spans both displays, but no application has been brought to the front.
  EXPECT_EQ(BarLookup::screenFillerDisplays(), std::set<std::uint32_t>{});  // no front application
  driver.activateApp(game);
  EXPECT_EQ(BarLookup::screenFillerDisplays(), (std::set<std::uint32_t>{1, side}));
  // The window still covers the side display. Without a number it cannot be named in the answer,
  // so it is left out.
  driver.display(side)->number.reset();
  EXPECT_EQ(BarLookup::screenFillerDisplays(), std::set<std::uint32_t>{1});
}

// --- colour spaces and the scale note ---

TEST_F(BarFactsTest, MatchColourGivesTheScreensSpaceOrDisplayP3AndLeavesAnEqualOneAlone) {
  // The built-in panel is Display P3, the added display sRGB.
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1440, 900));
  // At x 1600 the window is on the added display, which begins at 1440, so it starts out as sRGB.
  platform::Window window(Rect::make(1600, 100, 200, 100), platform::WindowStyle::borderless);
  ASSERT_EQ(window.colorSpace(), platform::ColorSpace::sRGB);

  // Equal already: not set, so the window still takes the space of the screen it moves to.
  BarLookup::matchColour(window, screen(side));
  // The move to the built-in panel is the proof: had the space been set explicitly, the window
  // would have kept sRGB.
  window.setFrame(Rect::make(100, 100, 200, 100), false);
  EXPECT_EQ(window.colorSpace(), platform::ColorSpace::displayP3);

  platform::Screen spaceless = screen(side);
  // A screen without a colour space makes matchColour fall back on Display P3, although the window
  // is back on the sRGB display.
  spaceless.colorSpace = platform::ColorSpace::none;
  window.setFrame(Rect::make(1600, 100, 200, 100), false);
  BarLookup::matchColour(window, spaceless);
  EXPECT_EQ(window.colorSpace(), platform::ColorSpace::displayP3);
  // The window now has an explicit space that differs from the screen's, so this time it is really
  // set.
  BarLookup::matchColour(window, screen(side));
  EXPECT_EQ(window.colorSpace(), platform::ColorSpace::sRGB);
}

TEST_F(BarFactsTest, TheScaleNoteTellsSizesScalesTheFrameAndWhichPictureShows) {
  DodiRerCoverPanel panel(Rect::make(1512, 958, 300, 24), platform::WindowStyle::borderless);
  auto& view = static_cast<DodiRerCoverView&>(panel.setContentView(std::make_unique<DodiRerCoverView>()));
  const auto picture = platform::Image::make(600, 48, 2);
  view.layer().contents = picture;
  view.layer().contentsScale = 2;
  // 600 pixels at layer scale 2 are drawn 300 pt wide, which is the width of the frame.
  EXPECT_EQ(LogText::scaleNote(panel, view, picture),
            "600x48 px, layer scale 2.00 = 300.0 pt drawn in (1512.0, 958.0, 300.0, 24.0), window scale 2.0, "
            "alpha 1.00, showing this picture");

  // A scale of 0 must not lead to a division by zero. The note shows 60000 pt, which is 600
  // divided by 0.01.
  view.layer().contentsScale = 0;
  // Size and content are the same as before, so the note has to compare the objects to tell them
  // apart.
  view.layer().contents = platform::Image::make(600, 48, 2);  // equal, not the same object
  panel.setAlphaValue(0.5);
  panel.setFrame(Rect::make(10.25, 876, 300, 24), false);
  EXPECT_EQ(LogText::scaleNote(panel, view, picture),
            "600x48 px, layer scale 0.00 = 60000.0 pt drawn in (10.25, 876.0, 300.0, 24.0), window scale 2.0, "
            "alpha 0.50, showing another picture");

  // Scale and contents are set correctly below, but the view no longer wants a layer. The note
  // then reports scale 0 and another picture, whatever the layer holds.
  view.setWantsLayer(false);
  view.layer().contentsScale = 2;
  view.layer().contents = picture;
  EXPECT_EQ(LogText::scaleNote(panel, view, picture),
            "600x48 px, layer scale 0.00 = 60000.0 pt drawn in (10.25, 876.0, 300.0, 24.0), window scale 2.0, "
            "alpha 0.50, showing another picture");
}

}  // namespace
