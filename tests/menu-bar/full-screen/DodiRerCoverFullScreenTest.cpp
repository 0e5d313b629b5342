// The cover while a full-screen application's bar is pulled down: when a picture may be built,
// how it is cut and compared, and the photo sequence, the stored and known pictures and the
// fades on the simulated desktop.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerPanelFade.h"
#include "menu-bar/full-screen/FullScreenBarCover.h"
#include "menu-bar/full-screen/FullScreenBarMath.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SlideWatch.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Screen.h"
#include "platform/Workspace.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <optional>

using platform::Rect;

namespace {

using TightState = cover::TightState;

// Alpha is 255, so premultiplying leaves `value` as it is and tests can compare pixels exactly.
platform::Pixel grey(std::uint8_t value) { return platform::Image::premultiplied(value, value, value, 255); }

// An opaque bar of one grey with `inkColumns` white columns from x = 10, over every row.
std::shared_ptr<platform::Image> solidBarShot(int width, int height, std::uint8_t bar, int inkColumns, double scale = 2) {
  // Width and height are pixels, and the scale only relates them to points: 200 x 48 at 2 stands
  // for 100 x 24 pt.
  auto image = platform::Image::make(width, height, scale);
  image->fill(grey(bar));
  // Painted after the bar, so the ink lies on top. With `inkColumns` 0 the rectangle is empty and
  // the picture stays one flat grey, which the fill tests rely on.
  image->fill(platform::PixelRect{10, 0, inkColumns, height}, grey(255));
  return image;
}

// --- Pure decisions ---

TEST(CoverFullScreenLogicTest, APictureNeedsTwoInksOfFortyOrMoreWithinOnePercent) {
  struct Case {
    std::optional<long long> before;
    long long ink;
    bool agree;
    const char* why;
  };
  // The gap times 100 may not exceed the larger count: 400 and 405 differ by 5, and 500 is more
  // than 405. In the last row the gap is 1, so scaling the gap is harmless, while scaling either
  // count by 100 would overflow.
  const Case cases[] = {
      {400, 404, true, "404 is at least 100 x 4"},
      {404, 400, true, "the order does not matter"},
      {400, 405, false, "405 is below 100 x 5"},
      {39, 39, false, "equal, but below 40"},
      {40, 40, true, "equal at the least ink"},
      {40, 39, false, "one of them below 40"},
      {std::nullopt, 400, false, "a first photo only records its ink"},
      {std::numeric_limits<long long>::max(), std::numeric_limits<long long>::max() - 1, true,
       "huge counts do not overflow"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FullScreenBarMath::fullScreenInksAgree(c.before, c.ink), c.agree) << c.why;
  }
}

TEST(CoverFullScreenLogicTest, NotchedBarsOf33And39GiveShorterPictures) {
  struct Case {
    double bar;
    double picture;
  };
  // Heights within half a point of 33 or 39 count as notched: 32.5 and 33.5 give 25, and 38.6
  // gives 29. At 33.6 the distance is 0.6, so the height comes back unchanged, as do 24 and 37.
  const Case cases[] = {{33, 25}, {33.5, 25}, {32.5, 25}, {39, 29}, {38.6, 29}, {24, 24}, {37, 37}, {33.6, 33.6}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(FullScreenBarMath::fullScreenPictureHeightPt(c.bar), c.picture) << c.bar;
  }
}

// --- Composing and comparing ---

class CoverFullScreenImageTest : public ::testing::Test {
 protected:
  // A 100 x 24 pt stretch at 2x from x = 500, its ink at 5...15 pt packed to 60...70 pt.
  const Rect region = Rect::make(500, 0, 100, 24);
  // The first rectangle is where the icon was photographed, the second where it is drawn, both in
  // screen points. Less the region's 500 and times 2, they start at pixels 10 and 120.
  const DodiRerTightPlan::Placement placement{"icon", Rect::make(505, 0, 10, 24), Rect::make(560, 0, 10, 24)};
  // The white columns at pixels 10...30 must match the source rectangle of `placement`. Moving one
  // without the other would cut empty bar instead of ink.
  const platform::ImageRef shot = solidBarShot(200, 48, 30, 20);

  // A null `glyphs` means the default `shot`, so a missing photograph cannot be tested through
  // this helper.
  platform::ImageRef compose(const Rect& coverRect, std::optional<double> barHeightPt = std::nullopt,
                             const platform::ImageRef& glyphs = nullptr) const {
    return FullScreenBarMath::fullScreenImage(glyphs ? glyphs : shot, region, 2, {placement}, coverRect,
                                                   barHeightPt);
  }
};

// The cover rectangle is in screen points, so the cut is its offset from the region times the
// scale. A cover at 550 and 50 wide takes pixels 100...200 of 200, while 51 wide would need pixel
// 202. A cut that does not fit is refused, not trimmed.
TEST_F(CoverFullScreenImageTest, TheCutMustLieInsideTheComposedPicture) {
  struct Case {
    Rect cover;
    bool made;
    const char* why;
  };
  const Case cases[] = {
      {Rect::make(550, 0, 50, 24), true, "the right end exactly"},
      {Rect::make(500, 0, 100, 24), true, "the whole stretch"},
      {Rect::make(550, 0, 51, 24), false, "one point past the right end"},
      {Rect::make(499, 0, 20, 24), false, "starts left of the stretch"},
      {Rect::make(550, -1, 20, 24), false, "starts above the stretch"},
      {Rect::make(550, 0, 20, 25), false, "taller than the photograph"},
      {Rect::make(550, 0, 0, 24), false, "empty"},
      {Rect::make(550, 0, std::nan(""), 24), false, "not a number"},
      {Rect::make(550, 0, std::numeric_limits<double>::infinity(), 24), false, "infinite"},
  };
  for (const auto& c : cases) {
    const auto picture = compose(c.cover);
    EXPECT_EQ(picture != nullptr, c.made) << c.why;
    // Refused cuts have no size to check, and a wrongly refused one has already failed above.
    if (!picture) continue;
    EXPECT_EQ(picture->width(), static_cast<int>(std::lround(c.cover.width() * 2))) << c.why;
    EXPECT_EQ(picture->height(), static_cast<int>(std::lround(c.cover.height() * 2))) << c.why;
  }
}

TEST_F(CoverFullScreenImageTest, TheInkMovesToItsPackedPlaceOnAFlatFill) {
  const auto picture = compose(Rect::make(500, 0, 100, 24));
  ASSERT_TRUE(picture);
  // The ink came from 10...30 px and lands at 120...140 px; everything else is the bar grey.
  EXPECT_EQ(picture->pixel(125, 10), grey(255));
  // Pixel 15 was white in the photograph, so grey here proves that the picture is drawn anew on
  // the fill and not copied with a second icon added.
  EXPECT_EQ(picture->pixel(15, 10), grey(30)) << "the old place is filled with the bar's colour";
  // The last pixel of the 200 x 48 picture shows that the fill reaches the far corner.
  EXPECT_EQ(picture->pixel(199, 47), grey(30));
}

TEST_F(CoverFullScreenImageTest, RefusesABarThatIsNotSolidOrHasLittleInk) {
  // Only the ink is painted, so every other pixel stays transparent. There is plenty of ink, which
  // leaves the see-through bar as the one reason to refuse.
  auto clear = platform::Image::make(200, 48, 2);
  clear->fill(platform::PixelRect{10, 0, 20, 48}, grey(255));
  EXPECT_FALSE(compose(Rect::make(500, 0, 100, 24), std::nullopt, clear)) << "a desktop bar is see-through";
  // One column of 24 rows is 24 inked pixels, two are 48: the limit is 40.
  EXPECT_FALSE(compose(Rect::make(500, 0, 100, 24), 12.0, solidBarShot(200, 48, 30, 1)));
  // The 12 pt height matters here: over all 48 rows a single column would already hold 48 inked
  // pixels and pass the limit.
  EXPECT_TRUE(compose(Rect::make(500, 0, 100, 24), 12.0, solidBarShot(200, 48, 30, 2)));
}

TEST_F(CoverFullScreenImageTest, TheBarHeightLimitsOnlyTheRowsTested) {
  // Clear rows under a 12 pt bar would make the whole photograph look see-through.
  auto shortBar = platform::Image::make(200, 48, 2);
  // At 2x, 12 pt is 24 rows, so bar and ink fill exactly the upper half and rows 24...47 stay
  // clear.
  shortBar->fill(platform::PixelRect{0, 0, 200, 24}, grey(30));
  shortBar->fill(platform::PixelRect{10, 0, 20, 24}, grey(255));
  // Without a height all 48 rows are tested, and the clear lower half makes the bar fail as not
  // solid.
  EXPECT_FALSE(compose(Rect::make(500, 0, 100, 24), std::nullopt, shortBar));
  EXPECT_TRUE(compose(Rect::make(500, 0, 100, 24), 12.0, shortBar));
}

TEST_F(CoverFullScreenImageTest, ADrawingThatLeavesAnIconOutGivesNoPicture) {
  // The target at 900 lies beyond the stretch, which ends at 600. The first icon could still be
  // drawn, yet the whole picture is refused, since a cover lacking one icon would be wrong.
  const DodiRerTightPlan::Placement outside{"far", Rect::make(505, 0, 10, 24), Rect::make(900, 0, 10, 24)};
  EXPECT_FALSE(FullScreenBarMath::fullScreenImage(shot, region, 2, {placement, outside},
                                                       Rect::make(500, 0, 100, 24), std::nullopt));
}

TEST(CoverFullScreenFillTest, SameFillAllowsThreePerChannel) {
  const auto base = solidBarShot(4, 4, 100, 0);
  struct Case {
    platform::Pixel other;
    bool same;
  };
  // Each channel is judged alone and in both directions: 103 and 97 are both 3 away from 100 and
  // pass together, while a single channel at 104 or 96 is 4 away and fails.
  const Case cases[] = {
      {platform::Image::premultiplied(103, 97, 100, 255), true},
      {platform::Image::premultiplied(104, 100, 100, 255), false},
      {platform::Image::premultiplied(100, 96, 100, 255), false},
      {platform::Image::premultiplied(100, 100, 103, 255), true},
  };
  for (const auto& c : cases) {
    auto other = platform::Image::make(4, 4, 2);
    other->fill(c.other);
    EXPECT_EQ(FullScreenBarMath::sameFill(base, other), c.same);
    // The same colour goes through both forms, so the comparison with a whole picture and the one
    // with a stored 1 x 1 fill must keep the same tolerance.
    auto pixel = platform::Image::make(1, 1, 2);
    pixel->fill(c.other);
    EXPECT_EQ(FullScreenBarMath::sameFillAsPixel(base, pixel), c.same);
  }
}

TEST(CoverFullScreenFillTest, OnlyThePixelAtOneOneCountsAndTooSmallPicturesNeverMatch) {
  auto a = solidBarShot(4, 4, 100, 0);
  auto b = solidBarShot(4, 4, 100, 0);
  b->setPixel(0, 0, grey(0));
  EXPECT_TRUE(FullScreenBarMath::sameFill(a, b)) << "(0, 0) is not looked at";
  const auto onePixel = solidBarShot(1, 1, 100, 0);
  EXPECT_FALSE(FullScreenBarMath::sameFill(a, onePixel)) << "a 1 x 1 picture has no (1, 1)";
  EXPECT_TRUE(FullScreenBarMath::sameFillAsPixel(a, onePixel)) << "the fill form reads its first pixel";
  // The first argument is still read at (1, 1), so the two arguments are not interchangeable: a 1
  // x 1 picture fits only as the second.
  EXPECT_FALSE(FullScreenBarMath::sameFillAsPixel(onePixel, onePixel));
  // A missing picture counts as different on either side, so callers may pass a picture that was
  // never made.
  EXPECT_FALSE(FullScreenBarMath::sameFill(nullptr, a));
  EXPECT_FALSE(FullScreenBarMath::sameFillAsPixel(a, nullptr));
}

// --- On the simulated desktop ---

class CoverFullScreenTest : public covertest::PackedCoverWorldTest {
 protected:
  void SetUp() override {
    PackedCoverWorldTest::SetUp();
    // The key for known fills contains the frontmost app's bundle identifier, so the tests need an
    // app that is active.
    front = driver.launchApp("Busy", 3);
    driver.activateApp(front);
    // Far from the top, the pause's reveal watcher reports nothing the test does not ask for.
    driver.movePointer({bounds().midX(), bounds().midY()});
    // Work left over from the launch finishes here, before a test starts counting photos and log
    // lines.
    driver.runUntilIdle();
  }

  // The bar's right end shown as a packed cover of one drawn run of ink that stays in place.
  void showPackedBar() {
    // This helper hides the base class's function of the same name, so the call below must be
    // qualified. It also has to return void, because the ASSERT macros leave a function without a
    // value.
    TightCoverInputs inputs;
    inputs.screen = screen();
    ASSERT_TRUE(PackedCoverWorldTest::showPackedBar(inputs, screen().barHeight).has_value());
    ASSERT_TRUE(cover.panel() && cover.view() && cover.packedPictures().bright());
  }

  // The packed cover paused for a full-screen app's solid bar, whose photographs are solid.
  void pauseOverSolidBar() {
    showPackedBar();
    cover.solidBarPause().suspendForSolidBar("solid bar");
    // Switched on only after the packed cover is up, so that cover is built from ordinary
    // photographs and just the later ones show a solid bar.
    driver.setSolidBarShots(true);
    driver.runUntilIdle();
    ASSERT_TRUE(cover.solidBarPause().suspendedForSolidBar());
    // Alpha 0 is the starting point of every fade measured in the tests below.
    ASSERT_EQ(cover.panel()->alphaValue(), 0);
  }

  // The count runs over all recorded calls, so tests note it first and compare the difference.
  // Other capture steps do not start with "window" and are left out.
  int photos() const {
    int count = 0;
    for (const auto& call : driver.captureCalls()) count += call.starts_with("window") ? 1 : 0;
    return count;
  }
  // Counts a fragment wherever it occurs. "FULLSCREEN photo" therefore matches the needed, not
  // used, FAILED and composed lines alike, and a count of 0 rules out all of them.
  int logged(const std::string& fragment) const { return occurrences(log(), fragment); }

  // A picture stored for the shown layout, as an accepted pair of photos leaves it.
  void storePicture(int changes) {
    // 600 x 50 pixels at 2x is 300 x 25 pt, the size that the composed picture has for this 33 pt
    // bar.
    auto image = platform::Image::make(600, 50, 2);
    image->fill(grey(30));
    cover.fullScreenBar().setPicture(
        cover::FullScreenPicture{image, cover.packed().state()->layout, changes});
  }

  pid_t front = 0;
};

TEST_F(CoverFullScreenTest, AStoredPictureShowsAtOnceWithoutAPhotoAndFadesInOverAStep) {
  pauseOverSolidBar();
  storePicture(cover.packed().barChanges());
  const int before = photos();
  // The tests call this directly in place of the reveal watcher. The simulated bar itself stays
  // up, which is why a photo sequence started this way does not go on by itself.
  cover.fullScreenCover().fullScreenRevealChanged(true);
  // Compares pointers: the layer must hold the stored image itself.
  EXPECT_EQ(cover.view()->layer().contents, cover.fullScreenBar().picture()->image);
  EXPECT_TRUE(cover.fullScreenBar().coverShown());
  EXPECT_FALSE(cover.panel()->ignoresMouseEvents()) << "the picture takes clicks";

  // The fade in takes 0.15 s: 0.14 s is just short of its end, and the further 0.011 s makes 0.151
  // s, just past it.
  driver.advance(0.14);
  EXPECT_GT(cover.panel()->alphaValue(), 0);
  EXPECT_LT(cover.panel()->alphaValue(), 1) << "still fading in";
  driver.advance(0.011);
  EXPECT_EQ(cover.panel()->alphaValue(), 1);
  driver.runUntilIdle();
  EXPECT_EQ(photos(), before) << "nothing changed since the picture was shot";
  EXPECT_EQ(logged("FULLSCREEN bar pulled down"), 1);
  EXPECT_EQ(logged("FULLSCREEN photo"), 0);

  cover.fullScreenCover().fullScreenRevealChanged(false);
  EXPECT_EQ(logged("FULLSCREEN bar gone up"), 1);
  // Clicks pass through as soon as the bar goes up, while the picture is still fading out.
  EXPECT_TRUE(cover.panel()->ignoresMouseEvents());
  driver.advance(0.09);
  EXPECT_GT(cover.panel()->alphaValue(), 0);
  driver.advance(0.011);
  EXPECT_EQ(cover.panel()->alphaValue(), 0) << "gone over 0.1 s";
  EXPECT_FALSE(cover.fullScreenBar().coverShown());
}

TEST_F(CoverFullScreenTest, AStoredPictureOfAnOlderBarIsShownWhileAFreshOneIsTaken) {
  pauseOverSolidBar();
  // The layout still matches and only the change count is one behind. That makes the picture good
  // enough to show, but not good enough to go without a new photo.
  storePicture(cover.packed().barChanges() - 1);
  const int before = photos();
  cover.fullScreenCover().fullScreenRevealChanged(true);
  EXPECT_TRUE(cover.fullScreenBar().coverShown());
  driver.runUntilIdle();
  EXPECT_EQ(logged("FULLSCREEN picture shown while a fresh one is taken - the bar changed since it was shot"), 1);
  EXPECT_EQ(photos(), before + 1);
}

TEST_F(CoverFullScreenTest, AStoredPictureForAnotherLayoutIsNotShown) {
  pauseOverSolidBar();
  storePicture(cover.packed().barChanges());
  auto moved = *cover.fullScreenBar().picture();
  // The stored icons would stand 20 pt away from the real ones, so a different layout rules the
  // picture out altogether, unlike an older change count.
  moved.layout.coverMinX += 20;
  cover.fullScreenBar().setPicture(moved);
  cover.fullScreenCover().fullScreenRevealChanged(true);
  driver.runUntilIdle();
  EXPECT_FALSE(cover.fullScreenBar().coverShown());
  EXPECT_EQ(logged("FULLSCREEN photo needed - signalled false, key 1|"), 1);
}

TEST_F(CoverFullScreenTest, TheFirstPhotoOnlyRecordsItsInkAndAnAgreeingSecondBuildsThePicture) {
  pauseOverSolidBar();
  const int before = photos();
  cover.fullScreenCover().fullScreenRevealChanged(true);
  EXPECT_EQ(logged("FULLSCREEN photo needed - signalled false, key 1|"), 1);
  EXPECT_EQ(logged(", fill known false, known 0"), 1);
  driver.advance(0.3);  // the photo, then the 0.25 s gap before any next one
  EXPECT_EQ(photos(), before + 1);
  EXPECT_EQ(logged("FULLSCREEN photo not used (attempt 1, ink "), 1);
  EXPECT_EQ(logged(", before -)"), 1);
  EXPECT_FALSE(cover.fullScreenBar().picture()) << "a single photo never builds a picture";
  EXPECT_FALSE(cover.fullScreenBar().shotInFlight());

  // The same bar again with the first photo's ink: the pair agrees.
  const auto log = this->log();
  // The search starts at "photo not used" so that an earlier "ink " cannot match, and the 4 skips
  // the word and its space. `stoi` then reads digits up to the comma.
  const auto inkAt = log.find("ink ", log.find("photo not used")) + 4;
  const int ink = std::stoi(log.substr(inkAt));
  EXPECT_GE(ink, 40);
  // With the bar up no second attempt follows by itself, so the test starts attempt 2 and hands
  // over the first photo's ink as the sequence would.
  cover.fullScreenCover().shootFullScreenBar(2, ink);
  driver.runUntilIdle();
  ASSERT_TRUE(cover.fullScreenBar().picture());
  EXPECT_EQ(logged("FULLSCREEN photo composed  drawn 1"), 1);
  EXPECT_EQ(cover.fullScreenBar().picture()->layout, cover.packed().state()->layout);
  // Layout and change count are stored with the picture, so the next reveal can show it without a
  // photo.
  EXPECT_EQ(cover.fullScreenBar().picture()->changes, cover.packed().barChanges());
  // A 33 pt notched bar shows a 25 pt solid bar.
  EXPECT_EQ(cover.fullScreenBar().picture()->image->height(), 50);
  EXPECT_EQ(cover.fullScreenBar().picture()->image->width(), 600);
  ASSERT_TRUE(cover.fullScreenBar().fill());
  EXPECT_EQ(cover.fullScreenBar().fill()->width(), 1);
  const auto key = cover.fullScreenCover().fullScreenFillKey();
  ASSERT_TRUE(key);
  // The one-pixel fill is also remembered under the display, app and appearance key, as the same
  // image.
  EXPECT_EQ(cover.fullScreenBar().knownFill(*key), cover.fullScreenBar().fill());
  EXPECT_FALSE(cover.fullScreenBar().coverShown()) << "the bar is not down, so nothing is shown";
}

TEST_F(CoverFullScreenTest, WithoutTheBarDownTheSequenceStopsAfterItsPhoto) {
  pauseOverSolidBar();
  const int before = photos();
  cover.fullScreenCover().fullScreenRevealChanged(true);
  // Three seconds would leave room for many 0.25 s gaps, so one photo means the sequence really
  // ended.
  driver.advance(3);
  EXPECT_EQ(photos(), before + 1);
  EXPECT_FALSE(cover.fullScreenBar().shotInFlight());
  EXPECT_EQ(cover.panel()->alphaValue(), 0);
}

TEST_F(CoverFullScreenTest, OneSequenceAtATime) {
  pauseOverSolidBar();
  const int before = photos();
  cover.fullScreenCover().shootFullScreenBar(1, std::nullopt);
  // The first call's photo is still under way, so this one must return without starting another.
  cover.fullScreenCover().shootFullScreenBar(1, std::nullopt);
  EXPECT_TRUE(cover.fullScreenBar().shotInFlight());
  driver.runUntilIdle();
  EXPECT_EQ(photos(), before + 1);
}

TEST_F(CoverFullScreenTest, APhotoForALayoutThatChangedMeanwhileIsDropped) {
  pauseOverSolidBar();
  // Attempt 2 with an earlier ink could build a picture, so an empty result must come from the
  // changed layout and not from a missing first photo.
  cover.fullScreenCover().shootFullScreenBar(2, 400);
  cover.packed().stateForTesting()->layout.coverMinX += 2;  // a re-plan while the photo was taken
  driver.runUntilIdle();
  EXPECT_FALSE(cover.fullScreenBar().shotInFlight());
  EXPECT_EQ(logged("FULLSCREEN photo"), 0);
  EXPECT_FALSE(cover.fullScreenBar().picture());
}

TEST_F(CoverFullScreenTest, APhotoThatReturnsAfterThePauseEndedIsDropped) {
  pauseOverSolidBar();
  cover.fullScreenCover().shootFullScreenBar(2, 400);
  // The pause ends between the request and the photo's return. The in-flight flag must still be
  // cleared, or no later sequence could start.
  cover.solidBarPause().resumeAfterSolidBar();
  driver.runUntilIdle();
  EXPECT_FALSE(cover.fullScreenBar().shotInFlight());
  EXPECT_EQ(logged("FULLSCREEN photo"), 0);
}

TEST_F(CoverFullScreenTest, AFailedPhotoIsLoggedAndNotRetriedWhileTheBarIsUp) {
  pauseOverSolidBar();
  driver.setCaptureFault(sim::CaptureStep::window, sim::CaptureFault{0, "gone", false, -1});
  cover.fullScreenCover().shootFullScreenBar(1, std::nullopt);
  driver.advance(2);
  EXPECT_EQ(logged("FULLSCREEN photo FAILED (attempt 1)"), 1);
  EXPECT_EQ(logged("FULLSCREEN photo FAILED (attempt 2)"), 0);
  EXPECT_FALSE(cover.fullScreenBar().shotInFlight());
}

TEST_F(CoverFullScreenTest, NothingIsPhotographedWithoutTheGrantOrThePackedCover) {
  pauseOverSolidBar();
  driver.deny(sim::Permission::screenRecording);
  const int before = photos();
  cover.fullScreenCover().fullScreenRevealChanged(true);
  driver.runUntilIdle();
  EXPECT_EQ(photos(), before);
  EXPECT_FALSE(cover.fullScreenBar().shotInFlight());

  driver.grant(sim::Permission::screenRecording);
  // Permission is back, so the missing packed state is now the only thing that prevents a photo.
  cover.packed().stateForTesting().reset();
  cover.fullScreenCover().shootFullScreenBar(1, std::nullopt);
  driver.runUntilIdle();
  EXPECT_EQ(photos(), before);
}

TEST_F(CoverFullScreenTest, NothingHappensUnlessPausedOrWhileSliding) {
  showPackedBar();
  cover.fullScreenCover().fullScreenRevealChanged(true);
  cover.solidBarPause().suspendForSolidBar("solid bar");
  // The first reveal came with no pause. Now the cover is paused but sliding, and the single log
  // check at the end covers both cases.
  cover.slides().setSlidingInForTesting(true);
  cover.fullScreenCover().fullScreenRevealChanged(true);
  driver.runUntilIdle();
  EXPECT_EQ(logged("FULLSCREEN"), 0);
}

TEST_F(CoverFullScreenTest, AKnownFillShowsTheDesktopPictureOnlyAfterTheStripWasSeenHidden) {
  pauseOverSolidBar();
  const auto key = cover.fullScreenCover().fullScreenFillKey();
  ASSERT_TRUE(key);
  auto pixel = platform::Image::make(1, 1, 2);
  // The fill is taken from the desktop picture's own (1, 1), so the colours match and only the
  // missing signal can hold the picture back.
  pixel->fill(cover.packedPictures().bright()->pixel(1, 1));
  cover.fullScreenBar().rememberFill(*key, pixel);
  // Without a reveal watcher that saw the strip hidden, the fill is not trusted.
  cover.fullScreenCover().fullScreenRevealChanged(true);
  EXPECT_EQ(logged("FULLSCREEN photo needed - signalled false, key " + *key + ", fill known true, known 1"), 1);
  EXPECT_FALSE(cover.fullScreenBar().coverShown());
}

TEST_F(CoverFullScreenTest, TheFillKeyNamesDisplayAppAndAppearance) {
  EXPECT_FALSE(cover.fullScreenCover().fullScreenFillKey()) << "no packed cover";
  showPackedBar();
  const auto app = platform::Workspace::frontmostApplication();
  ASSERT_TRUE(app && app->bundleIdentifier);
  EXPECT_EQ(cover.fullScreenCover().fullScreenFillKey(), "1|" + *app->bundleIdentifier + "|true");
  driver.setDarkMode(false);
  // The key is worked out anew at each call, so a fill learned in dark mode is not used for the
  // light bar.
  EXPECT_EQ(cover.fullScreenCover().fullScreenFillKey(), "1|" + *app->bundleIdentifier + "|false");
}

TEST_F(CoverFullScreenTest, UnderThePlainCoverAPauseTakesNoPhoto) {
  const auto shown = cover.show(plainRequest(400, 1100));
  ASSERT_TRUE(cover.shownRegion());
  cover.solidBarPause().suspendForSolidBar("solid bar");
  driver.setSolidBarShots(true);
  EXPECT_FALSE(cover.fullScreenBar().reveal()) << "only a packed cover is watched";
  // Taken after the cover is shown, so photographs made for showing it do not count.
  const int before = photos();
  cover.fullScreenCover().fullScreenRevealChanged(true);
  driver.advance(3);
  EXPECT_EQ(photos(), before);
  EXPECT_FALSE(cover.fullScreenBar().coverShown());
  EXPECT_EQ(cover.panel()->alphaValue(), 0);
  (void)shown;
}

// --- Showing and hiding ---

TEST_F(CoverFullScreenTest, ShowingClearsTheFootFadesAndHidingPutsThemBack) {
  pauseOverSolidBar();
  const DodiRerGlyphBoxes::FootFade fade{40, 66, 2};
  // The packed state keeps the fade while the view holds the one being drawn. Showing clears only
  // the view's, and hiding copies the kept one back.
  cover.packed().footFadeForTesting() = fade;
  cover.view()->footFade = fade;
  cover.fullScreenCover().setFullScreenCover(true, true);
  EXPECT_EQ(cover.panel()->alphaValue(), 1) << "instant";
  EXPECT_FALSE(cover.view()->footFade);
  cover.fullScreenCover().setFullScreenCover(true, false);  // already shown: nothing
  cover.fullScreenCover().setFullScreenCover(false, true);
  EXPECT_EQ(cover.view()->footFade, fade);
  EXPECT_EQ(cover.panel()->alphaValue(), 0);
}

TEST_F(CoverFullScreenTest, ALaterFadeReplacesTheOneUnderWay) {
  pauseOverSolidBar();
  cover.fullScreenCover().setFullScreenCover(true, false);
  driver.advance(0.05);
  cover.fullScreenCover().setFullScreenCover(false, false);
  // Both fades would be over by now: the show 0.10 s after the switch, the hide after its own 0.1
  // s. A show still running would have left alpha at 1.
  driver.advance(0.2);
  EXPECT_EQ(cover.panel()->alphaValue(), 0) << "the show did not finish over the hide";
  EXPECT_FALSE(DodiRerPanelFade::running(*cover.panel()));
}

TEST_F(CoverFullScreenTest, TheShieldShowsTheFillAndGetsItsOwnPictureBack) {
  pauseOverSolidBar();
  DodiRerCoverPanel& shield = cover.shield().ensurePanel(screen());
  shield.orderFrontRegardless();
  ASSERT_TRUE(cover.shield().view());
  auto desktop = platform::Image::make(40, 66, 2);
  cover.shield().view()->layer().contents = desktop;
  cover.fullScreenBar().setFill(platform::Image::make(1, 1, 2));

  cover.fullScreenCover().setFullScreenCover(true, false);
  EXPECT_EQ(cover.shield().view()->layer().contents, cover.fullScreenBar().fill());
  EXPECT_EQ(cover.shield().desktopContents(), desktop);
  EXPECT_FALSE(shield.ignoresMouseEvents());
  driver.advance(0.15);
  EXPECT_EQ(shield.alphaValue(), 1);

  cover.fullScreenCover().setFullScreenCover(false, true);
  // The shield still holds the fill from the first show. Saving its contents again would overwrite
  // the desktop picture with that fill and lose it for good.
  cover.fullScreenCover().setFullScreenCover(true, true);
  EXPECT_EQ(cover.shield().desktopContents(), desktop) << "the desktop picture is saved once";
  // Puts the fill in the cover's view as well, so the restore has something to replace there.
  cover.view()->layer().contents = cover.fullScreenBar().fill();
  cover.fullScreenCover().restoreDesktopPictures();
  EXPECT_EQ(cover.shield().view()->layer().contents, desktop);
  EXPECT_FALSE(cover.shield().desktopContents());
  EXPECT_EQ(cover.view()->layer().contents, cover.packedPictures().shownBright() ? cover.packedPictures().shownBright()
                                                                               : cover.packedPictures().bright());
  EXPECT_FALSE(cover.fullScreenBar().coverShown());
  EXPECT_EQ(shield.alphaValue(), 1) << "alpha is left alone";
}

TEST_F(CoverFullScreenTest, AShieldWithoutContentsGetsNoneBack) {
  pauseOverSolidBar();
  DodiRerCoverPanel& shield = cover.shield().ensurePanel(screen());
  shield.orderFrontRegardless();
  cover.shield().view()->layer().contents = nullptr;
  cover.fullScreenBar().setFill(platform::Image::make(1, 1, 2));
  cover.fullScreenCover().setFullScreenCover(true, true);
  // Null contents must differ from "nothing saved", so a marker stands for them. The restore turns
  // it back into null and the fill does not stay on the shield.
  EXPECT_TRUE(cover.shield().desktopContents()) << "an empty marker is saved";
  cover.fullScreenCover().restoreDesktopPictures();
  EXPECT_FALSE(cover.shield().view()->layer().contents);
}

}  // namespace
