// New displays: when each was first seen and the test-only hold, stand-in copies of the packed
// cover on bars without a copy, the new main display's bar taken as the active one, and the
// bridge copy the cover leaves behind.

#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/Clock.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using platform::Rect;
using DisplayID = DodiRerCoverController::DisplayID;

// --- the record of new displays and the hold ---

class NewDisplayTest : public covertest::CoverWorldTest {
 protected:
  // GoogleTest builds a new fixture for each test, so the controller starts with no displays on
  // record. The first holdsNewScreen call treats the displays it finds as always there, so a test
  // that needs a display to count as new makes that call before adding it.
  DodiRerCoverController cover;
};

TEST_F(NewDisplayTest, WithoutSwitchesNoDisplayIsHeldButEachIsRecorded) {
  EXPECT_FALSE(cover.displayChanges().holdsNewScreen(0));  // the first check: what is there counts as always there
  EXPECT_EQ(cover.displayChanges().screenFirstSeen().at(1), platform::kDistantPast);
  driver.advance(5);
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  EXPECT_FALSE(cover.displayChanges().holdsNewScreen(side));
  EXPECT_EQ(cover.displayChanges().screenFirstSeen().at(side), platform::Clock::now());
  driver.removeDisplay(side);
  // None of these displays has the ID 0, so the answer matters less than the side effect: the call
  // brings the record in line with the displays there now, and the removed one has no entry
  // afterwards.
  EXPECT_FALSE(cover.displayChanges().holdsNewScreen(0));
  EXPECT_FALSE(cover.displayChanges().screenFirstSeen().contains(side));
  EXPECT_FALSE(cover.displayChanges().newScreenRecheckPending());
}

// Counted from the moment the display is added: it is on record at 0 s, the first question about
// it at 0.5 s starts the hold and writes the line, and the recheck falls at 2.05 s. The checks at
// 2.04 s and 2.06 s sit on either side of it.
TEST_F(NewDisplayTest, ALateCopyHoldsANewDisplayOnceAndRechecksJustAfterTheHold) {
  // The hold depends on this file's content. In the test above, which writes no such file, a
  // display added the same way is recorded but not held.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "latecopy");
  EXPECT_FALSE(cover.displayChanges().holdsNewScreen(0));
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  // Puts the new display on record without asking about it, so no hold starts yet. The two
  // questions further down then have to share a single log line.
  EXPECT_FALSE(cover.displayChanges().holdsNewScreen(0));
  driver.advance(0.5);
  EXPECT_TRUE(cover.displayChanges().holdsNewScreen(side));
  EXPECT_TRUE(cover.displayChanges().holdsNewScreen(side));
  EXPECT_EQ(occurrences(log(), "MIRROR display 2 just appeared - nothing of ours on its bar for 1.5 s (macOS clears its "
                         "grey first)"),
            1);
  EXPECT_FALSE(cover.displayChanges().holdsNewScreen(1)) << "the display holding our buttons is never held";
  driver.advance(1.54);
  EXPECT_TRUE(cover.displayChanges().newScreenRecheckPending());
  driver.advance(0.02);
  EXPECT_FALSE(cover.displayChanges().newScreenRecheckPending()) << "the recheck ran 1.55 s after the line";
  EXPECT_FALSE(cover.displayChanges().holdsNewScreen(side));
}

TEST_F(NewDisplayTest, ANewMainDisplaysBarIsTheActiveOneForFourSeconds) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  cover.displayChanges().standInOnNewMain(side);
  EXPECT_THAT(log(), HasSubstr("COVER display 2 is the new main - its bar is the active one for 4 s wherever our "
                               "buttons go (they are on ?)"));
  ASSERT_TRUE(cover.barBrightness().predictedActiveBar());
  EXPECT_EQ(cover.barBrightness().predictedActiveBar()->id, side);
  // The clock is simulated and stands still between driver calls, which is why an exact comparison
  // with the current time works here.
  EXPECT_EQ(cover.barBrightness().predictedActiveBar()->until, platform::Clock::now() + 4);
  // The list has display 1 first and the added one second. The prediction alone makes the second
  // bar count as undimmed: display 1 is still the main one, as makeMainDisplay is not called here.
  EXPECT_FALSE(cover.barBrightness().barIsDimmed(platform::Screens::all()[1]));
  EXPECT_TRUE(cover.barBrightness().barIsDimmed(platform::Screens::all()[0]));
  driver.advance(4.04);
  // The prediction outlives its noted end by a moment: `until` is 4 s, yet it is still there at
  // 4.04 s and cleared by 4.06 s.
  EXPECT_TRUE(cover.barBrightness().predictedActiveBar());
  driver.advance(0.02);
  EXPECT_FALSE(cover.barBrightness().predictedActiveBar());
}

// --- stand-in copies of a packed cover ---

class StandInTest : public covertest::PackedCoverWorldTest {
 protected:
  void SetUp() override {
    PackedCoverWorldTest::SetUp();
    TightCoverInputs inputs;
    inputs.screen = screen();
    ASSERT_TRUE(showPackedBar(inputs, screen().barHeight).has_value());
    // A photo's key is the display whose bar it shows, then the display that was the main one when
    // it was taken. {1, 1} is therefore display 1's bar with display 1 as main, and {2, 1} would
    // be display 2's bar under the same main.
    ASSERT_TRUE(cover.lastBarPhotos().contains({1, 1})) << "the packed cover's own photo";
    // Makes the first check while display 1 is alone, so displays the tests add later count as
    // new.
    EXPECT_FALSE(cover.displayChanges().holdsNewScreen(0));
  }
  // An unknown ID gives a default Screen, not an error, so callers pass the ID of a display that
  // is connected at that moment.
  static platform::Screen screenOf(DisplayID id) {
    for (const auto& each : platform::Screens::all())
      if (each.number == id) return each;
    return {};
  }
};

TEST_F(StandInTest, ADisplayWithoutACopyGetsTheCoversPictureOnItsBarAndLetsClicksThrough) {
  int clicks = 0;
  cover.hooks.onClicked = [&clicks] { ++clicks; };
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  cover.copyWindows().keepGlyphSpans(side, {{"stale", 0, 1}});
  cover.displayChanges().standInOnScreensWithoutCopy();

  EXPECT_THAT(log(), HasSubstr("MIRROR stand-in on display 2 (the cover's picture) at ("));
  ASSERT_TRUE(cover.copyWindows().windows().contains(side));
  const auto& copy = *cover.copyWindows().windows().at(side).panel;
  EXPECT_TRUE(copy.isVisible());
  EXPECT_EQ(copy.alphaValue(), 1);
  EXPECT_TRUE(copy.ignoresMouseEvents());
  EXPECT_FALSE(cover.copyWindows().glyphSpans().contains(side));
  EXPECT_EQ(cover.copyWindows().placed().at(side).frame, copy.frame());
  EXPECT_EQ(cover.copyWindows().placed().at(side).screen, screenOf(side).frame);
  // Planned like the cover, moved by the displays' top-right corners and centred on a lower bar.
  const Rect expected = cover.panel()->frame().offsetBy(1280, -100 + (33 - 24) * 0.5);
  // In numbers: the right edges are 1440 and 2720, hence 1280; the tops are 900 and 800, hence
  // -100; half the difference between the 33 pt and 24 pt bars adds 4.5. The cover's frame thus
  // moves by (1280, -95.5).
  EXPECT_EQ(cover.copyWindows().planned().at(side).frame, expected);
  // Only the right edge of the real frame is compared with the plan, because the left edge may be
  // moved to suit the menus, as the next test shows.
  EXPECT_EQ(copy.frame().maxX(), expected.maxX());

  const auto bounds = *platform::Screens::displayBounds(side);
  // Click positions are measured downwards from the top, unlike window frames, so minY + 10 lies
  // inside the 24 pt bar.
  driver.postClick({copy.frame().midX(), bounds.minY() + 10});
  driver.runUntilIdle();
  EXPECT_EQ(clicks, 0) << "the click passed through the stand-in";

  const std::string before = log();
  cover.displayChanges().standInOnScreensWithoutCopy();
  EXPECT_EQ(occurrences(log(), "stand-in"), occurrences(before, "stand-in")) << "a visible copy is left alone";
}

TEST_F(StandInTest, AStandInReachesBackToWhereTheBarsOwnerEndsItsMenus) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  const pid_t editor = driver.launchApp("com.example.editor", "Editor");
  driver.activateApp(editor);
  // The offset is stored with the process it was measured for and counts only while that process
  // owns the bar. That is why the editor is activated first.
  cover.menusEnds().setFrontMenusOffsetSeenForTesting(cover::FrontMenusOffset{editor, 200});
  cover.displayChanges().standInOnScreensWithoutCopy();
  const Rect frame = cover.copyWindows().windows().at(side).panel->frame();
  // The display's left edge is 1440, the menus end 200 pt to the right of it, and the copy starts
  // 8 pt after that, at 1648.
  EXPECT_EQ(frame.minX(), 1440 + 200 + 8) << "widened leftwards past its planned left edge";
  EXPECT_EQ(frame.maxX(), cover.copyWindows().planned().at(side).frame.maxX());

  // Another application owns the bar now: the copy keeps its planned left edge.
  cover.menusEnds().setFrontMenusOffsetSeenForTesting(cover::FrontMenusOffset{editor + 1, 200});
  // A visible copy is skipped, so it has to be hidden before the second call will place it again.
  cover.copyWindows().windows().at(side).panel->orderOut();
  cover.displayChanges().standInOnScreensWithoutCopy();
  EXPECT_EQ(cover.copyWindows().windows().at(side).panel->frame().minX(), cover.copyWindows().planned().at(side).frame.minX());
}

TEST_F(StandInTest, WithoutAnyPhotoOfTheBarNoStandInIsMadeAndThePhotosAreListed) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  cover.lastBarPhotosForTesting().clear();
  // The photo starts 300 pt left of the display's right edge and is 300 pt wide, so it reaches
  // that edge; its height is left unset.
  const DodiRerCoverController::BarPhoto some{cover.packedPictures().bright(), -300, 300, std::nullopt};
  cover.lastBarPhotosForTesting()[{10, 3}] = some;
  // This one does show display 2's bar, but under main display 3. Display 1 is the main one here,
  // so it does not serve.
  cover.lastBarPhotosForTesting()[{2, 3}] = some;
  cover.displayChanges().standInOnScreensWithoutCopy();
  // The list is in text order, not by number, which puts 10/3 before 2/3.
  EXPECT_THAT(log(), HasSubstr("MIRROR no stand-in on display 2 - no photo of that bar's colours (photos 10/3 2/3)"));
  EXPECT_FALSE(cover.copyWindows().windows().contains(side));
}

// The display that holds the bar is treated more loosely than the others: {2, 2} is wanted first,
// but a photo of its bar under another main display is accepted too. For a display that is not the
// holder, the main display has to match, as the test above shows.
TEST_F(StandInTest, TheHoldersOwnBarIsAnnouncedAsTheNewMainDisplay) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  ASSERT_TRUE(driver.makeMainDisplay(side));
  cover.displayChanges().standInOnScreensWithoutCopy();
  EXPECT_THAT(log(), HasSubstr("MIRROR no stand-in on the new main display 2 - no photo of that bar's colours "
                               "(photos 1/1)"));
  // Any photo of the holder's bar will do.
  cover.lastBarPhotosForTesting()[{side, 1}] = cover.lastBarPhotos().at({1, 1});
  cover.displayChanges().standInOnScreensWithoutCopy();
  EXPECT_THAT(log(), HasSubstr("MIRROR stand-in on the new main display 2 (the cover's picture) at ("));
}

TEST_F(StandInTest, BothBrightnessesAreKeptOnlyWhenTheyComeOutTheSameSize) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  struct Case {
    // Pixels added to the dim picture's width: 0 leaves the pair equal, -40 makes dim 40 px
    // narrower than bright.
    int dimWidthChange;
    bool kept;
  };
  for (const Case c : {Case{0, true}, Case{-40, false}}) {
    auto dim = std::make_shared<platform::Image>(*cover.packedPictures().bright());
    if (c.dimWidthChange) dim = dim->cropped(0, 0, dim->width() + c.dimWidthChange, dim->height());
    cover.packedPictures().picturesForTesting().dim = dim;
    // Overwrites what an earlier round kept, so the second case is not judged by the first one's
    // pair.
    cover.copyWindows().keepVariants(side, {});
    // Called directly because the copy from the first round may still be up, and
    // standInOnScreensWithoutCopy would pass over it.
    cover.displayChanges().standIn(side, cover.lastBarPhotos().at({1, 1}), "display");
    EXPECT_EQ(cover.copyWindows().variants().contains(side), c.kept) << c.dimWidthChange;
    if (c.kept) {
      EXPECT_TRUE(cover.copyWindows().variants().at(side).bright);
      EXPECT_TRUE(cover.copyWindows().variants().at(side).dim);
    }
  }
}

TEST_F(StandInTest, ADisplayThatComesBackGetsAFreshlyPaintedCopy) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  cover.pinToBar();
  ASSERT_TRUE(cover.copyWindows().windows().contains(side));
  const auto* first = cover.copyWindows().windows().at(side).panel.get();
  cover.copyWindows().keepGlyphSpans(side, {{"icon", 2500, 2520}});

  driver.removeDisplay(side);
  cover.pinToBar();
  EXPECT_FALSE(cover.copyWindows().windows().contains(side));
  EXPECT_TRUE(cover.copyWindows().glyphSpans().contains(side));

  // The returning display has to get its old ID back, or the leftover spans would belong to
  // another key and the test would prove nothing.
  ASSERT_EQ(driver.addDisplay(Rect::make(1440, 0, 1280, 800)), side);
  cover.pinToBar();
  ASSERT_TRUE(cover.copyWindows().windows().contains(side));
  EXPECT_TRUE(cover.copyWindows().windows().at(side).panel->isVisible());
  EXPECT_NE(cover.copyWindows().windows().at(side).view->layer().contents, nullptr);
  EXPECT_FALSE(cover.copyWindows().glyphSpans().contains(side)) << "the stand-in carries no spans";
  (void)first;
}

TEST_F(StandInTest, TheCoverLeavesABridgeCopyOnTheDisplayItLeaves) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  // The second argument is the display the cover is going to, while the bridge is made on the one
  // it is leaving. The call has to come before the cover moves, since the bridge takes over the
  // panel's present frame.
  cover.bridgeCopyBeforeCoverLeaves(*cover.panel(), screenOf(1));
  EXPECT_FALSE(cover.copyWindows().windows().contains(1)) << "staying on the same display needs no bridge";

  cover.bridgeCopyBeforeCoverLeaves(*cover.panel(), screenOf(side));
  EXPECT_THAT(log(), HasSubstr("MIRROR bridge copy on display 1 - the cover's picture there until that bar's own copy "
                               "lands"));
  ASSERT_TRUE(cover.copyWindows().windows().contains(1));
  const auto& bridge = cover.copyWindows().windows().at(1);
  EXPECT_EQ(bridge.panel->frame(), cover.panel()->frame());
  // Bridge and cover show the very same image object, so nothing is repainted and the bar looks
  // unchanged at the handover.
  EXPECT_EQ(bridge.view->layer().contents, cover.view()->layer().contents);
  EXPECT_TRUE(bridge.panel->ignoresMouseEvents());
  // The display's frame is stored beside the copy's so that a later pin can tell how far the
  // display has moved since.
  EXPECT_EQ(cover.copyWindows().placed().at(1).screen, screenOf(1).frame);

  const std::string before = log();
  cover.bridgeCopyBeforeCoverLeaves(*cover.panel(), screenOf(side));
  EXPECT_EQ(occurrences(log(), "bridge copy"), occurrences(before, "bridge copy")) << "the display has a visible copy now";
}

}  // namespace
