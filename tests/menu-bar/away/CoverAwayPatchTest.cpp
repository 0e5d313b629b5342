// The away patch over the main bar while our icons sit on another display's bar: when it is
// refused without a word, how tall it is and how its foot fades, what is checked again once the
// photograph is back, and the panel kept between showings.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/Clock.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

using platform::Rect;
using FootFade = DodiRerGlyphBoxes::FootFade;

// The fade expectations follow from the middle of the bar plus 11 pt, in rows. A 30 pt bar at 1x
// starts its fade at 15 + 11 = 26 and ends it at the foot, row 30.
TEST(CoverAwayLogicTest, PatchHeightAndFootFadeFollowTheBar) {
  struct Case {
    double bar;
    double scale;
    double height;
    std::optional<FootFade> fade;
  };
  const Case cases[] = {
      {33, 2, 25, std::nullopt},             // shorter than the bar: nothing to fade into
      {32.6, 2, 25, std::nullopt},           // within half a point of 33
      {39, 2, 29, std::nullopt},
      {24, 2, 24, FootFade{46, 48, 2}},      // (12 + 11) x 2 from 48 rows
      {24, 1, 24, std::nullopt},             // row 23 lies within two rows of the foot (24)
      {30, 1, 30, FootFade{26, 30, 1}},
  };
  for (const auto& c : cases) {
    // The computed height goes on into patchFootFade, so the fade is checked for the height the
    // logic itself yields, not for the one in the table.
    const double height = DodiRerAwayLogic::drawnHeightPt(c.bar);
    EXPECT_DOUBLE_EQ(height, c.height) << c.bar;
    EXPECT_EQ(DodiRerAwayLogic::patchFootFade(height, c.bar, c.scale), c.fade) << c.bar << " at " << c.scale;
  }
  // Height and scale are those of the row that does fade, so only the absent bar height can
  // account for the missing fade.
  EXPECT_EQ(DodiRerAwayLogic::patchFootFade(24, std::nullopt, 2), std::nullopt) << "no bar height, no fade";
}

class CoverAwayPatchTest : public covertest::PackedCoverWorldTest {
 protected:
  // Hides the base class's method of the same name, hence the qualified call inside. The cover
  // must be up before patch() is called with noCoverYet false, or the patch is refused.
  void showPackedBar() {
    TightCoverInputs inputs;
    inputs.screen = screen();
    ASSERT_TRUE(PackedCoverWorldTest::showPackedBar(inputs, screen().barHeight).has_value());
  }

  // The patch over minX...maxX, run to its answer; none while it has not answered.
  std::optional<bool> patch(double minX, double maxX, bool noCoverYet, std::optional<platform::Screen> on = {}) {
    // Starts empty so that a callback that never ran (nullopt) differs from a refusal (false). The
    // callback writes to this local, so the driver has to run before the function returns.
    std::optional<bool> shown;
    cover.awayPatch().show(minX, maxX, on.value_or(screen()), noCoverYet, [&shown](bool up) { shown = up; });
    driver.runUntilIdle();
    return shown;
  }

  // Grows with each capture asked of the driver; tests compare it before and after a call to prove
  // that no photo was taken.
  std::size_t photos() const { return driver.captureCalls().size(); }
  int logged(const std::string& fragment) const { return occurrences(log(), fragment); }
};

TEST_F(CoverAwayPatchTest, RefusalsTakeNoPhotoAndWriteNoLine) {
  struct Case {
    const char* why;
    std::function<void()> arrange;
    // The defaults describe a valid request, 100 pt wide and needing no cover. A case that only
    // arranges a condition is therefore refused for that condition alone.
    double minX = 600;
    double maxX = 700;
    bool noCoverYet = true;
    bool withoutDisplayID = false;
  };
  const Case cases[] = {
      {"no cover shown", [] {}, 600, 700, false},
      {"narrower than a point", [] {}, 600, 600.9},
      {"not a number", [] {}, std::nan(""), 700},
      {"no screen recording", [this] { driver.deny(sim::Permission::screenRecording); }},
      {"suspended for a solid bar", [this] { cover.solidBarPause().setSuspendedForTesting(true); }},
      {"full-screen picture up", [this] { cover.fullScreenBar().setCoverShown(true); }},
      {"a screen without a display id", [] {}, 600, 700, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    c.arrange();
    // A copy, so clearing its display number below affects this one request and not the screen the
    // driver reports.
    platform::Screen on = screen();
    if (c.withoutDisplayID) on.number.reset();
    const auto before = photos();
    // Comparing with false also fails on an empty optional: a refusal must still call back, or a
    // waiting caller would never learn of it.
    EXPECT_EQ(patch(c.minX, c.maxX, c.noCoverYet, on), false);
    EXPECT_EQ(photos(), before);
    EXPECT_EQ(logged("COVER "), 0);
    EXPECT_FALSE(cover.awayPatch().span());
    // All three conditions are undone after every case, whichever one was set, so that no refusal
    // leaks into the next case.
    cover.solidBarPause().setSuspendedForTesting(false);
    cover.fullScreenBar().setCoverShown(false);
    driver.grant(sim::Permission::screenRecording);
  }
}

TEST_F(CoverAwayPatchTest, WhileTheHideWaitsANotchedBarGetsAShortPatchWithoutFade) {
  // The expected 25 pt height holds for this bar: 33 pt gives a patch shorter than the bar, and so
  // one without a fade.
  ASSERT_EQ(screen().barHeight, 33);
  EXPECT_EQ(patch(600, 700, true), true);
  ASSERT_TRUE(cover.awayPatch().panel() && cover.awayPatch().view());
  const Rect frame = cover.awayPatch().panel()->frame();
  // Screen y grows upwards here, so a patch at the top edge starts its own height below maxY. The
  // view inside starts at 0, 0 instead.
  EXPECT_EQ(frame, Rect::make(600, screen().frame.maxY() - 25, 100, 25));
  EXPECT_EQ(cover.awayPatch().view()->frame(), Rect::make(0, 0, 100, 25));
  EXPECT_FALSE(cover.awayPatch().view()->footFade);
  ASSERT_TRUE(cover.awayPatch().view()->layer().contents);
  EXPECT_EQ(cover.awayPatch().view()->layer().contents->height(), 50)
      << "25 pt at 2x, photographed as tall as the patch";
  EXPECT_TRUE(cover.awayPatch().panel()->isVisible());
  ASSERT_TRUE(cover.awayPatch().span());
  EXPECT_EQ(cover.awayPatch().span()->minX, 600);
  EXPECT_EQ(cover.awayPatch().span()->maxX, 700);
  EXPECT_EQ(logged("COVER the hide waits, our buttons away: hidden icons covered 600.0..700.0 from its own photo"), 1);
}

TEST_F(CoverAwayPatchTest, ABarOf24PointsAt2xFadesItsFootAndASecondShowingReusesThePanel) {
  driver.setNotch(1, 0);
  // Lets the changed bar height arrive before screen() is read; the fade expected below needs
  // exactly 24 pt.
  driver.runUntilIdle();
  ASSERT_EQ(screen().barHeight, 24);
  showPackedBar();
  EXPECT_EQ(patch(400, 520.5, false), true);
  ASSERT_TRUE(cover.awayPatch().view());
  EXPECT_EQ(cover.awayPatch().view()->footFade, (FootFade{46, 48, 2}));
  EXPECT_EQ(logged("COVER icons show left of it, our buttons away: covered 400.0..520.5 from its own photo"), 1);

  const auto* first = cover.awayPatch().panel();
  // Set between the two showings, so the revealed flag checked at the end must come from the
  // second one.
  cover.barBrightness().setDesktopRevealedForTesting(true);
  EXPECT_EQ(patch(300, 520.5, false), true);
  EXPECT_EQ(cover.awayPatch().panel(), first) << "made once, then kept";
  EXPECT_EQ(cover.awayPatch().panel()->frame().minX(), 300);
  ASSERT_TRUE(cover.awayPatch().span());
  EXPECT_TRUE(cover.awayPatch().span()->revealed);
}

// A click on another display's bar makes that bar the active one at once; the cover's bar then
// counts as dimmed, and a patch beside the packed cover is darkened as that bar is.
TEST_F(CoverAwayPatchTest, BesideACoverOnABarPredictedDimmedThePatchIsDarkenedAsTheBarIs) {
  showPackedBar();
  const auto other = driver.addDisplay(Rect::make(screen().frame.maxX(), 0, 1280, 800));
  // The cover's own bar is active for the first photo, which gives an undimmed colour to compare
  // the second patch with.
  driver.setActiveBarDisplay(screen().number);
  driver.runUntilIdle();
  cover.packedPictures().picturesForTesting().dimBackground = platform::Image::make(1, 1);
  ASSERT_EQ(patch(400, 520, false), true);
  ASSERT_TRUE(cover.awayPatch().view()->layer().contents);
  // Taken by value before the next showing replaces the layer's contents.
  const platform::Pixel bright = cover.awayPatch().view()->layer().contents->pixel(10, 10);
  ASSERT_EQ(bright.a, 255);

  cover.barBrightness().predictActiveBar(other, platform::Clock::now() + 5);
  ASSERT_EQ(patch(400, 520, false), true);
  const auto& levels = DodiRerBarPicture::dimmedBarLevels();
  // Were the table to map this value to itself, an undimmed patch could not be told from a dimmed
  // one.
  ASSERT_NE(levels[bright.r], bright.r) << "a bar colour the dimming changes";
  EXPECT_EQ(cover.awayPatch().view()->layer().contents->pixel(10, 10),
            (platform::Pixel{levels[bright.b], levels[bright.g], levels[bright.r], 255}));
}

TEST_F(CoverAwayPatchTest, AFailedPhotoLeavesTheEarlierPatchAndSaysWhy) {
  EXPECT_EQ(patch(600, 700, true), true);
  // Set only after the first patch is up, since the test needs an earlier patch for the failure to
  // leave alone.
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{0, "the service gave up", false});
  // Asks for 500 rather than 600 as the left edge, so the span's minX tells which of the two
  // patches is up.
  EXPECT_EQ(patch(500, 700, true), false);
  EXPECT_EQ(logged("COVER left of it not covered - no photo: "), 1);
  ASSERT_TRUE(cover.awayPatch().span());
  EXPECT_EQ(cover.awayPatch().span()->minX, 600) << "the patch up stays as it was";
}

TEST_F(CoverAwayPatchTest, ACoverTakenDownDuringThePhotoEndsWithoutAPatch) {
  showPackedBar();
  // Delays the photo by 0.5 without an error, leaving time to take the cover down while it is
  // pending.
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{0.5, std::nullopt, false});
  std::optional<bool> shown;
  // Calls show directly because patch() would run the driver until idle, and the photo would be
  // back before the region is reset.
  cover.awayPatch().show(400, 500, screen(), false, [&shown](bool up) { shown = up; });
  cover.shownRegionForTesting().reset();
  // Goes past the 0.5 delay, so the photo arrives and the check for a cover runs again.
  driver.advance(1);
  EXPECT_EQ(shown, false);
  EXPECT_FALSE(cover.awayPatch().span());
  EXPECT_FALSE(cover.awayPatch().panel()) << "no window made for a patch that is not shown";
}

TEST_F(CoverAwayPatchTest, ThePatchTakesClicksAsTheCoverAndASolidBarPauseLeavesItAlone) {
  int clicks = 0;
  cover.hooks.onClicked = [&clicks] { ++clicks; };
  showPackedBar();
  // The patch has to be up before the pause begins, because a suspended cover refuses new ones.
  ASSERT_EQ(patch(400, 500, false), true);
  EXPECT_EQ(cover.awayPatch().panel()->level(), 26);
  EXPECT_TRUE(cover.awayPatch().panel()->isOpaque());
  EXPECT_FALSE(cover.awayPatch().panel()->ignoresMouseEvents());
  cover.awayPatch().view()->onMouseDown({1, 1}, false);
  EXPECT_EQ(clicks, 1);

  cover.solidBarPause().suspendForSolidBar("solid bar");
  cover.solidBarPause().suspendForSolidBar("solid bar");
  EXPECT_EQ(logged("COVER suspended - solid bar"), 1) << "written once";
  EXPECT_EQ(cover.panel()->alphaValue(), 0);
  EXPECT_EQ(cover.awayPatch().panel()->alphaValue(), 1) << "the patch is not touched";
  EXPECT_FALSE(cover.awayPatch().panel()->ignoresMouseEvents());
}

}  // namespace
