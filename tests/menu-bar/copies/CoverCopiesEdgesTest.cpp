/*
 * Runs the cover and its copies in a simulated world and checks when a copy is moved, swapped or
 * left alone. The tests feed in menus' ends, the active display and stored colours through hooks
 * and setters, call one step by hand, then read the panel frame, the layer or the number of
 * matching log lines. Several steps remember what they last saw, so the order of calls within a
 * test matters. The displays need time to settle after being added, which is why the clock is
 * moved on before edges are compared.
 */
#include "tests/menu-bar/copies/CoverCopiesWorld.h"

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/LogText.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;

class CoverCopiesEdgesTest : public covertest::CopiesWorldTest {};

TEST_F(CoverCopiesEdgesTest, ANewScheduleOfEdgeChecksCancelsThePreviousOne) {
  cover.copyWindows().scheduleEdgeChecks({0.3, 1.0});
  // Taken as a copy, so the two old checks can still be asked about after the next call has
  // replaced the list.
  const auto first = cover.copyWindows().edgeChecks();
  cover.copyWindows().scheduleEdgeChecks({2.0});
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(first[0]->isCancelled() && first[1]->isCancelled());
  ASSERT_EQ(cover.copyWindows().edgeChecks().size(), 1u);
  EXPECT_FALSE(cover.copyWindows().edgeChecks()[0]->isCancelled());
  cover.copyWindows().scheduleEdgeChecks({});
  EXPECT_TRUE(cover.copyWindows().edgeChecks().empty());
}

TEST_F(CoverCopiesEdgesTest, AnEdgeMovedMoreThanOnePointRedrawsAndReshootsThatOneCopy) {
  const auto side = addSide();
  showPacked();
  driver.advance(7);  // past the new display's settling
  const double copyMinX = copyOn(side).panel->frame().minX();
  struct Case {
    double gap;
    int moved;
  };
  // The 1.0 case has to come first: it leaves the copy where it is, so copyMinX still holds for
  // the 1.5 case, which does move it.
  for (const Case each : {Case{1.0, 0}, Case{1.5, 1}}) {
    SCOPED_TRACE(each.gap);
    const double raw = copyMinX - each.gap + 10;  // the end lies `gap` left of the copy
    // The menus' end is the raw end less 10 pt. With a gap of 1.5 the raw end is copyMinX + 8.5
    // and the end copyMinX - 1.5.
    cover.hooks.menusEndsProvider = [raw] { return std::vector<double>{raw}; };
    const int generation = cover.copyPhotos().generation();
    cover.copyWindows().checkEdges();
    EXPECT_EQ(logged("MIRROR edge moved on display " + std::to_string(side) + ": copy at " +
                     LogText::decimalText(copyMinX) + ", menus end " +
                     LogText::decimalText(raw - 10) + " - re-drawn"),
              each.moved);
    EXPECT_EQ(cover.copyPhotos().generation(), generation + each.moved) << "one re-shoot for the moved copy";
    // Lets the re-shoot finish before the next case reads the generation.
    driver.runUntilIdle();
  }
  EXPECT_DOUBLE_EQ(copyOn(side).panel->frame().minX(), copyMinX - 1.5) << "synced to the menus' end";
}

TEST_F(CoverCopiesEdgesTest, TheMenusEndOnACopysBarFollowsTheSeenEndAndASettlingCopy) {
  const auto side = addSide(Rect::make(1440, 0, 1920, 1080));
  const auto on = screenOf(side);
  const std::vector<double> ends = {1940};
  driver.advance(7);
  EXPECT_EQ(cover.menusEnds().menusEndOnBar(on, ends), 1930);
  // Carried over to this display, 495 becomes 1440 + 495 = 1935; the 1943 below is 8 pt more. The
  // raw end of 1940 is lower than that and wins, and it also beats the plain 1930.
  cover.menusEnds().setFrontMenusEndSeenForTesting(495);
  EXPECT_EQ(cover.menusEnds().menusEndOnBar(on, ends), 1940) << "max(1930, min(1943, 1940))";
  // Zero stands for no seen end, so only the 10 pt rule is left. The raw end of 700 lies left of
  // this display, which starts at 1440.
  cover.menusEnds().setFrontMenusEndSeenForTesting(0);
  EXPECT_EQ(cover.menusEnds().menusEndOnBar(on, {700}), std::nullopt) << "no end on this display";

  // The placed copy starts at 1600, left of the 1650 that a raw end of 1660 gives. Its place
  // counts only while the bars are settling; then the smaller of the two is used.
  cover.copyWindows().notePlaced(side, {Rect::make(1600, 1060, 300, 24), on.frame});
  EXPECT_EQ(cover.menusEnds().menusEndOnBar(on, {1660}), 1650) << "settled";
  cover.hooks.barsSettling = [] { return true; };
  EXPECT_EQ(cover.menusEnds().menusEndOnBar(on, {1660}), 1600) << "a settling copy does not shrink";
}

TEST_F(CoverCopiesEdgesTest, FollowingTheActiveBarActsOncePerChangeAndSwapsCopiesWithoutAPhoto) {
  const auto side = addSide();
  showPacked();
  std::optional<platform::Screen> active = screen();
  // Captured by reference, so assigning to active later changes what the hook answers without
  // installing it again.
  cover.hooks.activeBarScreen = [&active] { return active; };
  cover.barBrightness().followActiveBar();
  // The second call finds the same display and must add no line; the count of 1 below covers both
  // calls.
  cover.barBrightness().followActiveBar();
  EXPECT_EQ(logged("COVER our buttons are on display 1 now - pictures redrawn bright or dimmed"), 1);
  active.reset();
  cover.barBrightness().followActiveBar();
  EXPECT_EQ(logged("COVER our buttons are on display ? now - pictures redrawn bright or dimmed"), 1);

  // The copy shows its bright variant; its bar dims: the dim one, and a line saying so.
  auto& copy = copyOn(side);
  auto bright = platform::Image::make(10, 10);
  auto dim = platform::Image::make(10, 10);
  cover.copyWindows().keepVariants(side, {bright, dim});
  copy.view->layer().contents = bright;
  // With the active bar back on the main screen the side's bar is dimmed. That is asserted first,
  // since on a bright bar there would be nothing to swap.
  active = screen();
  ASSERT_TRUE(cover.barBrightness().barIsDimmed(screenOf(side)));
  cover.copyWindows().swapBrightness();
  EXPECT_EQ(copy.view->layer().contents, dim);
  EXPECT_EQ(logged("MIRROR copy on display " + std::to_string(side) + " switched to dimmed - no photo"), 1);
  // The cover's own picture is neither of the two kept variants, so the swap must not replace it
  // although the bar is dimmed.
  copy.view->layer().contents = cover.packedPictures().bright();
  cover.copyWindows().swapBrightness();
  EXPECT_EQ(copy.view->layer().contents, cover.packedPictures().bright()) << "a copy showing something else is left";
}

TEST_F(CoverCopiesEdgesTest, TheBarsModeAndItsGreyAndRevealFollowTheirSources) {
  cover.fillForTesting().setMode(BarMode::light);
  EXPECT_EQ(cover.currentMode(), BarMode::light);
  cover.modeOverrideForTesting() = BarMode::dark;
  EXPECT_EQ(cover.currentMode(), BarMode::dark);

  const auto side = addSide();
  const auto on = screenOf(side);
  // The bar's flat colour is stored under the screen's name. A measured 230 is 16 away from 246
  // and counts as the system's grey; 236 is only 10 away and does not.
  platform::Defaults::standard().set(
      "Tarnfold.flatBarColourByScreen",
      platform::ValueDictionary{{on.name, platform::ValueArray{246.0, 246.0, 246.0}}});
  EXPECT_TRUE(cover.onMacOSGrey(on, std::vector<int>{230, 230, 230})) << "16 > 12";
  EXPECT_FALSE(cover.onMacOSGrey(on, std::vector<int>{236, 236, 236})) << "10";
  // A bar known to lie over the wallpaper counts as grey even with no measured colour.
  cover.colourLooks().setBarOverWallpaperForTesting({side});
  EXPECT_TRUE(cover.onMacOSGrey(on, std::nullopt));

  // Three things must hold together for the reveal picture: this bar darkens on reveal, the
  // desktop is revealed now, and the packed photo was not itself taken revealed. They are switched
  // one at a time.
  cover.barBrightness().setRevealDarkensForTesting(cover.barBrightness().revealKey(on), true);
  EXPECT_FALSE(cover.barBrightness().revealPictureWanted(on)) << "the desktop is not revealed";
  cover.barBrightness().setDesktopRevealedForTesting(true);
  EXPECT_TRUE(cover.barBrightness().revealPictureWanted(on));
  cover.packed().shotForTesting().revealed = true;
  EXPECT_FALSE(cover.barBrightness().revealPictureWanted(on)) << "the picture itself was taken revealed";
}

}  // namespace

namespace {

TEST_F(CoverCopiesEdgesTest, TheEdgeCheckNeverLooksAtADisplayWithANotch) {
  const auto side = addSide();
  driver.setNotch(side, 200, 33);
  driver.runUntilIdle();
  showPacked();
  driver.advance(7);
  const double copyMinX = copyOn(side).panel->frame().minX();
  // The menus' end comes out 60 pt left of the copy, far beyond the 1 pt that moves a copy
  // elsewhere, so only the notch can explain the silence.
  cover.hooks.menusEndsProvider = [copyMinX] { return std::vector<double>{copyMinX - 50}; };
  cover.copyWindows().checkEdges();
  EXPECT_EQ(logged("MIRROR edge moved"), 0);
}

}  // namespace
