// A copy's display showing a full-screen application: the watch on its bar, the picture put up
// when the bar is pulled down and taken away when it goes up, the photographs that compose it
// from the real pulled-down bar, and the stored picture's life.

#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/Screen.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/Desktop.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

using platform::Rect;
using Controller = DodiRerCoverController;

// Keeps a packed cover on the main display and a copy's panel on a second display that shows a
// full-screen application, then moves the pointer to that display's top edge to pull its bar down.
// A pull-down starts photographs, and two that agree on their ink yield a picture which the copy
// shows until the bar goes up. The picture is stored with its layout and the bar's change count,
// and these decide whether the next pull-down reuses it, shows it while replacing it or waits for
// a new one. Tests first fit the packed layout to the simulated bar, then start the watch, then
// pull down.
TEST(CoverMirrorFullScreenLogicTest, TwoPhotosAgreeOnlyWithinOnePercentFromFortyUp) {
  struct Case {
    std::optional<long long> before;
    long long ink;
    bool stable;
  };
  const Case cases[] = {
      {1000, 1010, true},          // 10 x 100 = 1000 <= 1010
      {1000, 1011, false},         // 11 x 100 = 1100 > 1011
      {1011, 1000, false},         // either order
      {39, 39, false},             // below 40
      {40, 40, true},
      {std::nullopt, 1000, false}, // a first photo only measures
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DodiRerAwayLogic::inksStable(c.before, c.ink), c.stable)
        << (c.before ? std::to_string(*c.before) : "-") << " then " << c.ink;
  }
}

// Sets up the two displays but does not start the watch, so a test can still change the layout,
// the camera housing or the hooks before anything is photographed.
class CoverMirrorFullScreenTest : public covertest::PackedCoverWorldTest {
 protected:
  void SetUp() override {
    PackedCoverWorldTest::SetUp();
    driver.setNotch(1, 0);  // both bars 24 pt high
    other = driver.addDisplay(Rect::make(screen().frame.maxX(), 0, 1920, 1080));
    movie = driver.launchApp("Movie", 0);
    driver.runUntilIdle();
    // A pointer left at a top edge would pull the bar down as soon as the application goes full
    // screen.
    pointerAway();
    TightCoverInputs inputs;
    inputs.screen = screen();
    ASSERT_TRUE(PackedCoverWorldTest::showPackedBar(inputs, screen().barHeight).has_value());
    // Later helpers dereference the packed state without asking, so setup stops here if there is
    // none.
    ASSERT_TRUE(cover.packed().state() && cover.panel());
    driver.enterFullScreen(movie, other);
    driver.activateApp(movie);
    driver.runUntilIdle();
    // A copy on the other display, transparent as copy sync leaves it over a full-screen app.
    auto made = cover.makeBarPatchPanel(otherScreen());
    made.panel->setAlphaValue(0);
    made.panel->setIgnoresMouseEvents(true);
    made.panel->orderFrontRegardless();
    cover.copyWindows().adoptWindowForTesting(other, cover::Mirror{std::move(made.panel), made.view});
  }

  // Looked up on each call, because a test may change the display's camera housing after setup. If
  // the display is not listed, the main screen is returned.
  platform::Screen otherScreen() const {
    for (const auto& each : platform::Screens::all()) {
      if (each.number == other) return each;
    }
    return screen();
  }
  Rect otherBounds() const { return *platform::Screens::displayBounds(other); }
  void pointerAway() { driver.postMouseMove({bounds().midX(), bounds().midY()}); }
  void pullDown() {
    // Display bounds count y downwards, so minY is the top edge here, while screen frames count
    // upwards and have their top at maxY.
    driver.postMouseMove({otherBounds().midX(), otherBounds().minY()});
    driver.runUntilIdle();
  }
  void letGo() {
    driver.postMouseMove({otherBounds().midX(), otherBounds().midY()});
    driver.runUntilIdle();
  }
  // Also stands in for a later copy refresh, since calling it again with the watch already running
  // puts a shown picture back.
  void watch() { cover.copyFullScreen().applyMirrorFullScreen(other, otherScreen(), true); }
  DodiRerCoverPanel& copy() { return *cover.copyWindows().windows().at(other).panel; }
  int logged(const std::string& fragment) const { return occurrences(log(), fragment); }

  // Bars line up from their right edges, so this carries a main-bar x over to the other display.
  // That display starts at the main one's right edge and is 1920 wide, which makes the distance
  // 1920.
  double dx() const { return otherScreen().frame.maxX() - screen().frame.maxX(); }

  // The packed layout's one drawn run set to where the ink lies on the other display's
  // pulled-down bar, `offPt` off it, so that the photographs there can fit it.
  void fitLayoutToOtherBar(double offPt) {
    pullDown();
    driver.advance(1);
    // The packed region moved to the same distance from the other display's right edge, with its y
    // taken from the display bounds.
    const Rect rect = Rect::make(cover.packed().state()->region.minX() + dx(), otherBounds().minY(),
                                 cover.packed().state()->region.width(), cover.packed().state()->region.height());
    std::optional<DodiRerCapture::SetResult> got;
    cover.capture().set(rect, otherScreen(), {}, false, [&got](DodiRerCapture::SetResult r) { got = std::move(r); });
    // The callback writes into a local variable, so the result has to arrive before the variable
    // is read below.
    driver.runUntilIdle();
    ASSERT_TRUE(got && got->has_value());
    const auto& glyphs = (*got)->glyphs;
    const auto pixels = DodiRerCapture::rgba(glyphs);
    const auto columns = DodiRerGlyphBoxes::solidInkColumns(pixels, glyphs->width(), glyphs->height(), 16);
    int first = -1, last = -1;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
      // Only the outermost inked columns matter; gaps between icons are skipped over, so the whole
      // row becomes one run.
      if (!columns[c]) continue;
      if (first < 0) first = c;
      last = c;
    }
    ASSERT_GE(first, 0) << "the pulled-down bar shows icons";
    const double scale = (*got)->scale;
    // Columns are pixels and the layout is in points of the main bar. At scale 2, first 40 and
    // last 99 give an offset of 40 / 2 = 20 and a width of (99 + 1 - 40) / 2 = 30. The offset is
    // added last, so 0 fits exactly.
    const Rect source = Rect::make(rect.minX() - dx() + first / scale + offPt, 0, (last + 1 - first) / scale, 20);
    auto& layout = cover.packed().stateForTesting()->layout;
    layout.drawn = {DodiRerTightPlan::Placement{"row", source, source}};
    // Both lists are set alike so that the plan and what is drawn do not disagree.
    layout.plan.placements = layout.drawn;
    // The bar goes up again and settles, so the test's own pull-down is a fresh one.
    letGo();
    driver.advance(1);
  }

  std::uint32_t other = 0;
  pid_t movie = 0;
};

// A fitted layout, the bar pulled down and the picture composed from the second photograph.
class CoverMirrorPictureTest : public CoverMirrorFullScreenTest {
 protected:
  // The fit pulls the bar down itself, so it has to come before the watch; otherwise that
  // pull-down would take photos and add to the log counts the tests rely on.
  void SetUp() override {
    CoverMirrorFullScreenTest::SetUp();
    fitLayoutToOtherBar(0);
    watch();
  }
  void composeFirstPicture() {
    pullDown();
    // Long enough for the second photo, which is due within 0.25 s of the first.
    driver.advance(0.3);
    ASSERT_TRUE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other));
    // Lets the 0.15 s fade-in end and the as-seen photo, 0.4 s after showing, be taken, so neither
    // runs into the steps that follow.
    driver.advance(0.5);
  }
};

TEST_F(CoverMirrorPictureTest, TheFirstPhotoOnlyMeasuresAndTheSecondComposesAndShowsThePicture) {
  pullDown();
  EXPECT_EQ(logged("FULLSCREEN bar on display 2 pulled down"), 1);
  EXPECT_EQ(logged("FULLSCREEN photo for display 2 not used (attempt 1, ink "), 1);
  // The dash stands for no earlier ink: the photo is solid enough, yet has nothing to agree with.
  EXPECT_EQ(logged(", before -)  solid true  region "), 1);
  EXPECT_FALSE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other)) << "a single photo never builds a picture";
  EXPECT_TRUE(cover.copyFullScreen().mirrorShotsInFlight().contains(other)) << "waiting for the second photo";

  driver.advance(0.25);
  ASSERT_TRUE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other));
  EXPECT_EQ(logged("FULLSCREEN photo composed for display 2  drawn 1"), 1);
  const auto& picture = cover.copyFullScreen().mirrorFullScreenPictures().at(other);
  const auto& layout = cover.packed().state()->layout;
  // The layout and the change count are what a later pull-down compares to decide whether this
  // picture may be reused.
  EXPECT_EQ(picture.layout, layout);
  EXPECT_EQ(picture.changes, cover.packed().barChanges());
  // The cover's span shifted to the other display and hung from its top edge, as high as the 24 pt
  // bar.
  EXPECT_EQ(picture.frame, Rect::make(layout.coverMinX + dx(), otherScreen().frame.maxY() - 24,
                                      layout.coverMaxX - layout.coverMinX, 24));
  // 24 pt at two pixels to the point.
  EXPECT_EQ(picture.image->height(), 48);
  EXPECT_FALSE(cover.copyFullScreen().mirrorShotsInFlight().contains(other));
  EXPECT_TRUE(cover.copyFullScreen().mirrorFullScreenShown().contains(other));
  EXPECT_EQ(copy().frame(), picture.frame);
  EXPECT_FALSE(copy().ignoresMouseEvents()) << "the picture takes clicks";
  EXPECT_LT(copy().alphaValue(), 1) << "fading in from transparent";
  driver.advance(0.15);
  EXPECT_EQ(copy().alphaValue(), 1);
  const auto drawn = cover.copyFullScreen().fullScreenPictureDrawn(copy());
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->size(), 1u);
  // Placements are given in the other display's coordinates, so a press there can be matched
  // without a further shift.
  EXPECT_EQ(drawn->front().dest.minX(), layout.drawn.front().dest.minX() + dx());

  EXPECT_EQ(logged("FULLSCREEN picture up on display 2: "), 1);
  // The allowance starts at 3, and this first showing has used one.
  EXPECT_EQ(cover.copyFullScreen().asSeenShotsLeft(), 2);
  driver.advance(0.4);
  EXPECT_EQ(logged("FULLSCREEN 0.4 s later on display 2 (shown true, bar down true): "), 1);
}

TEST_F(CoverMirrorPictureTest, TheBarGoingUpFadesThePictureOutAndTheNextPullDownShowsItWithoutAPhoto) {
  composeFirstPicture();
  letGo();
  EXPECT_EQ(logged("FULLSCREEN bar on display 2 gone up"), 1);
  EXPECT_TRUE(copy().ignoresMouseEvents()) << "clicks go through at once";
  EXPECT_FALSE(cover.copyFullScreen().mirrorFullScreenShown().contains(other));
  // Together with the next step this makes 0.101 s, one check just before the end of the 0.1 s
  // fade and one just after it.
  driver.advance(0.09);
  EXPECT_GT(copy().alphaValue(), 0);
  driver.advance(0.011);
  EXPECT_EQ(copy().alphaValue(), 0) << "gone over 0.1 s";
  EXPECT_TRUE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other)) << "kept for the next pull-down";

  pullDown();
  EXPECT_TRUE(cover.copyFullScreen().mirrorFullScreenShown().contains(other)) << "up at once";
  driver.advance(2);
  // The single line is from the first composing. Layout and change count still match, so two more
  // seconds with the bar down bring no new photo.
  EXPECT_EQ(logged("FULLSCREEN photo for display 2 not used"), 1) << "nothing changed since it was shot";
  EXPECT_EQ(logged("FULLSCREEN photo composed for display 2"), 1);
  EXPECT_EQ(logged("FULLSCREEN 0.4 s later on display 2"), 2) << "an as-seen photo for each showing, up to three";
  EXPECT_EQ(logged("shown while a fresh one is taken"), 0);
}

TEST_F(CoverMirrorPictureTest, AnOlderPictureShowsWhileAFreshOneIsTakenAndOneOfAnotherLayoutWaitsForIt) {
  composeFirstPicture();
  letGo();
  auto older = cover.copyFullScreen().mirrorFullScreenPictures().at(other);
  // One change behind with the same layout: the icons are still in the right places, so the
  // picture is good enough to show until its replacement is ready.
  older.changes = cover.packed().barChanges() - 1;
  cover.copyFullScreen().setPictureForTesting(other, older);
  pullDown();
  EXPECT_TRUE(cover.copyFullScreen().mirrorFullScreenShown().contains(other));
  EXPECT_EQ(logged("FULLSCREEN picture on display 2 shown while a fresh one is taken - the bar changed since it "
                   "was shot"),
            1);
  driver.advance(0.3);
  EXPECT_EQ(cover.copyFullScreen().mirrorFullScreenPictures().at(other).changes, cover.packed().barChanges())
      << "replaced by the new one";

  letGo();
  // Outlasts the fade-out, so the next pull-down starts from a transparent panel.
  driver.advance(0.2);
  auto otherLayout = cover.copyFullScreen().mirrorFullScreenPictures().at(other);
  // A different cover edge makes the layouts unequal. Showing this picture would put icons where
  // the current layout does not have them, so it is held back entirely.
  otherLayout.layout.coverMinX += 20;
  cover.copyFullScreen().setPictureForTesting(other, otherLayout);
  pullDown();
  EXPECT_FALSE(cover.copyFullScreen().mirrorFullScreenShown().contains(other)) << "nothing up until the new picture exists";
  driver.advance(0.3);
  EXPECT_TRUE(cover.copyFullScreen().mirrorFullScreenShown().contains(other));
  EXPECT_EQ(cover.copyFullScreen().mirrorFullScreenPictures().at(other).layout, cover.packed().state()->layout);
}

TEST_F(CoverMirrorPictureTest, APhotoTakenWhileTheBarWentUpIsDropped) {
  // Delays the window photo by 0.1 s without an error, which keeps it under way while the bar goes
  // up.
  driver.setCaptureFault(sim::CaptureStep::window, sim::CaptureFault{0.1, std::nullopt, false});
  pullDown();
  // The move is only posted, not run to idle as in the usual helper, so the bar's going up and the
  // late photo are both dealt with in the advance below.
  driver.postMouseMove({otherBounds().midX(), otherBounds().midY()});
  driver.advance(2);
  EXPECT_EQ(logged("not used (attempt 1"), 0) << "dropped without a line";
  EXPECT_FALSE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other));
  // A mark left in flight would make the display look as if it were still waiting for a photo.
  EXPECT_FALSE(cover.copyFullScreen().mirrorShotsInFlight().contains(other));
}

TEST_F(CoverMirrorPictureTest, AFailedPhotoKeepsTheInkBeforeIt) {
  pullDown();
  // Set after the first photo has been measured, so it is the second attempt that fails.
  driver.setCaptureFault(sim::CaptureStep::window, sim::CaptureFault{0, "the service gave up", false});
  driver.advance(0.25);
  EXPECT_EQ(logged("FULLSCREEN photo FAILED for display 2: "), 1);
  driver.setCaptureFault(sim::CaptureStep::window, sim::CaptureFault{});
  driver.advance(0.25);
  // Had the failure cleared the stored ink, attempt 3 would be a first measurement again and log a
  // "not used" line.
  EXPECT_EQ(logged("not used (attempt 3"), 0) << "attempt 3 agrees with the ink of attempt 1";
  EXPECT_EQ(logged("FULLSCREEN photo composed for display 2"), 1);
}

TEST_F(CoverMirrorPictureTest, ACopyRefreshPutsThePictureBackAndSaysSoAtMostSixTimes) {
  composeFirstPicture();
  for (int i = 0; i < 8; ++i) {
    // Does what a copy refresh does to the panel: transparent and letting clicks through.
    copy().setAlphaValue(0);
    copy().setIgnoresMouseEvents(true);
    watch();
    // No time has passed since the refresh, so the picture is put back at full strength without a
    // fade.
    EXPECT_EQ(copy().alphaValue(), 1);
    EXPECT_FALSE(copy().ignoresMouseEvents());
  }
  // All eight rounds restore the picture, as the checks in the loop show; only the note about it
  // runs out after six.
  EXPECT_EQ(logged("FULLSCREEN picture put back on display 2 after a copy refresh: "), 6);
  EXPECT_EQ(cover.copyFullScreen().restoreNotesLeft(), 0);

  // The layer showing another picture gives the press no full-screen placements.
  cover.copyWindows().windows().at(other).view->layer().contents = platform::Image::make(2, 2, 2);
  EXPECT_FALSE(cover.copyFullScreen().fullScreenPictureDrawn(copy()));

  // Ending the watch clears the stored picture as well as the bar's state, unlike the bar merely
  // going up, which keeps the picture.
  cover.copyFullScreen().applyMirrorFullScreen(other, otherScreen(), false);
  EXPECT_FALSE(cover.copyFullScreen().mirrorReveals().contains(other));
  EXPECT_FALSE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other));
  EXPECT_FALSE(cover.copyFullScreen().mirrorFullScreenShown().contains(other));
  EXPECT_FALSE(cover.copyFullScreen().mirrorBarDown().contains(other));
}

TEST_F(CoverMirrorPictureTest, APictureOfAnotherLayoutIsNotPutBack) {
  composeFirstPicture();
  auto narrower = cover.copyFullScreen().mirrorFullScreenPictures().at(other);
  // One point is enough, since layouts are compared for equality and not for closeness.
  narrower.layout.coverMaxX -= 1;
  cover.copyFullScreen().setPictureForTesting(other, narrower);
  copy().setAlphaValue(0);
  watch();
  // The refresh leaves the panel transparent: a picture that no longer matches the layout must not
  // come back over the bar.
  EXPECT_EQ(copy().alphaValue(), 0);
}

TEST_F(CoverMirrorPictureTest, WithoutDiagnosticsNoAsSeenPhotoIsAsked) {
  std::filesystem::remove(home() + "/Library/Logs/Quorvel-diag/ON");
  // The setting is remembered once read, so it has to be reset after the marker file is removed
  // and before the first picture is composed.
  DodiRerDiag::resetForTesting();
  composeFirstPicture();
  EXPECT_TRUE(cover.copyFullScreen().mirrorFullScreenShown().contains(other));
  // Both allowances stay whole, while the picture itself is shown as usual.
  EXPECT_EQ(cover.copyFullScreen().asSeenShotsLeft(), 3);
  EXPECT_EQ(cover.copyFullScreen().matchedAsSeenLeft(), 3);
}

TEST_F(CoverMirrorPictureTest, ThePictureReachesLeftToTheMenusEndOnABarWithoutACameraHousing) {
  const double coverX = cover.packed().state()->layout.coverMinX + dx();
  const double menusEnd = coverX - 100;
  // Of the two ends, -50 lies left of this display and is passed over; the other is 100 pt left of
  // the cover, so the picture grows by 100 pt.
  cover.hooks.menusEndsProvider = [menusEnd] { return std::vector<double>{-50, menusEnd}; };
  composeFirstPicture();
  const auto& picture = cover.copyFullScreen().mirrorFullScreenPictures().at(other);
  EXPECT_EQ(picture.frame.minX(), menusEnd);
  // Only the left edge moves; the right edge stays where the layout has it.
  EXPECT_EQ(picture.frame.maxX(),
            coverX + cover.packed().state()->layout.coverMaxX - cover.packed().state()->layout.coverMinX);
  EXPECT_EQ(picture.image->width(), static_cast<int>(picture.frame.width() * 2));
}

TEST_F(CoverMirrorFullScreenTest, ABarWithACameraHousingIsNeverWidenedToTheMenus) {
  // Done before the fit, because the housing changes the bar that the layout is measured from.
  driver.setNotch(other, 180, 24);
  driver.runUntilIdle();
  ASSERT_GT(otherScreen().safeAreaTopInset, 0);
  fitLayoutToOtherBar(0);
  watch();
  const double coverX = cover.packed().state()->layout.coverMinX + dx();
  cover.hooks.menusEndsProvider = [coverX] { return std::vector<double>{coverX - 100}; };
  pullDown();
  driver.advance(0.3);
  ASSERT_TRUE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other));
  // The menus end 100 pt further left, as in the widening test, yet the picture starts at the
  // cover's own edge.
  EXPECT_EQ(cover.copyFullScreen().mirrorFullScreenPictures().at(other).frame.minX(), coverX);
}

// The packed layout as the main bar's photo gives it, one placement per icon with the leftmost
// icon hidden, fits the other display's pulled-down bar as it stands: the same icons at the
// same distance from the right edge, drawn on the full-screen application's solid colour.
TEST_F(CoverMirrorFullScreenTest, TheMainBarsOwnInkBoxesFitThePulledDownBarWithoutAMove) {
  const Rect region = cover.packed().state()->region;
  const DodiRerCaptureSet set = photograph(region);
  ASSERT_TRUE(set.glyphs);
  std::vector<DodiRerGlyphBoxes::Frame> frames;
  int n = 0;
  for (const auto& item : driver.desktop().bar().layoutFor(driver.desktop(), 0)->items) {
    // Items cut by the region's edge are left out, since their ink would be only partly in the
    // photo.
    if (item.spot == sim::ItemSpot::bar && item.frame.minX() >= region.minX() && item.frame.maxX() <= region.maxX()) {
      frames.push_back({"i" + std::to_string(n++), item.frame});
    }
  }
  const auto pixels = DodiRerCapture::rgba(set.glyphs);
  const DodiRerGlyphBoxes::Photo photo{pixels, set.glyphs->width(), set.glyphs->height(), region.origin, set.scale};
  auto boxes = DodiRerGlyphBoxes::boxes(photo, frames);
  std::ranges::sort(boxes, {}, [](const auto& box) { return box.rect.minX(); });
  // With one icon hidden, three boxes leave at least two placements, the fewest that can show a
  // change of order.
  ASSERT_GE(boxes.size(), 3u) << "the bar's right end holds several icons";
  auto& layout = cover.packed().stateForTesting()->layout;
  layout.drawn.clear();
  // Right to left, the leftmost hidden: the stored picture sorts them by their left edge.
  for (std::size_t i = boxes.size(); i-- > 1;) {
    EXPECT_LT(boxes[i].rect.width(), frames.front().rect.width() * 2) << "ink, not the item's whole box";
    layout.drawn.push_back({boxes[i].id, boxes[i].rect, boxes[i].rect});
  }
  layout.plan.placements = layout.drawn;
  driver.advance(4);  // the new display's first photos are allowed
  watch();
  pullDown();
  driver.advance(0.3);
  EXPECT_EQ(logged("does not match the main bar's layout"), 0);
  // A match with moves would also compose a picture, so this line's absence is what proves an
  // exact fit.
  EXPECT_EQ(logged("matched to this bar"), 0) << "every icon where the main bar has it";
  EXPECT_EQ(logged("FULLSCREEN photo composed for display 2  drawn " + std::to_string(layout.drawn.size())), 1);
  ASSERT_TRUE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other));
  const auto& drawn = cover.copyFullScreen().mirrorFullScreenPictures().at(other).drawn;
  ASSERT_EQ(drawn.size(), layout.drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // The layout was filled right to left and the picture is sorted left to right, so the index
    // runs backwards: with three placements, drawn[0] pairs with layout.drawn[2].
    const auto& main = layout.drawn[drawn.size() - 1 - i];
    EXPECT_EQ(drawn[i].id, main.id);
    EXPECT_EQ(drawn[i].source.minX(), main.source.minX() + dx()) << drawn[i].id;
  }
  EXPECT_TRUE(cover.copyFullScreen().mirrorFullScreenShown().contains(other));
}

// Built on the fixture without a fitted layout, so each test picks how far off the layout is
// before it starts the watch.
class CoverMirrorMisfitTest : public CoverMirrorFullScreenTest {};

TEST_F(CoverMirrorMisfitTest, AShiftedLayoutIsMatchedToTheBar) {
  // Two points off is close enough to be matched: the run is moved to where the ink is, and the
  // picture is still composed.
  fitLayoutToOtherBar(2);
  watch();
  pullDown();
  driver.advance(0.3);
  EXPECT_EQ(logged("FULLSCREEN photo for display 2 matched to this bar: moved [\"row\"] resized []"), 1);
  ASSERT_TRUE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other));
  // A matched picture draws on an allowance of its own, down from 3 to 2.
  EXPECT_EQ(cover.copyFullScreen().matchedAsSeenLeft(), 2);
}

TEST_F(CoverMirrorMisfitTest, ALayoutThatDoesNotFitGivesUpAfterTheEighthPhoto) {
  // Thirty points is too far to match, so every comparison fails although the photos agree with
  // each other.
  fitLayoutToOtherBar(30);
  watch();
  pullDown();
  driver.advance(5);
  // Attempt 1 only measures and attempts 2 to 8 each compare the layout, which gives 8 - 1 = 7
  // lines.
  EXPECT_EQ(logged("does not match the main bar's layout - no glyph is cut from the old spot"), 7);
  EXPECT_EQ(logged("not used (attempt 8,"), 1);
  EXPECT_EQ(logged("not used (attempt 9,"), 0);
  // Giving up also ends the wait, so nothing stays in flight while the bar remains down.
  EXPECT_FALSE(cover.copyFullScreen().mirrorShotsInFlight().contains(other));
  EXPECT_FALSE(cover.copyFullScreen().mirrorFullScreenPictures().contains(other));
}

TEST_F(CoverMirrorFullScreenTest, APullDownWithoutACopyDoesNothingAndAPausedCoverWatchesNothing) {
  cover.copyWindows().dropAllWindowsForTesting();
  // Reports the pull-down directly, since the test needs the change to arrive for a display that
  // has no copy's panel.
  cover.copyFullScreen().mirrorRevealChanged(other, true);
  EXPECT_EQ(logged("FULLSCREEN bar on display"), 0);
  // While the cover is paused, a request to watch must not register the display at all.
  cover.solidBarPause().setSuspendedForTesting(true);
  watch();
  EXPECT_FALSE(cover.copyFullScreen().mirrorReveals().contains(other));
}

}  // namespace
