// The pin after display changes: the cover, its copies and the shield back on their bars, copies
// of gone displays taken down, and the hiding handed to the copies when the cover's bar is lost.

#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/Clock.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using platform::Rect;
using DisplayID = DodiRerCoverController::DisplayID;

// Each test puts up a cover, adds copies by hand, changes the displays and then calls pinToBar
// itself. What the pin does follows from comparing the frames recorded earlier with the displays
// as they are at that call.
class CoverPinTest : public covertest::CoverWorldTest {
 protected:
  // A plain cover up on display 1's bar.
  void coverUp() { ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown()); }

  // A display that is not connected gives an empty rectangle. copyOn therefore needs its display
  // to be added first, or the records would hold no usable screen frame.
  static Rect frameOf(DisplayID id) {
    for (const auto& screen : platform::Screens::all())
      if (screen.number == id) return screen.frame;
    return {};
  }

  // A copy placed (and planned) at `frame` on display `id`, shown or not.
  void copyOn(DisplayID id, const Rect& frame, bool visible = true) {
    auto made = cover.copyWindows().makeWindow();
    made.panel->setFrame(frame, false);
    if (visible) made.panel->orderFrontRegardless();
    // Ownership of the window passes to the controller's copies here, so the frame and visibility
    // are set before this line.
    cover.copyWindows().adoptWindowForTesting(id, std::move(made));
    // Both records keep the display's frame as it is now. The pin later takes the difference to
    // the new frame as the distance to move, so a copy has to be placed before its display is
    // moved.
    cover.copyWindows().notePlaced(id, {frame, frameOf(id)});
    cover.copyWindows().notePlanned(id, {frame, frameOf(id)});
  }

  // Counts over the whole log of the test, so a later check sees the earlier lines too.
  int lines(const std::string& fragment) const { return occurrences(log(), fragment); }

  DodiRerCoverController cover;
};

TEST_F(CoverPinTest, AMovedDisplayCarriesItsCopyAlongAndASecondPinMovesNothing) {
  coverUp();
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  copyOn(side, Rect::make(2400, 776, 200, 24));
  driver.moveDisplay(side, {1440, 100});
  cover.pinToBar();

  // The copy was at the top of an 800 pt display, 800 - 24 = 776. The display went up by 100, so
  // the copy goes to 876 and its x stays 2400.
  const Rect moved = Rect::make(2400, 876, 200, 24);
  EXPECT_EQ(cover.copyWindows().windows().at(side).panel->frame(), moved);
  EXPECT_EQ(cover.copyWindows().placed().at(side).frame, moved);
  EXPECT_EQ(cover.copyWindows().placed().at(side).screen, frameOf(side));
  EXPECT_EQ(cover.copyWindows().planned().at(side).frame, moved);
  EXPECT_THAT(log(), HasSubstr("PIN copy on display 2 moved to (2400.0, 776.0, 200.0, 24.0) - put back on its bar "
                               "at (2400.0, 876.0, 200.0, 24.0)"));
  const std::string before = log();
  // The first pin stored the display's new frame with the copy, so this one finds a difference of
  // zero.
  cover.pinToBar();
  EXPECT_EQ(cover.copyWindows().windows().at(side).panel->frame(), moved);
  EXPECT_EQ(occurrences(log(), "moved"), occurrences(before, "moved")) << "measured against the last pin";
}

TEST_F(CoverPinTest, WithNoDisplayAtTheOriginTheCoverIsShiftedAndNothingIsTakenOver) {
  coverUp();
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  copyOn(side, Rect::make(2400, 776, 200, 24));
  // Copied before the pin, which overwrites the placed frame with the shifted one.
  const Rect placed = *cover.placedFrame();
  // Display 1 leaves the origin and display 2 stays at x 1440, so no display is at (0, 0) and
  // there is no new main one. The pin must treat this as a plain shift by 50 pt, not as the loss
  // of the cover's bar.
  driver.moveDisplay(1, {0, 50});
  cover.pinToBar();

  EXPECT_EQ(*cover.placedFrame(), placed.offsetBy(0, 50));
  EXPECT_EQ(cover.panel()->frame(), placed.offsetBy(0, 50));
  EXPECT_THAT(log(), HasSubstr("PIN cover moved by macOS to"));
  EXPECT_FALSE(cover.displayChanges().mainScreenGone());
  EXPECT_EQ(lines("PIN cover's screen"), 0);
  EXPECT_EQ(lines("repainted"), 0);
  EXPECT_FALSE(cover.barBrightness().predictedActiveBar()) << "no stand-in on a new main";
}

TEST_F(CoverPinTest, AnUnpluggedDisplaysShownCopyIsTakenDownAndAHiddenOneIsLeftAlone) {
  coverUp();
  const auto shown = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  const auto hidden = driver.addDisplay(Rect::make(2720, 0, 1280, 800));
  copyOn(shown, Rect::make(2400, 776, 200, 24));
  copyOn(hidden, Rect::make(3700, 776, 200, 24), false);
  cover.copyWindows().keepGlyphSpans(shown, {{"icon", 2400, 2420}});
  driver.removeDisplay(hidden);
  driver.removeDisplay(shown);
  cover.pinToBar();

  EXPECT_EQ(lines("PIN copy for display 2 - its screen is gone, taken down"), 1);
  // A copy that is not visible is passed over even though its display is gone: no line is written
  // and its window and placed record stay.
  EXPECT_EQ(lines("PIN copy for display 3"), 0);
  EXPECT_FALSE(cover.copyWindows().windows().contains(shown));
  EXPECT_FALSE(cover.copyWindows().placed().contains(shown));
  EXPECT_FALSE(cover.copyWindows().planned().contains(shown));
  EXPECT_TRUE(cover.copyWindows().glyphSpans().contains(shown)) << "the pin removes only its three records";
  EXPECT_TRUE(cover.copyWindows().windows().contains(hidden));
  EXPECT_TRUE(cover.copyWindows().placed().contains(hidden));
}

TEST_F(CoverPinTest, TheCoversDisplayUnpluggedHandsTheHidingToTheCopyOnTheNewMainOnce) {
  coverUp();
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  copyOn(side, Rect::make(2400, 776, 200, 24));
  // Unlike removeDisplay in the test above, this leaves the remaining display as the new main one
  // at the origin, which the next check makes sure of before the pin.
  ASSERT_TRUE(driver.unplugDisplay(1));
  ASSERT_EQ(BarLookup::barHolderID(), side);
  cover.pinToBar();

  // The line break straight after "re-plan" is part of the check: it rules out the ending that
  // says the cover stays up on its own bar.
  EXPECT_THAT(log(), HasSubstr("PIN cover's screen 1 no longer holds the bar - the copy on display [2] stays until "
                               "the re-plan\n"));
  EXPECT_THAT(log(), Not(HasSubstr("is gone")));
  EXPECT_TRUE(cover.displayChanges().mainScreenGone());
  EXPECT_EQ(cover.panel()->alphaValue(), 0) << "its picture cannot fit a bar that is gone";
  EXPECT_TRUE(cover.panel()->ignoresMouseEvents());
  EXPECT_TRUE(cover.copyWindows().windows().at(side).panel->ignoresMouseEvents());
  // Display 2 went from x 1440 to 0 when it became the main one, so the copy goes from 2400 to
  // 960.
  EXPECT_EQ(cover.copyWindows().windows().at(side).panel->frame(), Rect::make(960, 776, 200, 24)) << "moved with its display";
  EXPECT_THAT(log(), HasSubstr("MIRROR copy on display 2 kept as it was - no photo of that bar as the main one"));

  // No permission to photograph: the survivor photo is tried three times in all, 0.5 s apart.
  driver.advance(0.9);
  // The attempts lie 0.5 s apart, so the third comes about 1 s after the first. Nothing is
  // reported at 0.9 s, and the single failure line is there at 1.1 s.
  EXPECT_EQ(lines("FAILED"), 0);
  driver.advance(0.2);
  EXPECT_EQ(lines("MIRROR photo of display 2's bar for its copy FAILED - copy kept as it was"), 1);

  const std::string before = log();
  // The loss is still on record, so this pin does not announce or hand over anything a second
  // time.
  cover.pinToBar();
  driver.advance(2);
  EXPECT_EQ(occurrences(log(), "PIN cover"), occurrences(before, "PIN cover")) << "the take-over happens once";
}

TEST_F(CoverPinTest, AnotherDisplayTakingTheOriginLeavesTheCoverUpAndNotesItsDemotion) {
  coverUp();
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  copyOn(side, Rect::make(2400, 776, 200, 24));
  cover.packed().stateForTesting() = packedState();
  // Set so that the later check can show that the repaint clears it; it would prove nothing on an
  // empty value.
  cover.packed().shotForTesting().mainID = 1;
  const Rect placed = *cover.placedFrame();
  ASSERT_TRUE(driver.makeMainDisplay(side));
  // Taken before the pin for comparison with the demotion date; simulated time does not advance
  // during the call.
  const platform::Date now = platform::Clock::now();
  cover.pinToBar();

  EXPECT_THAT(log(), HasSubstr("PIN cover's screen 1 no longer holds the bar - the copy on display [2] stays until "
                               "the re-plan; the cover stays up on its own bar"));
  // Display 1 is still connected and has kept its size, so the picture still fits its bar and
  // stays visible. The unplugged display above and the resized one below both end with alpha 0.
  EXPECT_EQ(cover.panel()->alphaValue(), 1);
  EXPECT_EQ(cover.colourMemory().demotedAt(), (std::map<DisplayID, platform::Date>{{1, now}}))
      << "display 1 noted as demoted";
  EXPECT_EQ(cover.barBrightness().reshootGeneration(), 1) << "one fresh re-shoot of the cover's colours";
  EXPECT_FALSE(cover.packed().shot().mainID) << "the repaint clears it";
  EXPECT_THAT(log(), HasSubstr("COVER on display 1 keeps its picture until the re-shoot - no photo of that bar under "
                               "display 2"));
  EXPECT_EQ(*cover.placedFrame(), placed.offsetBy(-1440, 0)) << "display 1 now lies left of the origin";
  EXPECT_EQ(cover.panel()->frame(), *cover.placedFrame());

  // The re-shoot of display 1's colours under display 2 looks again every 1.5 s for 6 s.
  const std::string looks = "COVER looks at display 1's own colours again (macOS can grey that bar after the change)";
  driver.advance(1.4);
  EXPECT_EQ(lines(looks), 0);
  // Now 6.4 s after the pin: the looks at 1.5, 3 and 4.5 s have happened, and the 6 s deadline has
  // passed without a fourth.
  driver.advance(5);
  EXPECT_EQ(lines(looks), 3) << "at 1.5, 3 and 4.5 s, none at the deadline";
  // Takes the total to 9.4 s, beyond the 8 s after which the demotion is dropped.
  driver.advance(3);
  EXPECT_EQ(lines(looks), 3);
  EXPECT_TRUE(cover.colourMemory().demotedAt().empty()) << "the demotion is settled after 8 s";
}

TEST_F(CoverPinTest, ACoverDisplayThatChangedSizeAndLostTheBarTurnsTransparentBehindACopy) {
  coverUp();
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  copyOn(side, Rect::make(2400, 776, 200, 24));
  // This is what sets the case apart from the one above: the cover's picture was made for the old
  // size. With the bar lost as well, the cover cannot stay up and a copy is tried for display 1
  // instead.
  driver.resizeDisplay(1, {1512, 982});
  ASSERT_TRUE(driver.makeMainDisplay(side));
  cover.pinToBar();
  EXPECT_THAT(log(), HasSubstr("PIN cover's screen 1 no longer holds the bar - the copy on display [2] stays until "
                               "the re-plan\n"));
  EXPECT_EQ(cover.panel()->alphaValue(), 0);
  // The list of photos is empty because the plain cover of this fixture has left none.
  EXPECT_THAT(log(), HasSubstr("MIRROR no stand-in on resized display 1 - no photo of that bar's colours under "
                               "display 2 (photos )"));
  EXPECT_FALSE(cover.barBrightness().predictedActiveBar())
      << "no stand-in on the new main when the picture does not fit";
}

TEST_F(CoverPinTest, TheCoverHoldingTheBarWithoutCopiesTakesNothingOver) {
  // No cover has been shown yet, so the pin has neither a panel nor a placed frame and only writes
  // down why it did nothing.
  cover.pinToBar();
  EXPECT_THAT(log(), HasSubstr("PIN cover not pinned - panel none  placed none  screen gone false"));

  coverUp();
  driver.addDisplay(Rect::make(1440, 0, 1280, 800));
  cover.pinToBar();
  EXPECT_EQ(lines("PIN cover's screen"), 0);
  EXPECT_FALSE(cover.displayChanges().mainScreenGone());

  // A hidden panel is not pinned either, although it still has its placed frame and an alpha of 1.
  cover.panel()->orderOut();
  cover.pinToBar();
  EXPECT_THAT(log(), HasSubstr("PIN cover not pinned - panel visible false alpha 1.0  placed ("));
}

TEST_F(CoverPinTest, TheCoverShownOnItsBarEndsTheLossOnlyWhileItsPictureStillFits) {
  struct Case {
    bool resized;
    const char* line;
    // The expected loss flag after the call. It also settles the other two results: while the loss
    // lasts, alpha stays 0 and the line about the cover being back is not written.
    bool stillGone;
  };
  const Case cases[] = {
      {false, "PIN cover's screen 1 holds the bar again - shown again", false},
      {true, "PIN cover's screen 1 changed size since the plan - left as it is for the re-plan", true},
  };
  for (const auto& c : cases) {
    // The second case resizes display 1, so each round starts from a new world and a controller of
    // its own instead of the fixture's.
    resetWorld();
    DodiRerCoverController fresh;
    ASSERT_TRUE(fresh.show(plainRequest(820, 1150)).asShown());
    // The loss is set by hand, flag and transparent panel together, as a real one leaves them.
    fresh.displayChanges().setMainScreenGoneForTesting(true);
    fresh.panel()->setAlphaValue(0);
    if (c.resized) driver.resizeDisplay(1, {1512, 982});
    const std::string ended = "MIRROR cover back on a bar after its screen went - watching the copies' colour";
    // Counted before the call and subtracted afterwards, so lines already in the log do not
    // matter.
    const int endedBefore = occurrences(log(), ended);
    fresh.displayChanges().coverShownOnItsBar(1);
    EXPECT_THAT(log(), HasSubstr(c.line));
    EXPECT_EQ(fresh.displayChanges().mainScreenGone(), c.stillGone) << c.line;
    EXPECT_EQ(fresh.panel()->alphaValue(), c.stillGone ? 0 : 1) << c.line;
    EXPECT_EQ(occurrences(log(), ended) - endedBefore, c.stillGone ? 0 : 1) << c.line;
  }
}

TEST_F(CoverPinTest, PlacingTheCoverRecordsItsDisplayAndEndsALoss) {
  coverUp();
  cover.displayChanges().setMainScreenGoneForTesting(true);
  // Set before the cover is placed, because placing it has to respect the pause and let clicks
  // through.
  cover.solidBarPause().setSuspendedForTesting(true);
  const auto screen = platform::Screens::all().front();
  // 867 + 33 = 900, so the frame sits against the top of display 1.
  cover.placeCover(Rect::make(800, 867, 300, 33), screen);
  EXPECT_EQ(*cover.placedFrame(), Rect::make(800, 867, 300, 33));
  ASSERT_TRUE(cover.placedScreen());
  EXPECT_EQ(cover.placedScreen()->id, 1u);
  EXPECT_EQ(*cover.displayChanges().placedScreenSize(), screen.frame.size);
  EXPECT_FALSE(cover.displayChanges().mainScreenGone());
  EXPECT_TRUE(cover.panel()->ignoresMouseEvents()) << "a cover paused for a solid bar lets clicks through";
  // The size stored when the cover was placed is the one display 1 still has, so the picture fits.
  // There is no display 9, and that counts as not fitting.
  EXPECT_TRUE(cover.displayChanges().pictureFitsItsBar(1));
  EXPECT_FALSE(cover.displayChanges().pictureFitsItsBar(9));

  platform::Screen unnumbered = screen;
  unnumbered.number.reset();
  // Placing the cover on a screen without a number also clears the record of display 1, so no
  // outdated display is left as the cover's own.
  cover.placeCover(Rect::make(800, 867, 300, 33), unnumbered);
  EXPECT_FALSE(cover.placedScreen());
}

}  // namespace
