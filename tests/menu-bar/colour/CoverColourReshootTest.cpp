// Taking the cover's colours again from a fresh photograph of its bar, the look-again loop,
// and rebuilding every picture variant.

#include "tests/menu-bar/colour/CoverColourTestWorld.h"

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/sim/Driver.h"

#include <gmock/gmock.h>

namespace {

using covertest::CoverColourTest;
using platform::Rect;

// Each test starts with the packed cover already on the bar. The two ids are read once it is
// shown, because every re-shoot request names a pair: the display whose bar is photographed and
// the display that holds the main bar.
class CoverColourReshootTest : public CoverColourTest {
 protected:
  void SetUp() override {
    CoverColourTest::SetUp();
    showCover();
    id = *screen().number;
    main = *BarLookup::barHolderID();
  }
  DodiRerCoverController::DisplayID id = 0;
  DodiRerCoverController::DisplayID main = 0;
};

TEST_F(CoverColourReshootTest, AFreshRequestSupersedesTheOneBeforeItSilently) {
  // Kept to show later that the picture really was replaced and not merely left in place.
  const auto before = cover.packedPictures().bright();
  const int generation = cover.barBrightness().reshootGeneration();
  // Both requests are made before the driver runs, so the first is still open when the second
  // arrives. The generation goes up by 2 because it counts requests, yet only one recolouring is
  // logged, and the overtaken request leaves no "dropped" line.
  cover.barBrightness().reshootCoverColours(id, main, 0, std::nullopt);
  cover.barBrightness().reshootCoverColours(id, main, 0, std::nullopt);
  driver.runUntilIdle();
  EXPECT_EQ(cover.barBrightness().reshootGeneration(), generation + 2) << "each fresh request raises it";
  EXPECT_EQ(logged("COVER recoloured onto display 1's own bar under display 1  bar "), 1);
  EXPECT_EQ(logged("dropped"), 0);
  EXPECT_NE(cover.packedPictures().bright(), before);
  EXPECT_TRUE(cover.packedPictures().dim() && cover.packedPictures().revealed() &&
              cover.packedPictures().dimRevealed());
  EXPECT_EQ(cover.packed().shot().mainID, main);
  // Photographs are kept per pair of cover display and main display, so a lookup with either id
  // alone would not find one.
  const auto photo = cover.lastBarPhotos().find(cover::BarKey{id, main});
  ASSERT_NE(photo, cover.lastBarPhotos().end());
  EXPECT_EQ(photo->second.image, cover.packedPictures().background());
  // The offset is measured from the screen's right edge, so it is negative for a panel that starts
  // left of it: a panel starting at 1240 on a screen ending at 1440 gives -200.
  EXPECT_DOUBLE_EQ(photo->second.fromRight, cover.panel()->frame().minX() - screen().frame.maxX());
  EXPECT_EQ(cover.view()->layer().contents, cover.packedPictures().bright()) << "shown at once";
}

TEST_F(CoverColourReshootTest, APhotoThatFailsOrOutlivesTheMainDisplayIsNotUsed) {
  const auto before = cover.packedPictures().bright();
  // This fault applies to one capture, so the request further down meets its own fault and not
  // this one.
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{0, "no picture", false, 1});
  cover.barBrightness().reshootCoverColours(id, main, 0, std::nullopt);
  driver.runUntilIdle();
  EXPECT_EQ(logged("COVER own-colour re-shoot on display 1 FAILED - no photo of its bar"), 1);

  // Here the photograph succeeds but takes 0.3 s. The display moves 0.1 s after the request, while
  // the photograph is still on its way, so the result has to be checked against the screens again
  // when it arrives.
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{0.3, std::nullopt, false, 1});
  cover.barBrightness().reshootCoverColours(id, main, 0, std::nullopt);
  driver.advance(0.1);
  driver.moveDisplay(id, platform::Point{0, 10});  // no display at the origin: no main bar
  driver.advance(0.3);
  driver.runUntilIdle();
  EXPECT_EQ(logged("COVER own-colour re-shoot on display 1 dropped - the picture or the screens changed meanwhile"), 1);
  // One check covers both halves: neither the failed photograph nor the outdated one may touch the
  // picture on show.
  EXPECT_EQ(cover.packedPictures().bright(), before);
}

TEST_F(CoverColourReshootTest, TheLookAgainLoopEndsAtItsDeadline) {
  // The loop is tested with the main screen marked as gone and the cover recorded as placed on
  // this display. Both are set by hand, so no display has to be unplugged.
  cover.displayChanges().setMainScreenGoneForTesting(true);
  cover.placedScreenForTesting() = cover::PlacedScreen{id, screen().frame};
  struct Case {
    double deadline;
    bool looksAgain;
  };
  // A look comes 1.5 s after the recolouring. A deadline of 1.0 s is over by then, so there is
  // none. With 2.5 s the look at 1.5 s fits, while the next, at about 3.0 s, would be too late, so
  // exactly one is logged.
  for (const Case c : {Case{1.0, false}, Case{2.5, true}}) {
    SCOPED_TRACE(c.deadline);
    // The log runs on through both cases, so each case counts only what it adds.
    const int before = logged("COVER looks at display 1's own colours again (macOS can grey that bar after the change)");
    cover.barBrightness().reshootCoverColours(id, main, 0, platform::Clock::now() + c.deadline);
    // Five seconds outlast both deadlines, so a loop that failed to stop would show up as extra
    // looks.
    driver.advance(5);
    driver.runUntilIdle();
    const int looks =
        logged("COVER looks at display 1's own colours again (macOS can grey that bar after the change)") - before;
    EXPECT_EQ(looks, c.looksAgain ? 1 : 0);
  }
}

TEST_F(CoverColourReshootTest, APhotoWithOurPanelInItRetriesAfterAPauseAndLooksAgainAfterThatPause) {
  cover.displayChanges().setMainScreenGoneForTesting(true);
  cover.placedScreenForTesting() = cover::PlacedScreen{id, screen().frame};
  const std::string again = "COVER looks at display 1's own colours again (macOS can grey that bar after the change)";
  // The cover's window is missing from the capture list once, so the first photograph cannot be
  // known to leave the cover out, and taking colours from it could feed the cover's own colours
  // back into itself.
  driver.unlistFromCaptures({cover.panel()->windowNumber()}, 1);
  cover.barBrightness().reshootCoverColours(id, main, 0, platform::Clock::now() + 10);
  // The clock is checked on both sides of each event: nothing at 0.3 s, recoloured by 0.5 s after
  // the retry at 0.4 s, no further look at 1.8 s, and one by 2.0 s, since 0.4 + 1.5 = 1.9.
  driver.advance(0.3);
  EXPECT_EQ(logged("COVER recoloured onto display 1"), 0) << "the photo may show the cover";
  driver.advance(0.2);
  EXPECT_EQ(logged("COVER recoloured onto display 1"), 1) << "retried 0.4 s later";
  // The look again follows the 0.4 s pause and then its own 1.5 s.
  driver.advance(1.3);
  EXPECT_EQ(logged(again), 0);
  driver.advance(0.2);
  EXPECT_EQ(logged(again), 1);
}

TEST_F(CoverColourReshootTest, TheRevealedDesktopIsLookedAtOnlyWellApartFromTheOldShot) {
  driver.setOSVersion(27);
  driver.setDesktopRevealed(true);
  cover.barBrightness().setDesktopRevealedForTesting(true);
  cover.packed().shotForTesting().revealed = false;
  cover.barBrightness().setRevealChangedAtForTesting(platform::Clock::now());
  // The old shot is only half a second older than the change, too close to count as a picture from
  // before it, so no comparison is made. Further down a shot 5 s older does count.
  cover.packed().shotForTesting().at = cover.barBrightness().revealChangedAt() - 0.5;
  cover.barBrightness().reshootCoverColours(id, main, 0, std::nullopt);
  driver.runUntilIdle();
  EXPECT_EQ(logged("COVER a look under the revealed desktop"), 0);
  EXPECT_EQ(logged("COVER recoloured onto display 1"), 1) << "the re-shoot goes on";
  // The new shot records the state it was taken in, which later requests compare with the
  // desktop's state.
  EXPECT_TRUE(cover.packed().shot().revealed);

  // An old picture shot before the reveal: the bar is seen darker under the revealed desktop.
  cover.packed().shotForTesting().revealed = true;  // no look while the old picture is taken again
  // The old picture is taken again with the desktop covered, so that the next request has an
  // unrevealed picture to set the revealed bar against.
  driver.setDesktopRevealed(false);
  cover.barBrightness().reshootCoverColours(id, main, 0, std::nullopt);
  driver.runUntilIdle();
  driver.setDesktopRevealed(true);
  cover.packed().shotForTesting().revealed = false;
  cover.packed().shotForTesting().at = cover.barBrightness().revealChangedAt() - 5;
  cover.barBrightness().reshootCoverColours(id, main, 0, std::nullopt);
  driver.runUntilIdle();
  EXPECT_EQ(logged("COVER a look under the revealed desktop: bar "), 1);
  EXPECT_EQ(logged(" - it darkens  (1/dark/false)"), 1);
  // The finding is stored under the same key that the log line prints, so the two can be matched.
  EXPECT_TRUE(cover.barBrightness().revealDarkens().at("1/dark/false"));
}

TEST_F(CoverColourReshootTest, RebasingRebuildsEveryVariantAndTheTallerOnesOnlyBelowTheBand) {
  const auto bright = cover.packedPictures().bright();
  const auto background = cover.packedPictures().background();
  // A leftover taller picture is planted so that the checks below prove it is cleared, not just
  // that none was made.
  cover.packedPictures().picturesForTesting().shownBright = bright;
  // With no picture from below the band, the taller variants cannot be built and must go, while
  // the ordinary ones are made anew.
  cover.packedPictures().rebaseCoverPicture(bright, background, nullptr, screen());
  EXPECT_TRUE(cover.packedPictures().dim() && cover.packedPictures().revealed() &&
              cover.packedPictures().dimRevealed());
  EXPECT_FALSE(cover.packedPictures().dimBackground()) << "not known to darken";
  EXPECT_FALSE(cover.packedPictures().shownBright() || cover.packedPictures().shownDim() ||
               cover.packedPictures().shownRevealed() || cover.packedPictures().shownDimRevealed());

  // The band now reaches four rows below the picture, so a picture 48 rows high would need taller
  // variants of 52. The picture for below must be as wide as the bright one and as high as the
  // whole band.
  cover.packedPictures().picturesForTesting().shownRows = bright->height() + 4;
  cover.packedPictures().picturesForTesting().shownColumns = {DodiRerTightPlan::Columns{2, 9}};
  cover.barBrightness().setGreyBarDimsForTesting(id, true);
  const auto below = solid(bright->width(), cover.packedPictures().shownRows(), 30, 30, 30);
  cover.packedPictures().rebaseCoverPicture(bright, background, below, screen());
  ASSERT_TRUE(cover.packedPictures().shownBright());
  EXPECT_EQ(cover.packedPictures().shownBright()->height(), cover.packedPictures().shownRows());
  EXPECT_TRUE(cover.packedPictures().shownDim() && cover.packedPictures().shownRevealed() &&
              cover.packedPictures().shownDimRevealed());
  EXPECT_TRUE(cover.packedPictures().dimBackground()) << "the grey bar darkens here";
  EXPECT_EQ(logged("COVER paints below its band again on the new colours (1 stretch(es), " +
                   std::to_string(cover.packedPictures().shownRows()) + " rows)"),
            1);
}

TEST_F(CoverColourReshootTest, ABandNoTallerThanThePictureMakesNoPictureBelowIt) {
  // The band is exactly as high as the picture, so no rows are left below it, even though a
  // stretch of columns is set. The two planted pictures must disappear all the same.
  cover.packedPictures().picturesForTesting().shownRows = cover.packedPictures().bright()->height();
  cover.packedPictures().picturesForTesting().shownColumns = {DodiRerTightPlan::Columns{0, 4}};
  cover.packedPictures().picturesForTesting().shownBright = cover.packedPictures().picturesForTesting().shownDim =
      cover.packedPictures().bright();
  cover.barBrightness().reshootCoverColours(id, main, 0, std::nullopt);
  driver.runUntilIdle();
  EXPECT_EQ(logged("COVER recoloured onto display 1"), 1);
  EXPECT_FALSE(cover.packedPictures().shownBright() || cover.packedPictures().shownDim() ||
               cover.packedPictures().shownRevealed() || cover.packedPictures().shownDimRevealed());
  EXPECT_EQ(logged("COVER paints below its band again"), 0);
}

TEST_F(CoverColourReshootTest, OurButtonsBackOnTheCoversDisplayEndTheGoneState) {
  // With the main screen still there, the call changes nothing. Once it is gone, the state ends
  // only if the cover's recorded place is the display passed in: id + 1 keeps it, id ends it.
  cover.barBrightness().ourButtonsAway(screen());
  EXPECT_FALSE(cover.displayChanges().mainScreenGone());
  cover.displayChanges().setMainScreenGoneForTesting(true);
  cover.placedScreenForTesting() = cover::PlacedScreen{id + 1, screen().frame};
  cover.barBrightness().ourButtonsAway(screen());
  EXPECT_TRUE(cover.displayChanges().mainScreenGone()) << "placed on another display";
  cover.placedScreenForTesting()->id = id;
  cover.barBrightness().ourButtonsAway(screen());
  EXPECT_FALSE(cover.displayChanges().mainScreenGone());
}

}  // namespace
