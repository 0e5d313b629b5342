/*
 * Exercises the repeating colour watch, which passes over the copies every 2 s, compares them with
 * their bars and then resets, re-shoots or repaints those that are off. A call starts the watch
 * with a pass at once, or moves the ends of one already running. Passes share the grey marks, the
 * mismatch set and a re-shoot counter per display, and tests plant values there to reach a given
 * branch. The watch ends by time, or early when there is no second screen, packed cover or visible
 * copy, and its stop line in the log tells which.
 */
#include "tests/menu-bar/colour/CoverLooksWorld.h"

#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/sim/CaptureWorld.h"

namespace {

using covertest::CoverLooksWorldTest;
using DisplayID = DodiRerCoverController::DisplayID;

// Unlike the quick look tests, the setup here remembers no flat colour, so the watch has to judge
// the bar itself. Tests that want the quick look path call `rememberFlat` on their own.
class CoverLooksWatchTest : public CoverLooksWorldTest {
 protected:
  // The side display past its quiet time, with a copy showing `copyColour`.
  DisplayID sideWithCopy(const RGB& copyColour, double width = 200) {
    const DisplayID id = addSide();
    // Past its quiet time its own photo has landed; then the copy shows `copyColour`.
    driver.advance(5);
    putCopy(id, flatPicture(copyColour), 300, width);
    return id;
  }
  // Builds the expected stop line. The last three fields are fixed, so it fits tests where the
  // cover panel is up, the main display is present and the cover is not solid. Two blanks separate
  // the fields.
  static std::string stopLine(bool window, int mismatch, const std::string& grey, int screens, bool tight) {
    const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    return "MIRROR colour watch stopped  window " + flag(window) + "  mismatch " + std::to_string(mismatch) + "  grey " +
           grey + "  screens " + std::to_string(screens) + "  tight " + flag(tight) +
           "  panel true  mainGone false  solid false";
  }
};

TEST_F(CoverLooksWatchTest, ACallWhileWatchingMovesOnlyTheEnds) {
  sideWithCopy({40, 90, 160});
  // With photographing refused, a pass still counts as a tick and logs a skipped look but cannot
  // change any colour state, which leaves the timing to be tested alone.
  cover.hooks.canPhotograph = [] { return false; };
  const double start = platform::Clock::now();
  cover.watchCopyColours(20);
  ASSERT_TRUE(cover.colourLooks().colourWatch());
  EXPECT_EQ(cover.colourLooks().colourWatchTicks(), 1) << "a first pass at once";
  EXPECT_EQ(linesWith("MIRROR colour look skipped  inFlight false  canPhotograph false  main picture true"), 1) << log();
  // A planted count that must survive the second call; a restart of the watch would show up as its
  // loss.
  cover.colourLooks().setColourReshootsForTesting({{2, 1}});
  const auto timer = cover.colourLooks().colourWatch();
  // Half the interval between passes, so a second tick could come only from the call itself.
  driver.advance(1);
  cover.watchCopyColours(4);
  EXPECT_EQ(cover.colourLooks().colourWatch(), timer);
  EXPECT_EQ(cover.colourLooks().colourWatchTicks(), 1) << "no extra pass";
  // The second call asks for 1 + 4 = 5 s after the start, which is earlier than the 20 s already
  // granted. The hard end has no such choice to make here and moves to 181 s.
  EXPECT_EQ(cover.colourLooks().colourWatchEnds(), start + 20) << "ends never move earlier";
  EXPECT_EQ(cover.colourLooks().colourWatchHardEnd(), start + 1 + 180);
  EXPECT_EQ(cover.colourLooks().colourReshoots().at(2), 1);
}

TEST_F(CoverLooksWatchTest, AMismatchKeepsTheWatchUntilTheHardEndAndPastTheWindowOnlyEveryThirdPassIsFull) {
  sideWithCopy({40, 90, 160});
  cover.hooks.canPhotograph = [] { return false; };
  // No pass can take a photo, so nothing settles this mismatch and it keeps the watch going past
  // its 4 s window.
  cover.colourLooks().setCopyMismatchForTesting({7});
  const double start = platform::Clock::now();
  cover.watchCopyColours(4);
  driver.advance(4.5);  // passes at 0, 2, 4 inside the window
  EXPECT_EQ(cover.colourLooks().colourWatchTicks(), 3);
  EXPECT_EQ(linesWith("colour look skipped"), 3);
  // The clock is now at 16.5 s. Passes at 6, 8, 10, 12, 14 and 16 s are ticks 4 to 9, and the full
  // ones at 10 s and 16 s bring the skipped looks from 3 to 5.
  driver.advance(12);  // six passes past it: only ticks 6 and 9 are full
  EXPECT_EQ(cover.colourLooks().colourWatchTicks(), 9);
  EXPECT_EQ(linesWith("colour look skipped"), 5);

  driver.advance(100);
  cover.watchCopyColours(4);  // a later call puts the hard end 180 s after it
  // The call came at 116.5 s, so the hard end is at 296.5 s. This stops at 286.5 s, still before
  // it, and the next advance goes to 306.5 s, past it.
  driver.advance(170);
  EXPECT_TRUE(cover.colourLooks().colourWatch());
  driver.advance(20);
  EXPECT_FALSE(cover.colourLooks().colourWatch());
  EXPECT_GT(platform::Clock::now(), start + 296);
  EXPECT_EQ(linesWith(stopLine(false, 1, "[]", 2, true)), 1) << log();
}

TEST_F(CoverLooksWatchTest, TheWatchStopsUnderTwoScreensOrWithoutThePackedCover) {
  const DisplayID side = sideWithCopy({40, 90, 160});
  cover.hooks.canPhotograph = [] { return false; };
  cover.watchCopyColours(20);
  cover.colourLooks().setBarOverWallpaper({side});
  // Planted with the mark above to show that removing the display clears the remembered grey as
  // well as the mark.
  BarColourMemory::greySeen()[side] = {1, 2, 3};
  driver.removeDisplay(side);
  driver.advance(2);
  EXPECT_FALSE(cover.colourLooks().colourWatch());
  // The window field is still true because the 20 s are not over; it is the count of one screen
  // that stops the watch.
  EXPECT_EQ(linesWith(stopLine(true, 0, "[]", 1, true)), 1) << "a detached display leaves the grey set first\n" << log();
  EXPECT_TRUE(BarColourMemory::greySeen().empty());

  addSide();
  // Without its packed state the cover is no longer tight, though two screens are there again.
  cover.packed().stateForTesting().reset();
  cover.watchCopyColours(20);
  EXPECT_FALSE(cover.colourLooks().colourWatch()) << "the first pass stops it at once";
  EXPECT_EQ(linesWith(stopLine(true, 0, "[]", 2, false)), 1);
}

TEST_F(CoverLooksWatchTest, WithNoCopyAtAllTheStopLineEndsAfterItsTwoBlanks) {
  const DisplayID side = addSide();
  driver.advance(5);
  cover.copyWindows().dropWindow(side);  // the second display has no copy yet
  ASSERT_TRUE(cover.copyWindows().windows().empty());
  cover.watchCopyColours(20);
  EXPECT_FALSE(cover.colourLooks().colourWatch());
  // The fragment runs to the line's end, so anything listed after the count of 0 would break the
  // match.
  EXPECT_EQ(linesWith("MIRROR colour watch stopped - no copy to look at  mirrors 0  \n"), 1) << log();
}

TEST_F(CoverLooksWatchTest, WithNoCopyToLookAtTheWatchStopsAndListsEachCopy) {
  const DisplayID side = sideWithCopy({40, 90, 160});
  // The copy stays registered with full alpha and a picture, and being ordered out is enough to
  // rule it out. That is why the line counts 1 copy and lists its state.
  cover.copyWindows().windows().at(side).panel->orderOut();
  cover.watchCopyColours(20);
  EXPECT_FALSE(cover.colourLooks().colourWatch());
  EXPECT_EQ(linesWith("MIRROR colour watch stopped - no copy to look at  mirrors 1  2: visible false alpha 1.0 image true"),
            1)
      << log();
}

TEST_F(CoverLooksWatchTest, AGreyBarIsMarkedThenClearedAndAGreyWatchedCopyIsNotPicked) {
  // A copy 20 pt wide, below the 24 pt mentioned further down, so that its photo covers it from
  // edge to edge.
  const DisplayID side = sideWithCopy({40, 90, 160}, 20);
  driver.setGreyBar(side, std::array<int, 3>{123, 123, 123});
  cover.watchCopyColours(20);
  driver.runUntilIdle();
  // With no flat colour remembered, the bar is judged against a photo of the desktop, hence the
  // second colour in the line.
  EXPECT_EQ(linesWith("MIRROR bar on display 2 is not its desktop picture (bar [123, 123, 123], desktop [53, 89, 155]) - "
                      "macOS's grey bar, watched until it goes"),
            1)
      << log();
  EXPECT_EQ(linesWith("MIRROR colour look on display 2: bar [123, 123, 123] copy [53, 89, 155] main "), 1);
  EXPECT_EQ(cover.colourLooks().barOverWallpaper(), std::set<DisplayID>{side});
  EXPECT_NEAR(cover.colourLooks().greyWatchEnds(), platform::Clock::now() + 1800, 0.01);
  EXPECT_TRUE(BarColourMemory::lookLanded().contains(side));
  bool wholeCopy = false;
  for (const auto& call : driver.captureCalls()) wholeCopy = wholeCopy || call.find(" 20x24") != std::string::npos;
  EXPECT_TRUE(wholeCopy) << "a copy narrower than 24 pt is photographed whole";

  // The grey goes; a desktop photo that fails leaves "?" for its colour.
  driver.setGreyBar(side, std::nullopt);
  // Fails the desktop photo and leaves the bar's photo working, so the mark has to be cleared
  // without a desktop colour to print.
  driver.setCaptureFault(sim::CaptureStep::displayIncluding, sim::CaptureFault{0, "no desktop", false, -1});
  driver.advance(2);
  EXPECT_EQ(linesWith("MIRROR bar on display 2 is its desktop picture again (bar [53, 89, 155], desktop ?)"), 1) << log();
  EXPECT_TRUE(cover.colourLooks().barOverWallpaper().empty());

  // With its flat colour remembered a grey display is left to the quick looks.
  driver.setGreyBar(side, std::array<int, 3>{123, 123, 123});
  rememberFlat("Side", onSide({40, 90, 160}));
  // Marked grey by hand so that the next pass already finds it in the set. That pass must then
  // hand it to a quick look, seen by its reason "grey watch", and log no look of its own.
  cover.colourLooks().setBarOverWallpaper({side});
  const int looks = linesWith("MIRROR colour look on display 2");
  driver.advance(2);
  EXPECT_EQ(linesWith("MIRROR colour look on display 2"), looks);
  EXPECT_GE(linesWith("(grey watch)"), 1) << log();
}

TEST_F(CoverLooksWatchTest, ACopyOffABarOnTheMainColourGetsTheMainPictureBackWithoutSpendingItsCounter) {
  const DisplayID side = sideWithCopy({200, 200, 200});
  const DisplayID main = *screen().number;
  // The main bar's photo has the side bar's colour. This sends the copy back to the main picture
  // instead of to a re-shoot.
  cover.lastBarPhotosForTesting()[{main, main}] = {flatPicture({40, 90, 160}, 16), 0, 16, 24};
  cover.lastBarPhotosForTesting().erase({side, main});  // no photo of the side's bar under this main yet
  // An own picture for the copy, which the reset has to drop.
  cover.copyPhotos().picturesForTesting()[side] = {};
  cover.watchCopyColours(20);
  driver.runUntilIdle();
  const std::string reset = "MIRROR colour on display 2: bar [53, 89, 155] back to the main picture - own copy dropped";
  EXPECT_EQ(linesWith(reset), 1) << log();
  // The main picture repainted onto that bar's photo shows the bar's colour right to its left
  // edge, so the next look finds the copy in order and resets nothing.
  driver.advance(2);
  EXPECT_EQ(linesWith("MIRROR colour look on display 2: bar [53, 89, 155] copy [53, 89, 155]"), 1) << log();
  EXPECT_EQ(linesWith(reset), 1);
  // Off again: reset again, every time, without spending the counter.
  cover.copyWindows().windows().at(side).view->layer().contents = flatPicture({200, 200, 200});
  driver.advance(2);
  EXPECT_EQ(linesWith(reset), 2) << log();
  // A reset to the main picture is not counted as a re-shoot, so it cannot use up the attempts and
  // get the copy stopped.
  EXPECT_TRUE(cover.colourLooks().colourReshoots().empty());
  EXPECT_FALSE(cover.copyPhotos().pictures().contains(side));
  EXPECT_FALSE(cover.colourLooks().barColourDiffers().at({side, main}));
  EXPECT_TRUE(cover.lastBarPhotos().contains({side, main})) << "the holder's photo kept for the bar on its colours";
  EXPECT_EQ(linesWith("MIRROR display 2's bar is on display 1's colours - that bar's photo kept for it"), 1);
}

TEST_F(CoverLooksWatchTest, ACopyStillOffAfterTwoReshootsIsStoppedOnce) {
  const DisplayID side = sideWithCopy({200, 200, 200});
  const DisplayID main = *screen().number;
  // A red main bar, far from the side bar's blue, rules out the way back to the main picture and
  // leaves re-shooting.
  cover.lastBarPhotosForTesting()[{main, main}] = {flatPicture({250, 20, 20}, 16), 0, 16, 24};
  // That bar's photo shows more than one colour, so no quick look can repaint its copy; and every
  // re-shoot holds our cover panel, which the capture cannot leave out, so none gives a picture.
  auto striped = platform::Image::make(400, 48, 2);
  striped->fill(platform::Image::premultiplied(40, 90, 160, 255));
  striped->fill(platform::PixelRect{200, 0, 200, 48}, platform::Image::premultiplied(250, 250, 250, 255));
  // Lies where the copy does: 300 pt from the left of a 1440 pt display is -1140 from its right.
  cover.lastBarPhotosForTesting()[{side, main}] = {striped, -1140, 200, 24};
  driver.unlistFromCaptures({cover.panel()->windowNumber()});
  const int generation = cover.copyPhotos().generation();
  cover.watchCopyColours(20);
  // Covers the passes at 0, 2, 4, 6 and 8 s: enough for two re-shoots, the stop, and further
  // passes that must not log the stop again.
  driver.advance(9);
  EXPECT_EQ(linesWith("MIRROR colour on display 2: bar [53, 89, 155] copy [200, 200, 200] - re-shooting the copy on its "
                      "own bar"),
            2)
      << log();
  EXPECT_EQ(linesWith("MIRROR colour on display 2: still bar [53, 89, 155] copy [200, 200, 200] after 2 re-shoots - "
                      "stopped"),
            1);
  // The third time the copy is found off raises the counter to 3 without a shot, which is why the
  // generation below moves by just 2.
  EXPECT_EQ(cover.colourLooks().colourReshoots().at(side), 3);
  EXPECT_FALSE(cover.colourLooks().copyMismatch().contains(side));
  EXPECT_EQ(cover.copyPhotos().generation(), generation + 2);

  // A flat bar is first repainted by a quick look.
  cover.colourLooks().stopColourWatchForTesting();
  // The striped photo would still mark the bar as uneven; with it gone the remembered colour
  // decides that the bar is flat.
  cover.lastBarPhotosForTesting().erase({side, main});
  rememberFlat("Side", onSide({40, 90, 160}));
  cover.copyWindows().windows().at(side).view->layer().contents = flatPicture({200, 200, 200});
  cover.watchCopyColours(4);
  driver.runUntilIdle();
  EXPECT_EQ(linesWith("- a flat bar, repainted by a quick look"), 1) << log();
  EXPECT_EQ(linesWith("(copy off its bar's colour): bar [53, 89, 155] flat, picture on [200, 200, 200] - repainted"), 1);
}

TEST_F(CoverLooksWatchTest, ACopyOnADisplayAboveThePrimaryIsPhotographedAtItsOwnBar) {
  const platform::Rect first = screen().frame;
  const DisplayID above = driver.addDisplay(platform::Rect::make(0, first.maxY(), 1440, 900), 2, "Above");
  ASSERT_TRUE(driver.setWallpaper(above, sim::Wallpaper::systemColour("Above", 40, 90, 160)).has_value());
  driver.setBarGround(above, sim::BarGround::clear);
  // Keeps the status items on the first display, so the upper bar shows its desktop colour from
  // end to end.
  driver.setActiveBarDisplay(*screen().number);
  driver.runUntilIdle();
  DodiRerCapture::noteScreens();
  putCopy(above, flatPicture({40, 90, 160}));
  driver.advance(5);
  // Taken after the quiet time, so that failures from the display's arrival are not blamed on the
  // watch.
  const int failedBefore = linesWith("FAILED");
  cover.watchCopyColours(20);
  driver.runUntilIdle();
  // Its strip lies 900 pt above the primary's top: a negative y in the capture's space.
  EXPECT_EQ(linesWith("MIRROR colour look on display " + std::to_string(above) + ": bar [53, 89, 155] copy [53, 89, 155]"),
            1)
      << log();
  EXPECT_EQ(linesWith("FAILED"), failedBefore) << "no shot of the watch failed";
}

}  // namespace
