/*
 * Follows the photos taken of the other displays' bars, from the request to the stored picture
 * that a copy shows. Showing the packed cover starts a first run; refreshOwnMirrorPictures starts
 * another, which photographs the displays one after the other. A finished photo is kept only if
 * the run is still the newest, the layout is the same and the screens have not moved; otherwise it
 * is dropped with a log line. To hit those moments, the tests delay or fail one capture step,
 * change something meanwhile, then let the clock run. Results are read from the stored pictures,
 * the layers and counts of log lines.
 */
#include "tests/menu-bar/copies/CoverCopiesWorld.h"

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using platform::Rect;

class CoverCopiesPhotosTest : public covertest::CopiesWorldTest {
 protected:
  // The trailing "  rect " matters: skipped and held photos log lines that begin the same way, and
  // those must not count as shots.
  int shotsOf(std::uint32_t id) const {
    return logged("MIRROR photo for display " + std::to_string(id) + "  rect ");
  }
  // The colour look found that display's bar off the cover's, so it keeps wanting its own photo
  // (its first photo alone could show the same colour as the cover's bar).
  std::uint32_t addOffColourSide(Rect frame = Rect::make(1440, 0, 1920, 1080)) {
    const auto id = addSide(frame);
    // The difference is stored for a pair of displays, this one and the main one, so both numbers
    // are needed.
    cover.colourLooks().setBarColourDiffersForTesting({id, *screen().number}, true);
    return id;
  }
};

TEST_F(CoverCopiesPhotosTest, EachOtherBarIsPhotographedInTurnAndTheCopyShowsItsOwnPhoto) {
  const auto side = addOffColourSide();
  const auto third = addOffColourSide(Rect::make(3360, 0, 1280, 800));
  showPacked();
  EXPECT_EQ(logged("MIRROR own photos wanted for [" + std::to_string(side) + ", " + std::to_string(third) + "]"), 1);
  EXPECT_EQ(shotsOf(side), 1);
  EXPECT_EQ(shotsOf(third), 1);
  ASSERT_TRUE(cover.copyPhotos().pictures().contains(side) && cover.copyPhotos().pictures().contains(third));
  const auto& own = cover.copyPhotos().pictures().at(side);
  // Layout, bar holder and brightness are stored with the image, so that it can be judged later
  // whether the photo still fits.
  EXPECT_EQ(own.layout, cover.packed().state()->layout);
  EXPECT_EQ(own.main, BarLookup::barHolderID());
  EXPECT_EQ(own.tookDimmed, cover.barBrightness().barIsDimmed(screenOf(side)));
  EXPECT_EQ(copyOn(side).view->layer().contents, own.image) << "the sync after the photo shows it";
  EXPECT_EQ(logged("MIRROR recoloured copy for display " + std::to_string(side) + "  dimmed "), 1);

  // A refresh while the first display's photo is on its way ends that run before its second photo.
  driver.setCaptureFault(sim::CaptureStep::shareableContent, {.delay = 0.5, .failure = std::nullopt, .empty = false, .times = 1});
  cover.copyPhotos().refreshOwnMirrorPictures();
  // The first run is still waiting out its 0.5 s delay when this one raises the generation. Its
  // photo then comes back as outdated, and the run stops there instead of going on to the third
  // display.
  cover.copyPhotos().refreshOwnMirrorPictures();
  driver.advance(2);
  driver.runUntilIdle();
  EXPECT_EQ(logged("MIRROR own photo for display " + std::to_string(side) + " dropped - generation newer layout same"),
            1);
  // One shot from showPacked and one from the second run. The dropped run ended before logging its
  // rect; otherwise this would be 3.
  EXPECT_EQ(shotsOf(side), 2) << "the second run's photo";
  EXPECT_EQ(shotsOf(third), 2) << "only the second run photographs the third display";
}

TEST_F(CoverCopiesPhotosTest, WindowsOfOursInThePhotoAreShotAgainAtMostFiveTimes) {
  const auto side = addOffColourSide();
  showPacked();
  // Clears the picture from showPacked, so that finding none at the end proves that no held photo
  // was stored.
  cover.copyPhotos().forgetAll();
  // The cover's own window is no longer listed to the capture, so it cannot be left out of the
  // photo and shows up in it each time.
  driver.unlistFromCaptures({cover.panel()->windowNumber()});
  cover.copyPhotos().refreshOwnMirrorPictures();
  driver.runUntilIdle();
  const std::string held = "MIRROR photo for display " + std::to_string(side) +
                           " held 1 window(s) of ours it could not leave out - shooting again (try ";
  EXPECT_EQ(logged(held + "1)"), 1);
  // The repeats wait on the clock. Five turns give them 2 s, and the total of 5 includes the first
  // shot made above.
  for (int second = 0; second < 5; ++second) {
    driver.advance(0.4);
    driver.runUntilIdle();
  }
  EXPECT_EQ(logged(held), 5) << "five shots at most";
  EXPECT_EQ(logged(held + "5)"), 1);
  EXPECT_FALSE(cover.copyPhotos().pictures().contains(side)) << "no picture after the fifth";
}

TEST_F(CoverCopiesPhotosTest, APhotoOfABrightBarKeepsTheDimmedPictureForWhenTheBarDims) {
  const auto side = addSide();
  // Puts the active bar on the side display, so its bar is bright when photographed.
  driver.setActiveBarDisplay(side);
  driver.runUntilIdle();
  showPacked();
  ASSERT_TRUE(cover.packedPictures().dim());
  ASSERT_TRUE(cover.copyPhotos().pictures().contains(side));
  const auto& own = cover.copyPhotos().pictures().at(side);
  EXPECT_FALSE(own.tookDimmed);
  ASSERT_TRUE(own.other) << "the dimmed picture from the same photo";
  EXPECT_EQ(own.other->width(), own.image->width());
  ASSERT_TRUE(cover.copyWindows().variants().contains(side));
  // The copy must be showing one of the two kept variants, since swapBrightness leaves a layer
  // with other contents alone.
  EXPECT_EQ(cover.copyWindows().variants().at(side).bright, copyOn(side).view->layer().contents);
}

TEST_F(CoverCopiesPhotosTest, APhotoIsDroppedWhenTheScreensMovedOrTheLayoutChangedMeanwhile) {
  const auto side = addOffColourSide();
  showPacked();
  cover.copyPhotos().forgetAll();
  driver.setCaptureFault(sim::CaptureStep::shareableContent, {.delay = 0.5, .failure = std::nullopt, .empty = false, .times = 1});
  cover.copyPhotos().refreshOwnMirrorPictures();
  // The display moves while the shot is held up for 0.5 s, so the rect it was planned for is no
  // longer that bar.
  driver.moveDisplay(side, {1440, 50});
  driver.advance(1);
  driver.runUntilIdle();
  EXPECT_EQ(logged("MIRROR own photo for display " + std::to_string(side) + " dropped - the screens moved during the shot"),
            1);
  EXPECT_FALSE(cover.copyPhotos().pictures().contains(side));

  // A fault is used up after one capture, so the second delay has to be set again.
  driver.setCaptureFault(sim::CaptureStep::shareableContent, {.delay = 0.5, .failure = std::nullopt, .empty = false, .times = 1});
  cover.copyPhotos().refreshOwnMirrorPictures();
  // Shifting the layout by a single point is enough. No new run was started, so the log reports
  // the same generation and names the layout as the reason.
  cover.packed().stateForTesting()->layout.coverMinX += 1;
  driver.advance(1);
  driver.runUntilIdle();
  EXPECT_EQ(logged("MIRROR own photo for display " + std::to_string(side) + " dropped - generation same layout changed"),
            1);
}

}  // namespace

namespace {

TEST_F(CoverCopiesPhotosTest, ACopyAboveItsDisplaysTopIsPhotographedFromThatTop) {
  const auto side = addSide();
  showPacked();
  // The 33 pt cover's copy reaches 4.5 pt above the side's 24 pt bar.
  const Rect F = cover.copyPhotos().pictures().at(side).frame;
  const auto on = screenOf(side);
  ASSERT_DOUBLE_EQ(F.maxY() - on.frame.maxY(), 4.5);
  // Frames count up from the bottom, capture rects down from the main screen's top; subtracting
  // from T0 turns one into the other.
  const double T0 = screen().frame.maxY();
  EXPECT_EQ(logged("MIRROR photo for display " + std::to_string(side) + "  rect (" +
                   fmt::format("{}, {}, {}, {}", F.minX(), T0 - on.frame.maxY(), F.width(), F.height() - 4.5) +
                   ")  frame top " + fmt::format("{}", T0 - F.maxY())),
            1);
  const auto holder = BarLookup::barHolderID();
  ASSERT_TRUE(holder);
  const auto painted = cover.lastBarPhotos().at({side, *holder}).image;
  ASSERT_TRUE(painted);
  // The copy's top 4.5 pt lie above the display, where there is nothing to photograph. At 2 px a
  // point that is 9 rows, 0 to 8, and in each sampled column they must all have one colour.
  for (int x : {10, 300, 590}) {
    for (int y = 1; y < 9; ++y) EXPECT_EQ(painted->pixel(x, y), painted->pixel(x, 0)) << x << ", " << y;
  }
}

TEST_F(CoverCopiesPhotosTest, NoPhotoUnderAPulledDownBarAndAFailedPhotoLeavesTheMainCopy) {
  const auto side = addOffColourSide();
  showPacked();
  cover.copyPhotos().forgetAll();
  cover.copyFullScreen().setMirrorBarDownForTesting(side, true);
  cover.copyPhotos().refreshOwnMirrorPictures();
  driver.runUntilIdle();
  EXPECT_EQ(logged("MIRROR photo for display " + std::to_string(side) +
                   " skipped - a full-screen bar is pulled down there"),
            1);
  // Left set, the flag would skip the next photo before it could reach the failing capture.
  cover.copyFullScreen().setMirrorBarDownForTesting(side, false);

  driver.setCaptureFault(sim::CaptureStep::shareableContent, {.delay = 0, .failure = "no content", .empty = false, .times = 1});
  cover.copyPhotos().refreshOwnMirrorPictures();
  driver.runUntilIdle();
  EXPECT_EQ(logged("MIRROR own photo FAILED for display " + std::to_string(side) + " - showing the main copy"), 1);
  EXPECT_FALSE(cover.copyPhotos().pictures().contains(side));
}

TEST_F(CoverCopiesPhotosTest, ARefreshOfTheCopiesAsksForNewPhotosOnlyWhenAStoredOneNoLongerFits) {
  const auto side = addSide();
  showPacked();
  const std::string wanted = "MIRROR own photos wanted for";
  const int before = logged(wanted);
  cover.copyWindows().refresh();
  EXPECT_EQ(logged(wanted), before) << "the stored photo still fits";
  // Alters the stored photo in place. Flipping the brightness alone would not do, because the
  // variant in other could still serve the bar as it is now.
  auto& own = cover.copyPhotos().picturesForTesting().at(side);
  own.other.reset();
  own.tookDimmed = !cover.barBrightness().barIsDimmed(screenOf(side));
  cover.copyWindows().refresh();
  EXPECT_EQ(logged(wanted), before + 1) << "taken for the other brightness, with no variant for this one";
}

}  // namespace

namespace {

TEST_F(CoverCopiesPhotosTest, OnABarTallerThanThePackedPictureThePhotoReachesTheBottomLeftOfTheIcons) {
  const auto side = addSide();
  showPacked();
  const auto on = screenOf(side);
  const double T0 = screen().frame.maxY();
  // A 300 pt copy at the side's top, its picture 15 pt high at 2 px a point, on a 24 pt bar.
  const Rect F = Rect::make(on.frame.maxX() - 300, on.frame.maxY() - 24, 300, 24);
  auto band = platform::Image::make(600, 30, 2);
  band->fill(platform::Image::premultiplied(90, 90, 90, 255));
  auto photo = platform::Image::make(600, 48, 2);
  photo->fill(platform::Image::premultiplied(30, 60, 90, 255));
  // Photo and shot are put together by hand and handed straight to keepOwnMirrorPhoto, so no
  // capture runs and the sizes are exact: a band of 30 rows against a bar of 48.
  DodiRerCaptureSet set;
  set.background = photo;
  set.glyphs = photo;
  set.scale = 2;
  const CopyPhotos::OwnPhotoShot shot{
      on,   screen(), *cover.packed().state(), side, false, band, nullptr, nullptr, F, std::nullopt, band, nullptr, F,
      Rect::make(F.minX(), T0 - on.frame.maxY(), 300, 24), T0 - on.frame.maxY(), T0};
  cover.copyPhotos().keepOwnMirrorPhoto(shot, set);

  ASSERT_TRUE(cover.copyPhotos().pictures().contains(side));
  const auto stored = cover.copyPhotos().pictures().at(side).image;
  ASSERT_EQ(stored->height(), 48);
  // Icons keep their distance from the right edge, so the first icon's place on the main screen is
  // moved by the difference between the two right edges.
  const double leftEnd =
      (on.frame.maxX() - screen().frame.maxX()) + cover.packed().state()->layout.drawn.front().dest.minX();
  // The paint stops 4 px, or 2 pt, before the first icon, matching the leftEnd - 2 in the log
  // line. Row 40 is read below because it lies under the 30-row band.
  const int leftPx = static_cast<int>(std::lround((leftEnd - F.minX()) * 2)) - 4;
  // Makes sure there is a painted column to read at leftPx - 1.
  ASSERT_GT(leftPx, 1);
  EXPECT_EQ(stored->pixel(leftPx - 1, 40).a, 255) << "the photographed bar left of the first icon";
  EXPECT_EQ(stored->pixel(leftPx, 40).a, 0) << "clear under the icons";
  EXPECT_EQ(stored->pixel(599, 47).a, 0);
  EXPECT_EQ(logged("MIRROR copy for display " + std::to_string(side) + " painted to its bar's bottom (48 px) left of " +
                   std::to_string(static_cast<int>(leftEnd - 2)) + " pt"),
            1);
  EXPECT_EQ(logged("MIRROR recoloured copy for display " + std::to_string(side) + "  dimmed false  sample x "), 1);
}

}  // namespace
