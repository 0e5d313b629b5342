/*
 * Exercises what a copy on a second display does until a photo of its own bar arrives: it is held
 * invisible for a limited time, or shows an early copy repainted from the main picture. It also
 * covers the choice between the main picture and an own one, and the fitting of a picture to its
 * bar. The tests work through one cover controller, whose copy pictures, last bar photos and
 * recorded colour differences feed the decisions of firstPhotos(). Each test therefore sets up
 * that state before it asks, and moves the simulated clock to let limits run out.
 */
#include "tests/menu-bar/colour/CoverLooksWorld.h"

#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/FirstPhotos.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/sim/CaptureWorld.h"

namespace {

using covertest::CoverLooksWorldTest;
using DisplayID = DodiRerCoverController::DisplayID;

class CoverLooksFirstPhotoTest : public CoverLooksWorldTest {
 protected:
  void SetUp() override {
    CoverLooksWorldTest::SetUp();
    side = addSide();
    // The side counts as attached all along, so its first own photo lands and holds nothing.
    DodiRerCapture::resetForTesting();
    DodiRerCapture::noteScreens();
    driver.advance(5);
  }
  platform::Screen sideScreen() const { return screenOf(side); }
  // Zero until SetUp has added the display. The log lines expected below call it display 2.
  DisplayID side = 0;
};

TEST_F(CoverLooksFirstPhotoTest, ACopyIsHeldOnceAndStopsWaitingAfterEightSeconds) {
  auto& copy = putCopy(side, flatPicture({40, 90, 160}));
  // Its own picture gone and no photo of that bar coming.
  cover.copyPhotos().forgetAll();
  driver.setCaptureFault(sim::CaptureStep::shareableContent, {.delay = 0, .failure = "no content", .empty = false, .times = -1});
  // Read before the hold begins, so that the end of the colour watch can be worked out from it.
  const double start = platform::Clock::now();
  cover.firstPhotos().holdCopyForFirstPhoto(side);
  // The hold hides the copy by its alpha value.
  EXPECT_EQ(copy.alphaValue(), 0);
  EXPECT_EQ(linesWith("MIRROR copy on display 2 waits for its first photo, at most 8 s"), 1);
  // 7.9 s and then 0.2 s more end at 8.1 s, one check on each side of the limit.
  driver.advance(7.9);
  EXPECT_EQ(linesWith("stops waiting"), 0);
  driver.advance(0.2);
  EXPECT_EQ(linesWith("MIRROR copy on display 2 stops waiting - no photo in 8 s"), 1) << log();
  EXPECT_FALSE(cover.firstPhotos().holdsForFirstPhoto(side));
  // The watch ends 20 s after the start. It counts from the poll at 8 s, not from the 8.1 s at
  // which the test looks.
  EXPECT_NEAR(cover.colourLooks().colourWatchEnds(), start + 8 + 12, 0.01)
      << "the colour watch runs 12 s from the first poll at 8 s";

  // The copy is made visible by hand, so a second hold would show itself by setting the alpha back
  // to 0.
  copy.setAlphaValue(1);
  cover.firstPhotos().holdCopyForFirstPhoto(side);
  EXPECT_EQ(copy.alphaValue(), 1) << "held at most once";
  EXPECT_EQ(linesWith("waits for its first photo"), 1);
}

TEST_F(CoverLooksFirstPhotoTest, APhotoThatArrivesEndsTheHoldWithoutTheStopLine) {
  putCopy(side, flatPicture({40, 90, 160}));
  cover.copyPhotos().forgetAll();
  cover.firstPhotos().holdCopyForFirstPhoto(side);
  EXPECT_TRUE(cover.firstPhotos().holdsForFirstPhoto(side));
  driver.advance(3);
  cover.firstPhotos().firstPhotoCame(side);  // the copy's own photo came
  // By now 13 s have passed since the hold began. A wait still running would have given up at 8 s
  // and written its line.
  driver.advance(10);
  EXPECT_EQ(linesWith("stops waiting"), 0);

  // Display 99 is nothing but a key in the picture map, and its entry is empty.
  cover.copyPhotos().picturesForTesting()[99] = {};
  cover.firstPhotos().holdCopyForFirstPhoto(99);
  EXPECT_EQ(linesWith("display 99"), 0) << "a copy with its own picture is not held";
}

TEST_F(CoverLooksFirstPhotoTest, TheEarlyCopyIsReusedWhileItsPicturePhotoAndFrameStay) {
  const DisplayID main = *screen().number;
  // The early copy is repainted onto this remembered photo, which is filed under the pair of side
  // and main display. The recorded colour difference on the next line makes the side want a
  // picture of its own.
  cover.lastBarPhotosForTesting()[{side, main}] = {flatPicture({40, 90, 160}, 16), 0, 16, 24};
  cover.colourLooks().setBarColourDiffersForTesting({side, main}, true);
  // 400 by 48 pixels at 2 px a point fill the 200 by 24 pt frame below exactly.
  const platform::ImageRef base = flatPicture({200, 200, 200}, 400, 48);
  const platform::Rect frame = platform::Rect::make(1440 + 300, 876, 200, 24);
  const auto first = cover.firstPhotos().earlyCopy(side, sideScreen(), screen(), base, frame);
  ASSERT_TRUE(first) << log();
  // The bar as the main picture showed it, then the colour of the photo it was repainted onto
  // (the side display's sRGB photo, read in Display P3).
  EXPECT_EQ(linesWith("MIRROR early copy for display 2 - main picture repainted onto that bar's last photo  bar "
                      "[200, 200, 200]  onto [53, 89, 155]"),
            1)
      << log();
  // Nothing has changed since the first call, so the same image has to come back.
  const auto again = cover.firstPhotos().earlyCopy(side, sideScreen(), screen(), base, frame);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->image, first->image);
  EXPECT_EQ(linesWith("MIRROR early copy"), 1) << "reused: no repaint, no line";
  // Picture and photo are the same and the frame is 10 pt further right. The frame is part of what
  // must match, so a new image is made and a second line is logged.
  const auto moved = cover.firstPhotos().earlyCopy(side, sideScreen(), screen(), base, frame.offsetBy(10, 0));
  ASSERT_TRUE(moved);
  EXPECT_NE(moved->image, first->image);
  EXPECT_EQ(linesWith("MIRROR early copy"), 2);

  // The recorded yes is withdrawn and the main display gets the side's wallpaper colour, so
  // neither the record nor the wallpapers ask for a separate picture any more.
  cover.colourLooks().setBarColourDiffersForTesting({side, main}, false);
  ASSERT_TRUE(driver.setWallpaper(main, sim::Wallpaper::systemColour("Side", 40, 90, 160)).has_value());
  driver.runUntilIdle();
  // A new controller has no early copy to reuse. It gets the same photos and records, so the empty
  // answer comes from the decision and not from missing input.
  DodiRerCoverController fresh;
  fresh.lastBarPhotosForTesting() = cover.lastBarPhotos();
  fresh.colourLooks().setBarColourDiffersForTesting(cover.colourLooks().barColourDiffers());
  EXPECT_FALSE(fresh.firstPhotos().earlyCopy(side, sideScreen(), screen(), base, frame))
      << "a copy that wants no picture of its own shows the main one";
}

TEST_F(CoverLooksFirstPhotoTest, WantsOwnPictureReadsTheRecordThenTheWallpapers) {
  const DisplayID main = *screen().number;
  EXPECT_FALSE(cover.firstPhotos().wantsOwnPicture(screen(), screen(), std::nullopt)) << "the main screen";
  cover.colourLooks().setBarColourDiffersForTesting({side, main}, true);
  // The last argument is the wallpaper to compare with. Passing the side's own choice makes the
  // two equal without touching the world.
  EXPECT_TRUE(cover.firstPhotos().wantsOwnPicture(sideScreen(), screen(), DodiRerCoverFill::wallpaperChoice(side)))
      << "a recorded yes wins over equal wallpapers";
  cover.colourLooks().setBarColourDiffersForTesting({side, main}, false);
  EXPECT_FALSE(cover.firstPhotos().wantsOwnPicture(sideScreen(), screen(), DodiRerCoverFill::wallpaperChoice(side)));
  // A recorded no does not settle the matter as a recorded yes does: differing wallpapers still
  // ask for an own picture.
  EXPECT_TRUE(cover.firstPhotos().wantsOwnPicture(sideScreen(), screen(), DodiRerCoverFill::wallpaperChoice(main)))
      << "other wallpapers";
}

TEST_F(CoverLooksFirstPhotoTest, FittingTrimsTheLeftEdgeAndMeetsTheMenusEnd) {
  FirstPhotos& photos = cover.firstPhotos();
  const platform::ImageRef picture = flatPicture({10, 20, 30}, 400, 48);
  const double minX = sideScreen().frame.minX();
  // 10 pt off the screen at 2 px a point: 20 columns cut.
  const auto trimmed =
      photos.fitToBar(picture, picture, platform::Rect::make(minX - 10, 876, 200, 24), sideScreen(), minX);
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(trimmed->picture->width(), 380);
  // The plain picture loses the same 20 columns, so the two stay equal in size.
  EXPECT_EQ(trimmed->plain->width(), 380);
  EXPECT_EQ(trimmed->frame, platform::Rect::make(minX, 876, 190, 24));

  // The menus end 6 pt left of the frame: widened by the left edge's colour.
  const auto widened =
      photos.fitToBar(picture, nullptr, platform::Rect::make(minX + 306, 876, 200, 24), sideScreen(), minX + 300);
  ASSERT_TRUE(widened);
  // 6 pt at 2 px a point add 12 columns, 400 + 12 = 412, and the frame grows from 200 to 206 pt.
  // Its right edge stays at minX + 506.
  EXPECT_EQ(widened->picture->width(), 412);
  EXPECT_EQ(widened->frame, platform::Rect::make(minX + 300, 876, 206, 24));

  // The menus end inside the frame: cut there.
  const auto cut =
      photos.fitToBar(picture, nullptr, platform::Rect::make(minX + 300, 876, 200, 24), sideScreen(), minX + 350);
  ASSERT_TRUE(cut);
  // The first 50 pt go, which leaves 150, and the right edge stays at minX + 500.
  EXPECT_EQ(cut->frame, platform::Rect::make(minX + 350, 876, 150, 24));

  // A notched screen keeps only the trim.
  const auto notched = photos.fitToBar(picture, nullptr, platform::Rect::make(300, 867, 200, 33), screen(), 100);
  // The menus end at 100, 200 pt left of the frame, and still the frame is not widened.
  ASSERT_TRUE(notched);
  EXPECT_EQ(notched->frame, platform::Rect::make(300, 867, 200, 33));

  // This frame ends exactly where the screen begins, so trimming takes all 200 pt.
  EXPECT_FALSE(photos.fitToBar(picture, nullptr, platform::Rect::make(minX - 200, 876, 200, 24), sideScreen(), minX))
      << "nothing left on the screen";
}

TEST_F(CoverLooksFirstPhotoTest, TheFiltersKeepSameSizedPlainPicturesAndAttachedDisplays) {
  const auto bright = flatPicture({1, 1, 1}, 400, 48);
  EXPECT_EQ(FirstPhotos::plainForCopy(bright, flatPicture({2, 2, 2}, 400, 48))->width(), 400);
  // Two columns more than the bright picture are enough for the plain one to be refused.
  EXPECT_FALSE(FirstPhotos::plainForCopy(bright, flatPicture({2, 2, 2}, 402, 48)));
  // Display 77 is not attached, so pruning has to drop it and keep the side.
  cover.displayChanges().setScreenFirstSeenForTesting({{side, 1}, {77, 2}});
  cover.displayChanges().pruneScreenFirstSeen();
  EXPECT_EQ(cover.displayChanges().screenFirstSeen().size(), 1u);
  EXPECT_TRUE(cover.displayChanges().screenFirstSeen().contains(side));
}

}  // namespace
