// Repaints on changed bars: the copy on a new main display, the photo of that bar when there is
// none, the reflow over the clock while the cover's display is gone, and the cover's own bar.

#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/sim/DesktopRenderer.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using platform::Rect;
using DisplayID = DodiRerCoverController::DisplayID;

class CoverRepaintTest : public covertest::PackedCoverWorldTest {
 protected:
  void SetUp() override {
    PackedCoverWorldTest::SetUp();
    TightCoverInputs inputs;
    inputs.screen = screen();
    ASSERT_TRUE(showPackedBar(inputs, screen().barHeight).has_value());
    EXPECT_FALSE(cover.displayChanges().holdsNewScreen(0));
    side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
    cover.displayChanges().standInOnScreensWithoutCopy();
    ASSERT_TRUE(cover.copyWindows().windows().contains(side));
  }
  static Rect frameOf(DisplayID id) {
    for (const auto& each : platform::Screens::all())
      if (each.number == id) return each.frame;
    return {};
  }
  DisplayID side = 0;
};

TEST_F(CoverRepaintTest, ANewMainNeverPhotographedAsTheMainOneIsPhotographedThenRepainted) {
  ASSERT_TRUE(driver.unplugDisplay(1));
  cover.pinToBar();
  EXPECT_THAT(log(), HasSubstr("PIN cover's screen 1 no longer holds the bar - the copy on display [2]"));
  EXPECT_THAT(log(), HasSubstr("MIRROR copy on display 2 kept as it was - no photo of that bar as the main one"));
  driver.advance(0.1);
  EXPECT_THAT(log(), HasSubstr("MIRROR photo of display 2's bar taken for its copy (it had none as the main one)"));
  ASSERT_TRUE(cover.lastBarPhotos().contains({side, side}));
  const auto& photo = cover.lastBarPhotos().at({side, side});
  EXPECT_DOUBLE_EQ(photo.fromRight + frameOf(side).maxX(), cover.copyWindows().windows().at(side).panel->frame().minX());
  EXPECT_FALSE(photo.heightPt);
  EXPECT_THAT(log(), HasSubstr("MIRROR copy on display 2 repainted onto that bar's last photo as the main one  bar "));
  EXPECT_EQ(cover.copyWindows().windows().at(side).view->layer().contents->width(),
            static_cast<int>(cover.copyWindows().windows().at(side).panel->frame().width() * 2));
}

// The packed picture comes from the built-in Display P3 panel, the photo of the bar it is
// repainted onto from the sRGB display: the repaint reads the photo in Display P3, so the copy,
// converted onto its sRGB display, shows that bar's own colour.
TEST_F(CoverRepaintTest, ACopyRepaintedOntoAnSrgbBarFromADisplayP3PictureShowsThatBarsColour) {
  ASSERT_TRUE(driver.setWallpaper(side, sim::Wallpaper::systemColour("Teal", 30, 110, 200)).has_value());
  driver.setBarGround(side, sim::BarGround::clear);
  ASSERT_EQ(cover.packedPictures().bright()->colorSpace(), platform::ColorSpace::displayP3);
  ASSERT_TRUE(driver.unplugDisplay(1));
  cover.pinToBar();
  driver.advance(0.1);
  ASSERT_THAT(log(), HasSubstr("MIRROR copy on display 2 repainted onto that bar's last photo as the main one"));
  const auto& copy = cover.copyWindows().windows().at(side);
  EXPECT_EQ(copy.panel->colorSpace(), platform::ColorSpace::sRGB);
  const platform::ImageRef picture = copy.view->layer().contents;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->colorSpace(), platform::ColorSpace::displayP3);
  // Just right of where the repaint starts, the copy shows no icon: the bar's colour, which
  // reads 55, 108, 194 in Display P3 (sRGB 30, 110, 200 through the two spaces' primaries).
  const platform::Pixel inPicture = picture->pixel(24, 10);
  EXPECT_NEAR(inPicture.r, 55, 1);
  EXPECT_NEAR(inPicture.g, 108, 1);
  EXPECT_NEAR(inPicture.b, 194, 1);
  const auto shown = sim::DesktopRenderer::render(*driver.display(side));
  ASSERT_TRUE(shown);
  const platform::Rect frame = copy.panel->frame();
  const platform::Pixel onScreen = shown->pixel(static_cast<int>((frame.minX() - frameOf(side).minX()) * 2) + 24, 10);
  EXPECT_NEAR(onScreen.r, 30, 1);
  EXPECT_NEAR(onScreen.g, 110, 1);
  EXPECT_NEAR(onScreen.b, 200, 1);
}

TEST_F(CoverRepaintTest, ASurvivorPhotoIsDroppedWhenTheScreensMovedMeanwhile) {
  ASSERT_TRUE(driver.unplugDisplay(1));
  cover.pinToBar();
  driver.moveDisplay(side, {0, 10});  // no display at the origin any more, before the photo lands
  driver.advance(0.1);
  EXPECT_THAT(log(), HasSubstr("MIRROR photo of display 2's bar dropped - the screens moved or the re-plan came first"));
  EXPECT_FALSE(cover.lastBarPhotos().contains({side, side}));
}

TEST_F(CoverRepaintTest, AStretchOfSixteenPointsOrLessIsNotPhotographed) {
  cover.displayChanges().setMainScreenGoneForTesting(true);
  ASSERT_TRUE(driver.makeMainDisplay(side));
  auto& copy = *cover.copyWindows().windows().at(side).panel;
  const Rect bar = frameOf(side);
  copy.setFrame(Rect::make(bar.maxX() - 16, bar.maxY() - 24, 16, 24), false);
  const auto calls = driver.captureCalls().size();
  cover.displayChanges().photographSurvivorBar(side, 0);
  driver.advance(2);
  EXPECT_EQ(driver.captureCalls().size(), calls);
  EXPECT_THAT(log(), Not(HasSubstr("MIRROR photo of display 2")));
}

TEST_F(CoverRepaintTest, WhileTheCoversDisplayIsGoneTheCopyCoversTheClockForOneSecond) {
  ASSERT_TRUE(driver.makeMainDisplay(side));
  const Rect bar = frameOf(side);
  const Rect planned = Rect::make(bar.maxX() - 400, bar.maxY() - 33, 300, 33);
  cover.copyWindows().notePlanned(side, {planned, bar});
  cover.copyWindows().notePlaced(side, {planned, bar});
  cover.lastBarPhotosForTesting()[{side, side}] = *DodiRerBarMeasure::flatBarPhoto({40, 40, 40}, bar, planned);
  ASSERT_TRUE(cover.displayChanges().repaintCopyOnNewBar(side, true));
  const auto& copy = cover.copyWindows().windows().at(side);
  EXPECT_EQ(copy.panel->frame().maxX(), bar.maxX()) << "widened to the display's right edge";
  EXPECT_EQ(cover.copyWindows().placed().at(side).frame, copy.panel->frame());
  EXPECT_THAT(log(), HasSubstr("menus read 0 ms"));

  driver.advance(0.99);
  EXPECT_EQ(copy.panel->frame().maxX(), bar.maxX());
  driver.advance(0.02);
  EXPECT_EQ(copy.panel->frame().maxX(), planned.maxX());
  EXPECT_EQ(cover.copyWindows().placed().at(side).frame, copy.panel->frame());
  EXPECT_EQ(occurrences(log(), "MIRROR copy on display 2 back to its own width - the clock shows again"), 1);

  // A display moved while the copy was widened takes the copy's own frame along.
  ASSERT_TRUE(cover.displayChanges().repaintCopyOnNewBar(side, true));
  driver.moveDisplay(side, {0, 50});
  driver.advance(1.01);
  EXPECT_EQ(copy.panel->frame(), planned.offsetBy(0, 50));
  EXPECT_EQ(cover.copyWindows().placed().at(side).screen, frameOf(side));
  driver.moveDisplay(side, {0, 0});

  // Without the cover's display gone the copy keeps its own width.
  ASSERT_TRUE(cover.displayChanges().repaintCopyOnNewBar(side, false));
  EXPECT_EQ(copy.panel->frame().maxX(), planned.maxX());
}

TEST_F(CoverRepaintTest, TheMenusEndRecordedBeforeTheChangeIsUsedWhileTheSameApplicationOwnsTheBar) {
  driver.activateApp(driver.launchApp("com.example.editor", "Editor"));
  const auto owner = BarLookup::menusOwnerPID();
  ASSERT_TRUE(owner);
  ASSERT_TRUE(driver.makeMainDisplay(side));
  const Rect bar = frameOf(side);
  cover.menusEnds().setFrontMenusOffsetSeenForTesting(cover::FrontMenusOffset{*owner, 200});
  cover.lastBarPhotosForTesting()[{side, side}] =
      *DodiRerBarMeasure::flatBarPhoto({40, 40, 40}, bar, cover.copyWindows().planned().at(side).frame);
  ASSERT_TRUE(cover.displayChanges().repaintCopyOnNewBar(side, false));
  EXPECT_THAT(log(), HasSubstr("menus from before the change"));
  // Another application owns the bar now.
  cover.menusEnds().setFrontMenusOffsetSeenForTesting(cover::FrontMenusOffset{*owner + 1, 200});
  ASSERT_TRUE(cover.displayChanges().repaintCopyOnNewBar(side, false));
  EXPECT_THAT(log(), HasSubstr("menus read 0 ms"));
}

TEST_F(CoverRepaintTest, AResizedCoverDisplayWithoutPhotosUnderTheHolderGetsNoCopy) {
  cover.lastBarPhotosForTesting().clear();
  const DodiRerCoverController::BarPhoto some{cover.packedPictures().bright(), -300, 300, std::nullopt};
  cover.lastBarPhotosForTesting()[{10, 3}] = some;
  cover.lastBarPhotosForTesting()[{1, 3}] = some;
  cover.displayChanges().copyOnResizedCoverScreen(1, side);
  EXPECT_THAT(log(), HasSubstr("MIRROR no stand-in on resized display 1 - no photo of that bar's colours under "
                               "display 2 (photos 1/3 10/3)"));

  // A photo of the holder's own bar stands in for one of the resized display.
  cover.lastBarPhotosForTesting()[{side, side}] = cover.lastBarPhotos().at({1, 3});
  cover.displayChanges().copyOnResizedCoverScreen(1, side);
  EXPECT_THAT(log(), HasSubstr("MIRROR stand-in on resized display 1 takes display 2's own bar colours - no photo of "
                               "its own under that main yet"));
  EXPECT_THAT(log(), HasSubstr("MIRROR stand-in on resized display 1 (the cover's picture trimmed) at ("));
  ASSERT_TRUE(cover.copyWindows().windows().contains(1));
  EXPECT_TRUE(cover.copyWindows().windows().at(1).panel->ignoresMouseEvents());
  EXPECT_EQ(cover.copyWindows().planned().at(1).frame, *cover.placedFrame());
}

TEST_F(CoverRepaintTest, ACopyIsContinuedBelowItsBandOnlyOnABarOfKnownHeight) {
  cover.packedPictures().picturesForTesting().shownColumns = {{0, 40}};
  platform::Screen unlisted;
  unlisted.number = 77;
  unlisted.frame = Rect::make(5000, 0, 777, 500);
  const Rect frame = Rect::make(5400, 476, 300, 24);
  EXPECT_FALSE(cover.displayChanges().belowBandCopy(cover.packedPictures().bright(), cover.packedPictures().bright(),
                                                    frame, unlisted, cover.packedPictures().background(), nullptr));
  EXPECT_THAT(log(), HasSubstr("MIRROR copy below its band skipped - no bar height for the screen at 5000.0 width 777.0"));

  // A 20 pt band in a 24 pt frame on a 33 pt bar: continued down to the frame's foot from the
  // bar's background.
  const auto band = platform::Image::make(600, 40, 2);
  const auto flat = platform::Image::make(16, 60, 1);
  flat->fill(platform::Pixel{10, 20, 30, 255});
  const Rect framed = Rect::make(1140, 876, 300, 24);
  const auto tall = cover.displayChanges().belowBandCopy(band, band, framed, screen(), nullptr, flat);
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->rows, 48);
  EXPECT_EQ(tall->stretches, 1);
  EXPECT_EQ(tall->image->height(), 48);
  EXPECT_EQ(tall->image->pixel(10, 45), (platform::Pixel{10, 20, 30, 255}));
  EXPECT_EQ(tall->image->pixel(10, 5), band->pixel(10, 5));
  EXPECT_FALSE(cover.displayChanges().belowBandCopy(band, band, framed, screen(), nullptr, nullptr))
      << "nothing to build rows from";
}

TEST_F(CoverRepaintTest, BelowItsBandACopyKeepsTheBarOnlyUnderTheDrawnStretchesLastColumnIncluded) {
  // Inclusive column ranges 0...39 and 100...119 of a 600 px band; the copy shows the band as drawn.
  cover.packedPictures().picturesForTesting().shownColumns = {{0, 39}, {100, 119}};
  const auto band = platform::Image::make(600, 40, 2);
  band->fill(platform::Pixel{200, 0, 0, 255});
  const auto flat = platform::Image::make(16, 60, 1);
  flat->fill(platform::Pixel{10, 20, 30, 255});
  const auto tall =
      cover.displayChanges().belowBandCopy(band, band, Rect::make(1140, 876, 300, 24), screen(), nullptr, flat);
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->stretches, 2);
  ASSERT_EQ(tall->image->height(), 48);
  const platform::Pixel bar{10, 20, 30, 255};
  struct Case {
    int x;
    bool underAStretch;
  };
  for (const Case c : {Case{0, true}, Case{39, true}, Case{40, false}, Case{99, false}, Case{100, true},
                       Case{119, true}, Case{120, false}, Case{599, false}}) {
    const platform::Pixel below = tall->image->pixel(c.x, 45);
    if (c.underAStretch) {
      EXPECT_EQ(below, bar) << "column " << c.x;
    } else {
      EXPECT_EQ(below.a, 0) << "column " << c.x << " stays clear below the band";
    }
    EXPECT_EQ(tall->image->pixel(c.x, 5), (platform::Pixel{200, 0, 0, 255})) << "the band itself, column " << c.x;
  }
}

TEST_F(CoverRepaintTest, ARepaintWithoutAPlainBackgroundMovesTheBarColourAndKeepsTheIcons) {
  // A grey bar picture with one black icon and no plain background of its size to compare with.
  const auto before = cover.packedPictures().bright();
  ASSERT_TRUE(before);
  const int w = before->width();
  const auto picture = platform::Image::make(w, before->height(), before->scale(), before->colorSpace());
  picture->fill(platform::Pixel{200, 200, 200, 255});
  picture->fill(platform::PixelRect{w - 60, 8, 20, 22}, platform::Pixel{0, 0, 0, 255});
  auto& pictures = cover.packedPictures().picturesForTesting();
  pictures.bright = picture;
  pictures.background = nullptr;
  const auto photo = DodiRerBarMeasure::flatBarPhoto({30, 60, 90}, screen().frame, *cover.placedFrame());
  ASSERT_TRUE(photo);
  cover.lastBarPhotosForTesting()[{1, side}] = *photo;

  cover.displayChanges().repaintCoverOnItsBar(1, side, /*justSeen=*/true, false);
  EXPECT_THAT(log(), HasSubstr("COVER on display 1 repainted onto that bar's last photo under display 2"));
  const auto repainted = cover.packedPictures().bright();
  ASSERT_TRUE(repainted && repainted != picture);
  EXPECT_EQ(repainted->pixel(w - 50, 18), (platform::Pixel{0, 0, 0, 255})) << "the icon stays black";
  EXPECT_EQ(repainted->pixel(w - 120, 18), (platform::Pixel{.b = 90, .g = 60, .r = 30, .a = 255}))
      << "the bar takes the new colour";
}

TEST_F(CoverRepaintTest, APhotoStartingLeftOfThePictureIsLaidOnFromItsOwnLeftEdgeAndTheOldColourIsReported) {
  // A photo of the bar from 10 pt left of the cover: those 10 pt red, the rest blue. Its red
  // part lies left of the picture, so the repaint's background is blue from its first column.
  const auto picture = cover.packedPictures().bright();
  ASSERT_TRUE(picture);
  const Rect frame = *cover.placedFrame();
  const double s = picture->width() / frame.width();
  ASSERT_DOUBLE_EQ(s, 2);
  const auto photo = platform::Image::make(picture->width() + 20, picture->height(), 2);
  photo->fill(platform::Pixel{.b = 255, .a = 255});
  photo->fill(platform::PixelRect{0, 0, 20, picture->height()}, platform::Pixel{.r = 255, .a = 255});
  const DodiRerCoverController::BarPhoto onto{photo, frame.minX() - 10 - screen().frame.maxX(), frame.width() + 10,
                                              picture->height() / s};

  const auto result = cover.displayChanges().repainted(picture, frame, screen(), onto, frame.minX(), std::nullopt);
  ASSERT_TRUE(result && result->composed);
  ASSERT_EQ(result->frame, frame);
  const int row = DodiRerBarMeasure::middleRow(picture->height());
  for (const int x : {0, 10, 19, 20, 100}) {
    EXPECT_EQ(result->composed->pixel(x, row), (platform::Pixel{.b = 255, .a = 255})) << "column " << x;
  }
  // The photo is sRGB (an external display's); its blue reads 0, 0, 245 in Display P3.
  EXPECT_EQ(result->photo, (DodiRerBarMeasure::RGB{0, 0, 245}));

  // The repaint starts 8 pt (16 px) in; `bar` is the colour the picture had 8 px right of it.
  const platform::Pixel old = picture->pixel(24, row);
  ASSERT_NE(old, (platform::Pixel{.b = 255, .a = 255}));
  EXPECT_EQ(result->bar, (DodiRerBarMeasure::RGB{old.r, old.g, old.b}));
}

TEST_F(CoverRepaintTest, AStandInCrossingTheNotchStartsAtItsEdgeAndDropsTheColumnsBeforeIt) {
  // The copy would start 10.3 pt left of the notch's right edge: 20.6 px at 2x, of which the
  // whole 20 columns left of the edge go (the partial column stays).
  const DodiRerCoverPanel& coverPanel = *cover.panel();
  const Rect bar = frameOf(side);
  const double plannedMinX = coverPanel.frame().minX() + (bar.maxX() - screen().frame.maxX());
  const double edge = plannedMinX + 10.3;
  driver.setNotch(side, 2 * (edge - bar.midX()));
  driver.runUntilIdle();
  const int pictureWidth = cover.packedPictures().bright()->width();
  const double pxPerPt = pictureWidth / coverPanel.frame().width();
  const int dropped = static_cast<int>(std::floor(10.3 * pxPerPt));
  ASSERT_EQ(dropped, 20);

  cover.copyWindows().windows().at(side).panel->orderOut();
  cover.displayChanges().standInOnScreensWithoutCopy();
  const auto& copy = cover.copyWindows().windows().at(side);
  EXPECT_DOUBLE_EQ(copy.panel->frame().minX(), edge);
  ASSERT_TRUE(copy.view->layer().contents);
  EXPECT_EQ(copy.view->layer().contents->width(), pictureWidth - dropped);
}

TEST_F(CoverRepaintTest, TheCoverIsRepaintedOntoItsBarsPhotoUnderTheNewMain) {
  const auto before = cover.packedPictures().bright();
  cover.packed().shotForTesting().mainID = 1;
  cover.displayChanges().repaintCoverOnItsBar(1, side, false, false);
  EXPECT_THAT(log(), HasSubstr("COVER on display 1 keeps its picture until the re-shoot - no photo of that bar under "
                               "display 2"));
  EXPECT_FALSE(cover.packed().shot().mainID);
  EXPECT_EQ(cover.packedPictures().bright(), before);

  cover.lastBarPhotosForTesting()[{1, side}] = cover.lastBarPhotos().at({1, 1});
  cover.displayChanges().repaintCoverOnItsBar(1, side, false, false);
  EXPECT_THAT(log(), HasSubstr("COVER on display 1 repainted onto that bar's last photo under display 2  bar "));
  EXPECT_NE(cover.packedPictures().bright(), before);
  EXPECT_EQ(cover.packedPictures().bright()->width(), before->width());
}

}  // namespace
