/*
 * Follows the copies of the packed cover on the other displays through syncMirrors: where a copy
 * is placed, which picture it shows and when it is hidden or left as it is. A typical test adds a
 * side display, shows the packed cover, changes one thing in the cover's state or the test
 * switches, syncs again and reads the copy's window and layer. Copies are kept by display id.
 * Tests about the main picture first call withoutOwnPhotos, since a display's own photo would be
 * shown in its place. The clock is moved by hand, so holds end without waiting.
 */
#include "tests/menu-bar/copies/CoverCopiesWorld.h"

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/copies/FirstPhotos.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;

class CoverCopiesSyncTest : public covertest::CopiesWorldTest {};

TEST_F(CoverCopiesSyncTest, EveryOtherDisplayGetsOneCopyAndAnUnpluggedDisplaysCopyIsForgotten) {
  showPacked();
  EXPECT_TRUE(cover.copyWindows().windows().empty()) << "one display, no copies";

  const auto side = addSide();
  cover.syncMirrors();
  ASSERT_TRUE(cover.copyWindows().windows().contains(side));
  auto& copy = copyOn(side);
  EXPECT_TRUE(copy.panel->isVisible());
  EXPECT_EQ(copy.panel->alphaValue(), 1);
  EXPECT_TRUE(cover.copyWindows().planned().contains(side) && cover.copyWindows().placed().contains(side) &&
              cover.copyWindows().shownPlan().contains(side));
  EXPECT_EQ(cover.copyWindows().shownPlan().at(side), cover.packedPictures().bright());
  EXPECT_EQ(cover.copyWindows().placed().at(side).frame, copy.panel->frame());
  // Read while the copy exists: its entry goes with the display, but the offsets are kept by
  // window number and are looked up again after that.
  const int number = static_cast<int>(copy.panel->windowNumber());
  EXPECT_TRUE(cover.copyWindows().offsets().contains(number));
  auto* const same = copy.panel.get();
  cover.syncMirrors();
  EXPECT_EQ(copyOn(side).panel.get(), same) << "a sync reuses the window";

  driver.removeDisplay(side);
  driver.runUntilIdle();
  cover.syncMirrors();
  EXPECT_TRUE(cover.copyWindows().windows().empty());
  EXPECT_FALSE(cover.copyWindows().planned().contains(side) || cover.copyWindows().placed().contains(side) ||
               cover.copyWindows().shownPlan().contains(side) || cover.copyWindows().variants().contains(side));
  EXPECT_TRUE(cover.copyWindows().offsets().contains(number)) << "the offsets stay for clicks still under way";
}

TEST_F(CoverCopiesSyncTest, ACopyKeepsTheCoversDistanceFromTheRightEdgeAndCentresOnItsOwnBar) {
  const auto side = addSide();
  showPacked();
  // Taken before the bar height changes below; the copy's size and its distance from the right
  // edge are still held to it.
  const Rect main = cover.panel()->frame();
  const auto on = screenOf(side);
  struct Case {
    double coverBar;
    double topAbove;
  };
  // The side's bar is 24 pt, so a copy centred on it rises above the display by half the
  // difference: (33 - 24) / 2 = 4.5 and (37 - 24) / 2 = 6.5.
  for (const Case each : {Case{33, 4.5}, Case{37, 6.5}}) {
    SCOPED_TRACE(each.coverBar);
    driver.setNotch(1, 180, each.coverBar);
    driver.runUntilIdle();
    cover.syncMirrors();
    const auto planned = cover.copyWindows().planned().at(side).frame;
    EXPECT_DOUBLE_EQ(planned.maxY() - on.frame.maxY(), each.topAbove) << "the two bars' centres meet";
    EXPECT_DOUBLE_EQ(on.frame.maxX() - planned.maxX(), screen().frame.maxX() - main.maxX());
    EXPECT_EQ(planned.size, main.size);
  }
}

TEST_F(CoverCopiesSyncTest, ACopyAcrossItsDisplaysNotchStartsAtTheNotchsRightEdge) {
  // A 600 pt display whose 200 pt notch ends at 1840; the copy would span 1740...2040.
  const auto side = addSide(Rect::make(1440, 0, 600, 800));
  driver.setNotch(side, 200, 33);
  driver.runUntilIdle();
  showPacked();
  withoutOwnPhotos();
  const auto& copy = copyOn(side);
  const Rect frame = copy.panel->frame();
  EXPECT_DOUBLE_EQ(frame.minX(), 1840);
  EXPECT_DOUBLE_EQ(frame.maxX(), 2040);
  const auto shown = copy.view->layer().contents;
  ASSERT_TRUE(shown);
  // Starting at 1840 instead of 1740 cuts 100 pt, which is 200 columns at 2 px a point.
  EXPECT_EQ(shown->width(), cover.copyWindows().shownPlan().at(side)->width() - 200) << "the columns left of the notch go";
}

TEST_F(CoverCopiesSyncTest, MenusEndingLeftOfTheCopyWidenItInItsOwnLeftColour) {
  const auto side = addSide();
  showPacked();
  withoutOwnPhotos();
  const Rect planned = cover.copyWindows().planned().at(side).frame;
  const int before = copyOn(side).view->layer().contents->width();
  // The menus end 30 pt left of the copy, and the copy's new left edge is 10 pt further left, 40
  // pt in all. The rectangle is captured by value because the hook can outlive this test's locals.
  cover.hooks.menusEndsProvider = [planned] { return std::vector<double>{planned.minX() - 40 + 10}; };
  driver.advance(7);  // the display has settled
  cover.copyWindows().forgetPlacements();
  cover.syncMirrors();
  const auto& copy = copyOn(side);
  EXPECT_DOUBLE_EQ(copy.panel->frame().minX(), planned.minX() - 40);
  EXPECT_DOUBLE_EQ(copy.panel->frame().width(), planned.width() + 40);
  const auto picture = copy.view->layer().contents;
  // 40 pt at 2 px a point add 80 columns, so column 80 is the first of the old picture and column
  // 0 must carry its colour.
  ASSERT_EQ(picture->width(), before + 80);
  const int middle = DodiRerBarMeasure::middleRow(picture->height());
  EXPECT_EQ(picture->pixel(0, middle), picture->pixel(80, middle));
}

TEST_F(CoverCopiesSyncTest, AFirstPhotoHoldHidesOnlyACopyThatShowsTheMainPicture) {
  const auto side = addSide();
  showPacked();
  withoutOwnPhotos();
  // The clock is not advanced in this test, so the 8 s hold still stands at the second sync and
  // only the new own picture can bring the copy back.
  cover.firstPhotos().setHoldUntilForTesting(side, platform::Clock::now() + 8);
  cover.syncMirrors();
  auto& copy = copyOn(side);
  EXPECT_TRUE(copy.panel->isVisible());
  // A held copy stays ordered in with alpha 0 and ignores the mouse, so an unseen window takes no
  // clicks.
  EXPECT_EQ(copy.panel->alphaValue(), 0);
  EXPECT_TRUE(copy.panel->ignoresMouseEvents());

  // The entry uses the same bright image as the main picture; what lifts the hold is that it is
  // filed as the display's own.
  cover.copyPhotos().picturesForTesting()[side] = cover::OwnMirrorPicture{
      cover.packedPictures().bright(), cover.copyWindows().planned().at(side).frame,
      cover.barBrightness().barIsDimmed(screenOf(side)), BarLookup::barHolderID(), screenOf(side).frame, nullptr,
      cover.packed().state()->layout};
  cover.syncMirrors();
  EXPECT_EQ(copy.panel->alphaValue(), 1) << "an own photo is not held";
  EXPECT_FALSE(copy.panel->ignoresMouseEvents());
}

TEST_F(CoverCopiesSyncTest, ARecolouredCopyIsKeptUntilALookFindsItsBarInTheMainPicturesColour) {
  const auto side = addSide();
  showPacked();
  withoutOwnPhotos();
  auto& copy = copyOn(side);
  const auto shown = copy.view->layer().contents;
  // Recolouring gives Display P3 pictures.
  auto recoloured = platform::Image::make(shown->width(), shown->height(), shown->scale(), platform::ColorSpace::displayP3);
  recoloured->fill(platform::Image::premultiplied(200, 30, 30, 255));
  copy.view->layer().contents = recoloured;
  const Rect frame = copy.panel->frame();
  cover.syncMirrors();
  EXPECT_EQ(copy.view->layer().contents, recoloured);
  EXPECT_EQ(copy.panel->frame(), frame);
  EXPECT_EQ(logged("MIRROR copy on display " + std::to_string(side) +
                   " kept - no picture of that bar under this main yet  copy [200, 30, 30]  main picture ["),
            1);

  cover.packedPictures().picturesForTesting().bright =
      platform::Image::make(shown->width(), shown->height(), shown->scale());
  cover.packedPictures().picturesForTesting().dim.reset();
  cover.syncMirrors();
  EXPECT_EQ(copy.view->layer().contents, cover.packedPictures().bright()) << "a new packed picture always repaints";
}

TEST_F(CoverCopiesSyncTest, ACopyFadesAtItsFootOnlyOnBarsOfOneHeightWithoutANotch) {
  const auto side = addSide();
  showPacked();
  // The main bar is 33 pt with a notch and the side's is 24 pt, so both grounds for keeping the
  // foot hold here.
  EXPECT_FALSE(copyOn(side).view->footFade.has_value());
  EXPECT_EQ(logged("MIRROR copy on display " + std::to_string(side) +
                   " keeps its foot: a notch or bars of different heights"),
            1);

  struct Case {
    double scale;
    std::optional<DodiRerGlyphBoxes::FootFade> fade;
  };
  for (const Case each : {Case{2, DodiRerGlyphBoxes::FootFade{46, 48, 2}}, Case{1, std::nullopt}}) {
    SCOPED_TRACE(each.scale);
    // Each case resets the world and asks BarLookup directly, with no cover shown. Both bars are
    // 24 pt without a notch: at 2 px a point that is 48 rows, with the fade starting 2 rows above
    // the foot; at 1 px a point the same bars get none.
    resetWorld();
    driver.setNotch(1, 0, 24);
    const auto plain = addSide(Rect::make(1440, 0, 1920, 1080), each.scale);
    EXPECT_EQ(BarLookup::copyFootFade(screenOf(plain), screen()), each.fade);
  }
}

TEST_F(CoverCopiesSyncTest, WithoutAPackedPictureOrWithNoMirrorTheCopiesAreHiddenButKept) {
  const auto side = addSide();
  showPacked();
  // The raw pointer is compared later to show that hiding keeps the window: the switch, hide() and
  // a missing packed picture each take it off the screen, and the copy's entry stays.
  auto* const window = copyOn(side).panel.get();
  testSwitches("nomirror");
  cover.syncMirrors();
  EXPECT_FALSE(window->isVisible());
  testSwitches("");
  cover.syncMirrors();
  EXPECT_TRUE(window->isVisible());

  cover.copyWindows().hide();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(copyOn(side).panel.get(), window) << "hidden copies stay";
  cover.syncMirrors();
  EXPECT_TRUE(window->isVisible()) << "the next sync shows the same window";

  cover.packedPictures().picturesForTesting().bright.reset();
  cover.syncMirrors();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(cover.copyWindows().windows().contains(side));
}

}  // namespace

namespace {

TEST_F(CoverCopiesSyncTest, ABandShorterThanTheCopysBarIsLengthenedFromTheTallerPicture) {
  const auto side = addSide();
  showPacked();
  withoutOwnPhotos();
  // A 300 pt cover whose band is 15 pt: the taller picture reaches 30 pt, the side's bar 24 pt.
  cover.packedPictures().picturesForTesting().bright = platform::Image::make(600, 30, 2);
  cover.packedPictures().picturesForTesting().dim.reset();
  // Both shown pictures are set, so the result does not hang on whether the bar counts as dimmed.
  // Of their 60 rows the copy takes 48, more than the 30 the band has.
  cover.packedPictures().picturesForTesting().shownBright = cover.packedPictures().picturesForTesting().shownDim =
      platform::Image::make(600, 60, 2);
  cover.syncMirrors();
  const auto shown = copyOn(side).view->layer().contents;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->height(), 48) << "down to the side's bar bottom: 24 pt at 2 px a point";
}

TEST_F(CoverCopiesSyncTest, TheNewDisplaySwitchesHoldOrHideTheCopiesForAWhile) {
  const auto side = addSide();
  showPacked();
  auto* const window = copyOn(side).panel.get();
  const Rect frame = window->frame();
  // A copy of the map with one time changed, so the other displays keep theirs when it is set
  // back.
  auto seen = cover.displayChanges().screenFirstSeen();
  seen[side] = platform::Clock::now();
  cover.displayChanges().setScreenFirstSeenForTesting(seen);

  testSwitches("freeze3");
  // A new packed picture would otherwise repaint the copy, so the old contents show the hold at
  // work.
  cover.packedPictures().picturesForTesting().bright = platform::Image::make(600, 65, 2);
  cover.syncMirrors();
  EXPECT_NE(copyOn(side).view->layer().contents, cover.packedPictures().bright()) << "left untouched";

  testSwitches("globalhide3");
  cover.syncMirrors();
  EXPECT_FALSE(window->isVisible());

  testSwitches("freeze30");
  // The window is still hidden from globalhide3, and freeze30 does not keep it so: the first sync
  // shows it, and the hold then applies to the visible copy. At 3.5 s after the display was first
  // seen 26.5 s remain, logged as 27.
  driver.advance(3.5);
  cover.syncMirrors();  // past the first 3 s: shown again
  ASSERT_TRUE(window->isVisible());
  cover.syncMirrors();
  EXPECT_EQ(logged("MIRROR copy on display " + std::to_string(side) + " left as it is for 27 s - the screen just appeared"),
            1);
  ASSERT_TRUE(cover.copyWindows().settleRecheckPending());
  cover.syncMirrors();
  EXPECT_EQ(logged(" left as it is for "), 1) << "one recheck pending at a time";
  // 3.5 + 26.6 = 30.1 s, just where the recheck is due.
  driver.advance(26.6);
  driver.runUntilIdle();
  EXPECT_FALSE(cover.copyWindows().settleRecheckPending()) << "the recheck ran 0.1 s after the 30 s";
  EXPECT_EQ(window->frame(), frame);
}

}  // namespace

#include "platform/Defaults.h"

namespace {

TEST_F(CoverCopiesSyncTest, ACopysGlyphsAreRelaidOntoItsBarsRowAndItsClicksFollowThem) {
  const auto side = addSide();
  const auto on = screenOf(side);
  // The side's bar carried a packed cover of its own (a screen without one keeps the row shown
  // on its copy instead)...
  platform::Defaults::standard().set("Tarnfold.packedRowOwnScreens", platform::ValueArray{on.name});
  showPacked();
  const auto dest = cover.packed().state()->layout.drawn.front().dest;
  // The distance between the two right edges. A copy keeps the cover's distance from its display's
  // edge, so adding dx turns a position on the main cover into one on the copy.
  const double dx = on.frame.maxX() - screen().frame.maxX();
  // ...which drew this icon 3 pt further right and as wide.
  platform::Defaults::standard().set(
      "Tarnfold.packedRowByScreen",
      platform::ValueDictionary{
          {on.name, platform::ValueArray{platform::ValueArray{on.frame.maxX() - (dest.midX() + dx + 3), dest.width()}}}});
  // The sync in here comes after the row is stored, so the copy can take it up. The slot has the
  // drawn width, which leaves no excess, and the move is the 3 pt added to the centre.
  withoutOwnPhotos();
  ASSERT_TRUE(cover.copyWindows().glyphSpans().contains(side));
  const auto& spans = cover.copyWindows().glyphSpans().at(side);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans.front().id, "row");
  EXPECT_NEAR(spans.front().minX, dest.minX() + dx + 3, 0.5);
  EXPECT_EQ(logged("RELAY Side: 1 glyphs moved onto its own row, first by 3.0 pt, last by 3.0 pt"), 1);
  EXPECT_EQ(logged("MIRROR copy on display " + std::to_string(side) + " clicks match glyphs as drawn: row "), 1);
  cover.syncMirrors();
  EXPECT_EQ(logged(" clicks match glyphs as drawn: "), 1) << "unchanged spans are logged once";
  EXPECT_EQ(logged("RELAY Side: "), 1);
}

}  // namespace
