// Which bars are dimmed, the picture each bar gets, and the one look per display that learns
// whether the system's grey inactive bar darkens the cover's photo.

#include "tests/menu-bar/colour/CoverColourTestWorld.h"

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/sim/Driver.h"

#include <gmock/gmock.h>

namespace {

using covertest::CoverColourTest;
using platform::Rect;

class CoverColourDimTest : public CoverColourTest {};

// Three sources are asked in a fixed order: a prediction that hasn't expired, then the system's
// reading of the active bar, then the screen the activeBarScreen hook names. With a single display
// the answer is false before any of them counts.
TEST_F(CoverColourDimTest, ThePredictionThenTheActiveBarThenOurButtonsDecide) {
  EXPECT_FALSE(cover.barBrightness().barIsDimmed(screen())) << "one display";
  const std::uint32_t second = addSecondDisplay();
  const platform::Screen b = screenNumbered(second);
  driver.setActiveBarDisplay(*screen().number);
  EXPECT_FALSE(cover.barBrightness().barIsDimmed(screen()));
  EXPECT_TRUE(cover.barBrightness().barIsDimmed(b));
  // A screen that has lost its number can't match the active bar's number, so with two displays it
  // counts as dimmed.
  platform::Screen unnumbered = b;
  unnumbered.number.reset();
  EXPECT_TRUE(cover.barBrightness().barIsDimmed(unnumbered));

  // The prediction names the second display while the reading still names the first, so the
  // swapped answers show that the prediction wins.
  cover.barBrightness().setPredictedActiveBarForTesting(
      cover::PredictedBar{second, platform::Clock::now() + 1.6});
  EXPECT_FALSE(cover.barBrightness().barIsDimmed(b));
  EXPECT_TRUE(cover.barBrightness().barIsDimmed(screen()));
  // The clock lands on the expiry time itself, and a prediction ending now no longer counts, so
  // the reading decides again.
  driver.advance(1.6);
  EXPECT_TRUE(cover.barBrightness().barIsDimmed(b)) << "an expired prediction is ignored";

  // With no reading and no hook it is unknown which bar is active, and an unknown bar is treated
  // as bright. Once the hook names the second screen, the first one becomes the dimmed one.
  driver.desktop().bar().skyLight().answersNothing = true;
  EXPECT_FALSE(cover.barBrightness().barIsDimmed(b)) << "no reading and no callback";
  cover.hooks.activeBarScreen = [b] { return std::optional(b); };
  EXPECT_FALSE(cover.barBrightness().barIsDimmed(b));
  EXPECT_TRUE(cover.barBrightness().barIsDimmed(screen()));
}

// barPicture goes through a list of variants and takes the first that exists. With the more
// specific slots empty, a dimmed bar has to reach the plain dim picture, and an active bar the
// picture passed in.
TEST_F(CoverColourDimTest, ADimmedBarWithoutItsRevealedVariantTakesTheDimmedPicture) {
  showCover();
  addSecondDisplay();
  // These are pointers, so the comparisons below ask for the very same image and not just for
  // equal pixels.
  const auto bright = cover.packedPictures().bright();
  const auto dim = solid(10, 10, 1, 1, 1);
  cover.packedPictures().picturesForTesting().dim = dim;
  // A picture with no revealed variants and nothing below its band.
  cover.packedPictures().picturesForTesting().revealed.reset();
  // Every slot that is tried before the plain dim picture has to be empty, or a picture left there
  // by showCover could be returned in its place.
  cover.packedPictures().picturesForTesting().dimRevealed.reset();
  cover.packedPictures().picturesForTesting().shownBright.reset();
  cover.packedPictures().picturesForTesting().shownDim.reset();
  cover.packedPictures().picturesForTesting().shownRevealed.reset();
  cover.packedPictures().picturesForTesting().shownDimRevealed.reset();
  cover.barBrightness().setDesktopRevealedForTesting(true);
  // The desktop is revealed and marked as darkening under this screen's key, so revealed variants
  // would be wanted if there were any.
  cover.barBrightness().setRevealDarkensForTesting(cover.barBrightness().revealKey(screen()), true);
  driver.setActiveBarDisplay(*screen().number);
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), bright);
  // A prediction for any number but the cover's own dims the cover's bar, even though the reading
  // still names that display as active.
  cover.barBrightness().setPredictedActiveBarForTesting(
      cover::PredictedBar{99, platform::Clock::now() + 1});
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), dim);
  // barPicture only returns a picture. The layer changes when redrawBrightness runs, so it is
  // checked separately.
  cover.barBrightness().redrawBrightness();
  EXPECT_EQ(cover.view()->layer().contents, dim);
}

TEST_F(CoverColourDimTest, TheGreyBarDimsWhenRedAndBlueAreEachThirteenDarkerBesideTheCover) {
  showCover();
  const std::uint32_t second = addSecondDisplay();
  // The other display has to hold the active bar, because only an inactive bar can show whether
  // grey darkens the photo.
  driver.setActiveBarDisplay(second);
  // A clear bar shows the desktop picture as it is, so the wallpaper sets the bar beside the cover.
  driver.setBarGround(1, sim::BarGround::clear);
  struct Case {
    int r, g, b;
    const char* verdict;
    bool dims;
  };
  // Against the photo's [60, 60, 62] the first bar is 14 darker in red and 14 in blue, so it dims.
  // The second is 14 darker in red but only 12 in blue, so it doesn't, and its green being 20
  // darker changes nothing.
  for (const Case& c : {Case{46, 50, 48, "dims", true}, Case{46, 40, 50, "does not dim", false}}) {
    SCOPED_TRACE(c.verdict);
    paintWallpaper(c.r, c.g, c.b);
    // A display with a verdict isn't looked at again, so the first case's verdict has to go before
    // the second can be judged.
    cover.barBrightness().forgetGreyBarDimsForTesting();
    cover.packedPictures().picturesForTesting().dim.reset();
    cover.packedPictures().picturesForTesting().dimBackground.reset();
    cover.packedPictures().picturesForTesting().background =
        solid(cover.packedPictures().bright()->width(), cover.packedPictures().bright()->height(), 60, 60, 62);
    // This slot is filled so that the verdict's effect on it shows: a bar that dims empties it,
    // one that doesn't leaves it alone.
    cover.packedPictures().picturesForTesting().shownDim = cover.packedPictures().bright();
    cover.barBrightness().lookIfGreyBarDims();
    driver.advance(0.4);
    EXPECT_FALSE(cover.barBrightness().greyBarDims().contains(1)) << "it waits half a second first";
    // 0.4 s and 0.2 s make 0.6 s, just past the wait, and running until idle then lets the photo
    // and its verdict arrive.
    driver.advance(0.2);
    driver.runUntilIdle();
    EXPECT_EQ(logged("COVER bar on display 1, inactive: [" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
                     std::to_string(c.b) + "] beside the cover, [60, 60, 62] in its photo - " + c.verdict),
              1);
    EXPECT_EQ(cover.barBrightness().greyBarDims().at(1), c.dims);
    EXPECT_EQ(cover.packedPictures().dim() != nullptr, c.dims);
    EXPECT_EQ(cover.packedPictures().dimBackground() != nullptr, c.dims);
    EXPECT_EQ(cover.packedPictures().shownDim() == nullptr, c.dims);
  }
  // The copy's own photos after the wallpaper change are taken first.
  driver.advance(2);
  driver.runUntilIdle();
  // The count is taken once everything has settled, so any further capture would have to come from
  // the repeated request below.
  const auto calls = driver.captureCalls().size();
  cover.barBrightness().lookIfGreyBarDims();
  driver.advance(1);
  EXPECT_EQ(driver.captureCalls().size(), calls) << "each display is judged once";
}

TEST_F(CoverColourDimTest, NoLookOnALightBarAnActiveBarNearTheLeftEdgeOrAChangedPicture) {
  showCover();
  driver.setActiveBarDisplay(addSecondDisplay());
  // Returns how many captures one request led to. The optional step runs after the request but
  // before the wait is over, and the 1 s advance is longer than that wait.
  const auto tryLook = [&](const std::function<void()>& meanwhile = {}) {
    const auto calls = driver.captureCalls().size();
    cover.barBrightness().lookIfGreyBarDims();
    if (meanwhile) meanwhile();
    driver.advance(1);
    driver.runUntilIdle();
    return driver.captureCalls().size() - calls;
  };
  cover.fillForTesting().setMode(BarMode::light);
  EXPECT_EQ(tryLook(), 0u) << "a light bar";
  EXPECT_FALSE(cover.barBrightness().darkensWhenDimmed(screen()));
  cover.fillForTesting().setMode(BarMode::dark);
  const Rect frame = cover.panel()->frame();
  // Moving the panel to 7 pt from the screen's left edge leaves a strip too narrow to photograph
  // the bar beside the cover.
  cover.panel()->setFrame(Rect::make(screen().frame.minX() + 7, frame.minY(), frame.width(), frame.height()));
  EXPECT_EQ(tryLook(), 0u) << "less than 8 pt of bar left of the cover";
  // The frame is put back first, or the next try would make no photo because of the narrow strip
  // and prove nothing about the picture.
  cover.panel()->setFrame(frame);
  EXPECT_EQ(tryLook([&] { cover.packedPictures().picturesForTesting().bright = solid(8, 8, 0, 0, 0); }), 0u)
      << "the picture changed while it waited";
  EXPECT_TRUE(cover.barBrightness().greyBarDims().empty());
  // The last try left an 8 by 8 picture in the store, so the cover is shown anew before a look
  // that should go through.
  showCover();
  // The fault strikes the look's own photo: the capture is still counted, but neither a verdict
  // nor a log line may come of it.
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{0, "no picture", false, 1});
  EXPECT_GE(tryLook(), 1u);
  EXPECT_TRUE(cover.barBrightness().greyBarDims().empty())
      << "a failed photo gives no verdict, so the next trigger looks again";
  EXPECT_EQ(logged("COVER bar on display"), 0);
  EXPECT_GE(tryLook(), 1u) << "now it looks";
}

TEST_F(CoverColourDimTest, TheBarWindowAndTheBarHolder) {
  // Far right of every display, so the bars' own windows are not in the way.
  const pid_t server = driver.launchApp("com.apple.WindowServer", "WindowServer");
  const double width = screen().frame.width();
  const double x = 20000;
  const auto number = driver.addAppWindow(server, Rect::make(x + 3, 0, width, 24), 24, 1, "Dodirer");
  EXPECT_EQ(BarLookup::barWindow(x, screen()), number) << "3 pt away";
  driver.setWindowFrame(number, Rect::make(x + 3.5, 0, width, 24));
  EXPECT_EQ(BarLookup::barWindow(x, screen()), std::nullopt) << "3.5 pt away";
  // Each frame from here on puts the earlier mismatch right and breaks one other condition, so a
  // failure points to a single rule.
  driver.setWindowFrame(number, Rect::make(x, 0, width - 1, 24));
  EXPECT_EQ(BarLookup::barWindow(x, screen()), std::nullopt) << "a width 1 pt off";
  driver.setWindowFrame(number, Rect::make(x, 0.5, width, 24));
  EXPECT_EQ(BarLookup::barWindow(x, screen()), std::nullopt) << "not at Y 0";

  // The holder is the display whose frame starts at (0, 0). Moving the only display 10 pt to the
  // right leaves none there, and the lookup then returns nothing instead of the nearest one.
  EXPECT_EQ(BarLookup::barHolderID(), screen().number);
  driver.moveDisplay(*screen().number, platform::Point{10, 0});
  driver.runUntilIdle();
  EXPECT_EQ(BarLookup::barHolderID(), std::nullopt) << "no frame at (0, 0)";
}

}  // namespace
