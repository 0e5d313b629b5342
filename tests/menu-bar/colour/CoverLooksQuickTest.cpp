/*
 * Runs quick colour looks against a simulated second display and checks what they leave behind:
 * log lines, bar photos, grey marks and pending repeats. A typical test adds the display,
 * remembers its flat colour, puts up a copy of the cover and triggers a look, which compares the
 * bar with the copy and repaints or leaves it. Expected colours are the measured ones, so a
 * desktop of 40, 90, 160 is logged as 53, 89, 155. How long ago a display appeared changes the
 * outcome, so the clock advances before a look are part of its setup.
 */
#include "tests/menu-bar/colour/CoverLooksWorld.h"

#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/colour/ControlCenterWatch.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace {

using covertest::CoverLooksWorldTest;
using DisplayID = DodiRerCoverController::DisplayID;

class CoverLooksQuickTest : public CoverLooksWorldTest {
 protected:
  // The side display, past its quiet time after appearing, its flat colour remembered, with a
  // copy showing `copyColour`.
  DisplayID sideWithCopy(const RGB& copyColour, const RGB& flat = onSide({40, 90, 160})) {
    const DisplayID id = addSide();
    rememberFlat("Side", flat);
    // Past its quiet time its own photo has landed; then the copy shows `copyColour`.
    driver.advance(5);
    putCopy(id, flatPicture(copyColour));
    return id;
  }
  // Runs one look to its end. The completion must be called even when the look takes no shot, as
  // with a single screen or a display that is passed over, so `done` is checked here for all
  // callers.
  void look(const std::string& why, const std::optional<std::set<DisplayID>>& only = std::nullopt) {
    bool done = false;
    cover.colourLooks().quickColourLook(why, only, [&done] { done = true; });
    driver.runUntilIdle();
    EXPECT_TRUE(done);
  }
  // The photo of that bar under the main display, as its own photo left it (none before one).
  platform::ImageRef barPhotoOf(DisplayID id) const {
    // Bar photos are keyed by the bar's display first and the main display second, so the same bar
    // can have one photo under each main.
    const auto found = cover.lastBarPhotos().find({id, *screen().number});
    return found == cover.lastBarPhotos().end() ? nullptr : found->second.image;
  }
  // The colour the side bar is measured at (the desktop colour through the bar window's colour space).
  std::string sideBar() {
    const auto at = log().find("on display 2 (");
    const auto bar = log().find("bar [", at);
    // Cuts out the colour with both brackets: for "bar [53, 89, 155]" the "[" is 4 past the start
    // and the "]" 16 past it, giving 16 - 3 = 13 characters. It takes the first match in the whole
    // log, so a later look with another bar colour would not be seen.
    return bar == std::string::npos ? "" : log().substr(bar + 4, log().find(']', bar) - bar - 3);
  }
};

TEST_F(CoverLooksQuickTest, AFlatBarOffItsCopyGetsAFlatPhotoAndTheCopyIsPaintedAgain) {
  const DisplayID side = sideWithCopy({200, 200, 200});
  // Plants an own picture for the copy, so that its absence after the look proves the repaint
  // dropped it.
  cover.copyPhotos().picturesForTesting()[side] = {};
  look("screen change");
  const std::string bar = sideBar();
  ASSERT_FALSE(bar.empty()) << log();
  EXPECT_EQ(linesWith("QUICK colour look on display 2 (screen change): bar " + bar +
                      " flat, picture on [200, 200, 200] - repainted"),
            1)
      << log();
  const cover::BarKey key{side, *screen().number};
  ASSERT_TRUE(cover.lastBarPhotos().contains(key));
  EXPECT_EQ(cover.lastBarPhotosForTesting()[key].image->width(), 16);
  // Made from the bar's own column, in the sRGB display's space: it reads as the bar did.
  EXPECT_EQ(cover.lastBarPhotosForTesting()[key].image->colorSpace(), platform::ColorSpace::sRGB);
  // The median is taken over the middle row and must equal the converted desktop colour. The
  // copy's grey of 200 needs no such conversion, since neutral greys read the same in sRGB and
  // Display P3.
  EXPECT_EQ(DodiRerBarMeasure::midRowMedianRGB(cover.lastBarPhotosForTesting()[key].image), onSide({40, 90, 160}));
  EXPECT_EQ(cover.lastBarPhotosForTesting()[key].width, 200);
  // The copy's left edge is 300 pt into a display 1440 pt wide, so counted from the right edge it
  // lies at -1140.
  EXPECT_EQ(cover.lastBarPhotosForTesting()[key].fromRight, 300 - 1440);
  EXPECT_TRUE(cover.colourLooks().barColourDiffers().at(key))
      << "no photo of the main bar: it counts as another colour";
  EXPECT_FALSE(cover.copyPhotos().pictures().contains(side));
  EXPECT_FALSE(cover.greyPhotoKeys().contains(key));
  EXPECT_TRUE(BarColourMemory::lookLanded().contains(side));
}

TEST_F(CoverLooksQuickTest, AMatchingCopyIsLeftAloneButTheLookStillLands) {
  const DisplayID side = sideWithCopy({40, 90, 160});
  // Kept before the look so that the check at the end can tell the same photo from a new one of
  // the same colour.
  const platform::ImageRef kept = barPhotoOf(side);
  look("screen change");
  EXPECT_EQ(linesWith("(screen change): bar " + sideBar() + " matches the picture"), 1) << log();
  EXPECT_EQ(linesWith("repainted"), 0);
  EXPECT_TRUE(BarColourMemory::lookLanded().contains(side));
  EXPECT_EQ(barPhotoOf(side), kept) << "the look stores no photo of that bar";
}

TEST_F(CoverLooksQuickTest, DisplaysOutsideTheLookOrFilledByAFullScreenWindowAreNotShot) {
  const DisplayID side = sideWithCopy({200, 200, 200});
  // The side display is not in `only` either, and its copy is plainly off at 200, so a look that
  // ignored the set would log a line here.
  look("a click with the grey up", std::set<DisplayID>{99});
  EXPECT_EQ(linesWith("QUICK"), 0) << "a detached display in `only` is passed over";

  const pid_t app = driver.launchApp("Busy", 1);
  // The window takes the display's full bounds, which is what makes the display count as filled.
  driver.addAppWindow(app, *platform::Screens::displayBounds(side));
  driver.runUntilIdle();
  const int before = linesWith("on display 2");
  look("screen change");
  EXPECT_EQ(linesWith("on display 2"), before) << "a full-screen display is passed over without a line";
}

TEST_F(CoverLooksQuickTest, AGreyBarOnANewScreenIsWatchedWithinNinetySecondsOnly) {
  const DisplayID side = sideWithCopy({40, 90, 160});
  driver.setGreyBar(side, std::array<int, 3>{123, 123, 123});
  // With the 5 s spent in the setup this look comes 60 s after the display appeared, inside the
  // ninety seconds in which a grey bar is taken for a new screen's.
  driver.advance(55);
  look("screen change");
  EXPECT_EQ(linesWith("): bar [123, 123, 123] off its flat [53, 89, 155] on a new screen - macOS's grey, watched until "
                      "it goes"),
            1)
      << log();
  EXPECT_EQ(cover.colourLooks().barOverWallpaper(), std::set<DisplayID>{side});
  EXPECT_EQ(BarColourMemory::greySeen().at(side), (RGB{123, 123, 123}));
  EXPECT_NEAR(cover.colourLooks().greyWatchEnds(), platform::Clock::now() + 1800, 1);
  EXPECT_TRUE(cover.colourLooks().controlCenter().isPolling())
      << "the first grey display starts the Control Center poll";

  // Another grey display leaves the grey watch's end where it is.
  const double ends = cover.colourLooks().greyWatchEnds();
  driver.advance(10);
  cover.colourLooks().setBarOverWallpaper({});
  EXPECT_FALSE(cover.colourLooks().controlCenter().isPolling());
  // With display 7 already in the set, the look adds the side display as a second member. Had the
  // end been set afresh it would now lie 10 s later than `ends`.
  cover.colourLooks().setBarOverWallpaper({7});
  look("screen change");
  EXPECT_EQ(cover.colourLooks().greyWatchEnds(), ends);

  // Emptied again so that the side display could be in the set afterwards only if the next look
  // had put it there.
  cover.colourLooks().setBarOverWallpaper({});
  driver.advance(30);  // 100 s after it appeared
  look("screen change");
  // The two lines come from the looks at 60 s and 70 s; the one at 100 s adds none.
  EXPECT_EQ(linesWith("on a new screen"), 2) << "no longer a new screen";
  EXPECT_TRUE(cover.colourLooks().barOverWallpaper().empty());
}

TEST_F(CoverLooksQuickTest, AGreyBarBackWithinTwelveOfItsFlatColourLeavesTheWatch) {
  // The remembered flat colour is 10 off the desktop in each channel before conversion, close
  // enough to count as the bar's own colour though not equal to it.
  const DisplayID side = sideWithCopy({40, 90, 160}, onSide({50, 100, 170}));
  cover.colourLooks().setBarOverWallpaper({side});
  // The grey mark and the remembered grey colour are separate state, so both are planted here and
  // both must be gone after the look.
  BarColourMemory::greySeen()[side] = {123, 123, 123};
  look("grey watch", std::set<DisplayID>{side});
  EXPECT_EQ(linesWith("MIRROR bar on display 2 is its own flat colour again (" + sideBar() +
                      ") - macOS's grey gone (grey watch)"),
            1)
      << log();
  EXPECT_TRUE(cover.colourLooks().barOverWallpaper().empty());
  EXPECT_FALSE(BarColourMemory::greySeen().contains(side));
}

TEST_F(CoverLooksQuickTest, ACopyChangedDuringItsShotIsLookedAtOnceMore) {
  const DisplayID side = sideWithCopy({200, 200, 200});
  const platform::ImageRef kept = barPhotoOf(side);
  // Called directly, because `look` would run the shot to its end and leave no moment in which to
  // change the copy.
  cover.colourLooks().quickColourLook("screen change", std::nullopt, {});
  cover.copyWindows().windows().at(side).view->layer().contents = flatPicture({10, 10, 10});
  driver.runUntilIdle();
  EXPECT_EQ(linesWith("(screen change): bar " + sideBar() + " - the copy changed during the shot, looking again"), 1)
      << log();
  EXPECT_EQ(barPhotoOf(side), kept) << "the look stores no photo of that bar";
  // The repeat is due within this time; it then compares the bar with the new contents of 10, 10,
  // 10 instead of the 200, 200, 200 that the first shot was started on.
  driver.advance(0.31);
  EXPECT_EQ(linesWith("(copy changed, look again): bar " + sideBar() + " flat, picture on [10, 10, 10] - repainted"), 1)
      << log();
}

TEST_F(CoverLooksQuickTest, TheCoverWithoutAPlacedFrameKeepsItsPictureButGetsItsPhoto) {
  // The status items move to the other bar, so this one is flat from end to end.
  driver.setActiveBarDisplay(addSide());
  driver.advance(5);
  showColour("ocher");
  driver.setBarGround(*screen().number, sim::BarGround::clear);
  driver.runUntilIdle();
  rememberFlat(screen().name, {212, 166, 87});
  // Cleared so that a photo found after the look must have been stored by it.
  cover.lastBarPhotosForTesting().clear();
  cover.placedFrameForTesting().reset();
  // Our own icons keep the bar's right end; the cover stands left of them.
  const platform::Rect frame = cover.panel()->frame();
  cover.panel()->setFrame(platform::Rect::make(600, frame.minY(), frame.width(), frame.height()));
  const platform::ImageRef shown = cover.view()->layer().contents;
  look("screen change");
  EXPECT_EQ(linesWith("QUICK colour look on display 1: the cover has no placed frame - left to the photo"), 1) << log();
  // The same look still measures the bar and stores its photo; a missing placed frame holds back
  // just the repainting of the cover.
  EXPECT_EQ(linesWith("QUICK colour look on display 1 (screen change): bar "), 1);
  EXPECT_TRUE(cover.lastBarPhotos().contains({*screen().number, *screen().number}));
  EXPECT_EQ(cover.view()->layer().contents, shown);
}

TEST_F(CoverLooksQuickTest, AFailedShotIsRepeatedAfterOneSecondForAFreshDisplayOnly) {
  const DisplayID side = addSide();
  rememberFlat("Side", onSide({40, 90, 160}));
  // Put up without `sideWithCopy`, whose 5 s advance would take the display out of its quiet time
  // and let the shot succeed.
  putCopy(side, flatPicture({200, 200, 200}));
  look("screen change");  // within its quiet time no photo of it is taken
  EXPECT_EQ(linesWith("QUICK colour look on display 2 FAILED - no screenshot"), 1) << log();
  ASSERT_TRUE(cover.colourLooks().lookRetry());
  driver.advance(0.95);
  EXPECT_EQ(linesWith("FAILED - no screenshot"), 1);
  driver.advance(0.1);
  EXPECT_EQ(linesWith("FAILED - no screenshot"), 2) << "the repeat came 1.0 s after the look";

  // Long after it appeared a failed shot schedules nothing.
  driver.advance(60);
  // A repeat left over from the first part would make the last check fail, even if the look below
  // scheduled nothing.
  cover.colourLooks().forgetLookRetryForTesting();
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "nocapture");
  // Counted first because the failures from the quiet time are already in the log.
  const int before = linesWith("display 2 FAILED - no screenshot");
  look("screen change");
  EXPECT_EQ(linesWith("display 2 FAILED - no screenshot"), before + 1);
  EXPECT_FALSE(cover.colourLooks().lookRetry());
}

TEST_F(CoverLooksQuickTest, WithOneScreenNoShotIsTakenButAFreshDisplayIsLookedAtAgain) {
  const DisplayID side = addSide();
  // Removing the first display leaves the side display as the single screen, so there is no second
  // bar to compare.
  driver.removeDisplay(*screen().number);
  driver.runUntilIdle();
  ASSERT_EQ(platform::Screens::all().size(), 1u);
  look("screen change");
  EXPECT_EQ(linesWith("QUICK"), 0);
  ASSERT_TRUE(cover.colourLooks().lookRetry()) << "display " << side << " appeared moments ago";
  const auto first = cover.colourLooks().lookRetry();
  // The repeat falls between 1.45 s and 1.55 s after the look, later than the 1.0 s used after a
  // failed shot.
  driver.advance(1.45);
  EXPECT_EQ(cover.colourLooks().lookRetry(), first);
  driver.advance(0.1);
  EXPECT_NE(cover.colourLooks().lookRetry(), first) << "the repeat ran and scheduled the next";
  driver.advance(25);
  const auto awaiting = cover.colourLooks().lookRetry();
  // Longer than the interval between repeats, so a chain that is still alive must have replaced
  // its pending item by now.
  driver.advance(2);
  EXPECT_NE(cover.colourLooks().lookRetry(), awaiting)
      << "past 20 s it still awaits its first look, which no shot can land";
  driver.advance(65);  // 90 s after it appeared
  const auto last = cover.colourLooks().lookRetry();
  driver.advance(2);
  EXPECT_EQ(cover.colourLooks().lookRetry(), last) << "the chain ends once no display is fresh";
}

TEST_F(CoverLooksQuickTest, ASecondTriggerReplacesThePendingBurst) {
  sideWithCopy({40, 90, 160});
  cover.colourLooks().quickColourLooks({1.2, 2.8}, "screen change", std::nullopt);
  // One pending item is held for each delay; they are kept here to see that the second trigger
  // cancels them.
  const auto first = cover.colourLooks().pendingLooks();
  ASSERT_EQ(first.size(), 2u);
  driver.advance(0.2);
  cover.colourLooks().quickColourLooks({0.4, 1.5}, "a click with the grey up", std::set<DisplayID>{2});
  for (const auto& item : first) EXPECT_TRUE(item->isCancelled());
  // This reaches 3.2 s after the first trigger, past its delays of 1.2 s and 2.8 s, so uncancelled
  // looks would have logged by then. Both looks of the second burst, at 0.4 s and 1.5 s, have run.
  driver.advance(3);
  EXPECT_EQ(linesWith("(screen change)"), 0) << log();
  EXPECT_EQ(linesWith("(a click with the grey up): bar"), 2);
}

TEST_F(CoverLooksQuickTest, BarPhotosAllFlatAsksTheRememberedColourOrEveryWidePhoto) {
  const DisplayID side = addSide();
  const DisplayID main = *screen().number;
  cover.lastBarPhotosForTesting().clear();
  EXPECT_FALSE(cover.colourLooks().barPhotosAllFlat(side)) << "no photo and no remembered colour";
  rememberFlat("Side", onSide({40, 90, 160}));
  EXPECT_TRUE(cover.colourLooks().barPhotosAllFlat(side));
  // Sixteen pixels is the width of the flat photo a quick look stores, and a photo that narrow
  // does not prove the bar flat by itself.
  cover.lastBarPhotosForTesting()[{side, main}] = {flatPicture({1, 2, 3}, 16), 0, 16, 24};
  // An empty list of channels stands for no remembered colour.
  rememberFlat("Side", {});
  EXPECT_FALSE(cover.colourLooks().barPhotosAllFlat(side)) << "a 16 px photo leaves it to the remembered colour";

  cover.lastBarPhotosForTesting()[{side, main}] = {flatPicture({1, 2, 3}, 400), 0, 200, 24};
  EXPECT_TRUE(cover.colourLooks().barPhotosAllFlat(side));
  auto striped = platform::Image::make(400, 48, 2);
  striped->fill(platform::Image::premultiplied(1, 2, 3, 255));
  // The right half is near white and the left half near black, so this photo cannot pass as flat.
  striped->fill(platform::PixelRect{200, 0, 200, 48}, platform::Image::premultiplied(250, 250, 250, 255));
  // Stored under main display 9, while the flat photo under the present main stays. One uneven
  // photo of the bar is enough to turn the answer to false.
  cover.lastBarPhotosForTesting()[{side, 9}] = {striped, 0, 200, 24};
  EXPECT_FALSE(cover.colourLooks().barPhotosAllFlat(side)) << "a photo under another main that is not flat";
}

}  // namespace
