// Other applications' icons redrawn into the packed picture from the bar our icons stand on:
// the refusals, the photo of that bar, and the looks at its hidden bar windows while a
// full-screen application hides it.

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/away/HiddenBarLooks.h"

#include "menu-bar/packed/PackedCover.h"
#include "platform/Screen.h"
#include "platform/sim/FullScreenWorld.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

using platform::Rect;
using Redraw = cover::ForeignAwayRedraw;

// The packed picture is up on the main display while the active bar is on a second display to its
// right. Each test asks for a redraw from that second bar and checks the kind of answer, the log
// line and the number of captures.
class CoverAwayForeignTest : public covertest::PackedCoverWorldTest {
 protected:
  void SetUp() override {
    PackedCoverWorldTest::SetUp();
    awayRedrawScript() = {};
    driver.setNotch(1, 0);  // both bars 24 pt high
    other = driver.addDisplay(Rect::make(screen().frame.maxX(), 0, 1920, 1080));
    driver.runUntilIdle();
    TightCoverInputs inputs;
    inputs.screen = screen();
    // The picture has to be up on the main bar before the active bar moves to the other display,
    // as a redraw refuses when there is no picture.
    ASSERT_TRUE(PackedCoverWorldTest::showPackedBar(inputs, screen().barHeight).has_value());
    ASSERT_TRUE(cover.packed().photo() && cover.panel());
    driver.setActiveBarDisplay(other);
    driver.runUntilIdle();
    // Asked afresh at each call, so a test can replace the hook, even during a capture, to move
    // our icons to another screen.
    cover.hooks.activeBarScreen = [this] { return otherScreen(); };
  }

  platform::Screen otherScreen() const {
    for (const auto& each : platform::Screens::all()) {
      if (each.number == other) return each;
    }
    // Falling back to the main screen makes a redraw refuse, because our icons then count as being
    // on the picture's own bar.
    return screen();
  }

  // Asks and runs the world until idle. An empty result means that no answer came, which is why
  // callers assert it before looking inside. The answer has to arrive before this returns, since
  // the callback writes to a local.
  std::optional<Redraw> redraw(const std::set<std::string>& ids) {
    std::optional<Redraw> got;
    cover.redrawForeignWhileAway(ids, {}, [&got](Redraw answer) { got = std::move(answer); });
    driver.runUntilIdle();
    return got;
  }

  // Counts over the whole log so far, so a line that can occur repeatedly has to be compared with
  // an earlier count.
  int logged(const std::string& fragment) const { return occurrences(log(), fragment); }

  std::uint32_t other = 0;
};

TEST_F(CoverAwayForeignTest, RefusalsWriteOneLineAndEndTheAttempts) {
  struct Case {
    const char* reason;
    std::function<void()> arrange;
  };
  // Each case breaks one condition of an otherwise working setup. The photo's region, for one,
  // must equal that of the picture: a shift of 1 pt already counts as no picture.
  const Case cases[] = {
      {"no picture up on the main bar, or our icons are not on another screen's bar",
       [this] { cover.hooks.activeBarScreen = [this] { return screen(); }; }},
      {"no picture up on the main bar, or our icons are not on another screen's bar",
       [this] { cover.hooks.activeBarScreen = nullptr; }},
      {"no picture up on the main bar, or our icons are not on another screen's bar",
       [this] { cover.packed().photoForTesting()->region = cover.packed().photo()->region.offsetBy(1, 0); }},
      {"no screen recording grant", [this] { driver.deny(sim::Permission::screenRecording); }},
      {"display 2's photo does not match the main bar's layout (no fit: [\"row\"])",
       [this] {  // farther from its ink than a fit may move it
         auto& row = cover.packed().stateForTesting()->layout.drawn.front();
         row.source = row.source.offsetBy(-20, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Copies, not references: the arrangement changes the originals, and they are put back at the
    // end of the round so that the next case fails for its own reason only.
    const auto photo = *cover.packed().photo();
    const auto layout = cover.packed().state()->layout;
    c.arrange();
    const auto before = driver.captureCalls().size();
    const std::string line = std::string("AWAYDRAW [\"row\", \"zz\"] not redrawn - ") + c.reason +
                             "; the picture up stays until our icons come back";
    // The first three cases log the same line, so only the increase by one shows that this round
    // wrote it.
    const int lines = logged(line);
    const auto answer = redraw({"row", "zz"});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, Redraw::Kind::refused);
    EXPECT_EQ(logged(line), lines + 1);
    // The layout can only be compared with a photo already taken; the other refusals must come
    // before any capture.
    if (!std::string(c.reason).starts_with("display")) {
      EXPECT_EQ(driver.captureCalls().size(), before) << "no photo";
    }
    cover.packed().photoForTesting() = photo;
    cover.packed().stateForTesting()->layout = layout;
    cover.hooks.activeBarScreen = [this] { return otherScreen(); };
    driver.grant(sim::Permission::screenRecording);
  }
}

TEST_F(CoverAwayForeignTest, AStretchReachingPastTheOtherBarsLeftEdgeIsRefused) {
  // The stretch keeps its distance from the right edge of the screen, so on a display only 200 pt
  // wide its left end falls outside.
  const auto narrow = driver.addDisplay(Rect::make(-200, 0, 200, 600));
  driver.runUntilIdle();
  cover.hooks.activeBarScreen = [narrow]() -> std::optional<platform::Screen> {
    for (const auto& each : platform::Screens::all()) {
      if (each.number == narrow) return each;
    }
    return std::nullopt;
  };
  const auto answer = redraw({"row"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, Redraw::Kind::refused);
  EXPECT_EQ(logged("not redrawn - the main bar's stretch is wider than that bar"), 1);
}

TEST_F(CoverAwayForeignTest, IconsThePictureDoesNotDrawNeedNothingAndNoPhoto) {
  const auto before = driver.captureCalls().size();
  const auto answer = redraw({"ghost", "alsoGone"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, Redraw::Kind::nothingToDraw);
  // The ids come back in the answer, and the set sorts them, which is why the log names alsoGone
  // before ghost.
  EXPECT_EQ(answer->ids, (std::set<std::string>{"alsoGone", "ghost"}));
  EXPECT_EQ(logged("AWAYDRAW [\"alsoGone\", \"ghost\"] not drawn by the picture up - nothing to redraw"), 1);
  EXPECT_EQ(driver.captureCalls().size(), before);
}

TEST_F(CoverAwayForeignTest, AFailedPhotoIsTriedAgainAndADirectPhotoStartsTheHiddenBarsAfresh) {
  // A failed capture may succeed later, so it answers tryAgain and not refused.
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{0, "the service gave up", false});
  auto answer = redraw({"row"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, Redraw::Kind::tryAgain);
  EXPECT_EQ(logged("AWAYDRAW photo of display 2 FAILED: "), 1);
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{});

  // Plants a baseline and a count of 7 as if earlier looks had happened. A direct photo must
  // forget both and raise the epoch; the answer itself is not checked here.
  cover.hiddenBarLooks().setForTesting({{77, 1}}, 7);
  const int epoch = cover.hiddenBarLooks().epoch();
  answer = redraw({"row"});
  EXPECT_TRUE(cover.hiddenBarLooks().baselines().empty());
  EXPECT_EQ(cover.hiddenBarLooks().epoch(), epoch + 1);
  EXPECT_EQ(cover.hiddenBarLooks().saved(), 0);
}

TEST_F(CoverAwayForeignTest, APhotoWhoseBarMovedOnMeanwhileIsDropped) {
  // The shot takes half a second, leaving time to change the hook while it is under way. The
  // redraw helper would not do, as it runs until the answer is in.
  driver.setCaptureFault(sim::CaptureStep::window, sim::CaptureFault{0.5, std::nullopt, false});
  std::optional<Redraw> got;
  cover.redrawForeignWhileAway({"row"}, {}, [&got](Redraw answer) { got = std::move(answer); });
  cover.hooks.activeBarScreen = [this] { return screen(); };
  driver.advance(1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->kind, Redraw::Kind::tryAgain);
  EXPECT_EQ(logged("AWAYDRAW photo of display 2 dropped - the picture or our icons' screen changed during the shot"),
            1);
}

// The other display shows a full-screen application, whose bar waits hidden above its top,
// beside the desktop bar's own hidden window; the packed layout fits that window's icons.
class CoverAwayHiddenBarTest : public CoverAwayForeignTest {
 protected:
  // The apps get their icons before the movie app goes full screen and hides the bar. The pointer
  // is then parked over the main display, away from the other display's top edge, where it would
  // bring the hidden bar down. The layout is fitted last because it is measured from the hidden
  // window.
  void SetUp() override {
    CoverAwayForeignTest::SetUp();
    meter = driver.launchApp("Meter", 1);
    (void)driver.launchApp("Edge", 1);  // left of the meter, so the meter's changes stay inside
    const pid_t movie = driver.launchApp("Movie", 0);
    driver.runUntilIdle();
    driver.enterFullScreen(movie, other);
    driver.activateApp(movie);
    driver.postMouseMove({screen().frame.midX(), 400});
    driver.advance(1);
    fitLayoutToHiddenBar();
  }

  // Bars are lined up by their right edges. The other display starts where the main one ends and
  // is 1920 pt wide, so the shift is 1920.
  double dx() const { return otherScreen().frame.maxX() - screen().frame.maxX(); }

  // Measures where the ink really lies in the hidden window and makes that the picture's only
  // drawn piece, so that a later redraw finds a layout that fits.
  void fitLayoutToHiddenBar() {
    const auto bounds = *platform::Screens::displayBounds(other);
    const Rect stretch = Rect::make(cover.packed().state()->region.minX() + dx(), bounds.minY(),
                                    cover.packed().state()->region.width(), cover.packed().state()->region.height());
    std::optional<DodiRerCapture::HiddenBarResult> got;
    cover.capture().hiddenBarGlyphs(stretch, otherScreen(), [&got](auto result) { got = std::move(result); });
    driver.runUntilIdle();
    ASSERT_TRUE(got);
    for (const auto& shot : got->shots) {
      if (!shot.glyphs) continue;
      const auto pixels = DodiRerCapture::rgba(shot.glyphs);
      // The fourth byte is the alpha of the first pixel: a window that is not practically clear
      // there is passed over.
      if (pixels.size() < 4 || pixels[3] > 4) continue;
      const auto columns = DodiRerGlyphBoxes::solidInkColumns(pixels, shot.glyphs->width(), 48, 16);
      int first = -1, last = -1;
      // Gaps between icons are ignored, so first and last span all the ink as one piece.
      for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        if (!columns[c]) continue;
        if (first < 0) first = c;
        last = c;
      }
      ASSERT_GE(first, 0);
      // Columns are pixels at two a point, and the shift is taken off again to get main display
      // coordinates. Ink in columns 100 to 139 gives a piece starting 50 pt into the stretch and
      // (140 - 100) / 2 = 20 pt wide.
      const Rect source = Rect::make(stretch.minX() - dx() + first / 2.0, 0, (last + 1 - first) / 2.0, 20);
      cover.packed().stateForTesting()->layout.drawn = {DodiRerTightPlan::Placement{"row", source, source}};
      return;
    }
    // Being fatal inside SetUp, this keeps the test body from running on a layout that was never
    // fitted.
    FAIL() << "no clear hidden bar window";
  }

  pid_t meter = 0;
};

TEST_F(CoverAwayHiddenBarTest, AWindowIsUsedOnlyOnceTheSystemIsSeenToRedrawIt) {
  // The first look only takes the baselines.
  auto answer = redraw({});
  // Even with no ids to draw, the call looks at the hidden window, so a later change has something
  // to be compared with.
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, Redraw::Kind::nothingToDraw);
  EXPECT_EQ(logged(" first look; baselines taken"), 1);
  ASSERT_EQ(cover.hiddenBarLooks().baselines().size(), 1u);
  EXPECT_EQ(cover.hiddenBarLooks().saved(), 1);

  // Nothing redrawn since: not proven, one more look later.
  answer = redraw({"row"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, Redraw::Kind::lookAgainLater);
  // A direct photo is tried first and fails because the bar is hidden; only then does the look at
  // the hidden windows decide.
  EXPECT_EQ(logged("AWAYDRAW photo of display 2 FAILED: barWindowNotListed"), 1);
  EXPECT_EQ(logged(" unchanged; [\"row\"] not proven kept current - one more look later"), 1);

  // The meter's icon changes: the window is proven current and picked.
  std::uint64_t item = 0;
  for (const auto& each : driver.desktop().bar().items()) {
    if (each.ownerPid == meter) item = each.id;
  }
  // New content for the meter makes the system redraw the window, which then differs from its
  // baseline.
  ASSERT_TRUE(driver.setItemContent(item, 16, platform::Image::make(8, 8, 2)));
  driver.runUntilIdle();
  answer = redraw({"row"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(logged(" CHANGED; drawing [\"row\"] from window "), 1);
  // The window's template icons need a tint read from ours, and none of ours was named.
  EXPECT_EQ(answer->kind, Redraw::Kind::refused);
  EXPECT_EQ(logged("AWAYDRAW [\"row\"] not redrawn - no template icon of ours in a photo to read the bar's colour "
                   "from"),
            1);
}

TEST_F(CoverAwayHiddenBarTest, ADirectPhotoMakesTheNextLookAFirstOneAndOnlyTwelvePhotosAreHandedOver) {
  // The first round takes the baselines and the other 13 compare with them, so the first look is
  // logged once while the count stops at 12.
  for (int i = 0; i < 14; ++i) (void)redraw({});
  EXPECT_EQ(cover.hiddenBarLooks().saved(), 12) << "counted up to twelve, whether or not diagnostics keep them";
  EXPECT_EQ(logged(" first look; baselines taken"), 1);

  // The full-screen app leaves: the bar is listed and photographed directly.
  driver.switchSpace(sim::FullScreenWorld::kDesktopSpace);
  driver.advance(1);
  (void)redraw({"row"});
  // The direct photo drops the baselines and the count, so if the bar is hidden again the looks
  // start over and cannot compare with an outdated window.
  EXPECT_TRUE(cover.hiddenBarLooks().baselines().empty());
  EXPECT_EQ(cover.hiddenBarLooks().saved(), 0);
}

}  // namespace
