/*
 * Checks the user-facing wording, titles, buttons and actions of the hide notices, along with the
 * comparison and text helpers beneath them. Each test walks a table that pairs a constructed value
 * with its exact expected string, so a change of one space or full stop fails. The first test
 * renders whole notices under two macOS versions, while the later ones check the gap clauses, the
 * width rounding and the first-letter lowering that such sentences are built from. Fixed sentence
 * parts live in shared constants, and the tables spell out only what varies.
 */
#include "menu-bar/manager/HideNotice.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Plan = DodiRerTightCoverPlan::Gap;

// Where Screen Recording is switched on; the page keeps its name on 27.
const std::string S =
    "In System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security \u25B8 Screen\u00A0&\u00A0System\u00A0Audio\u00A0"
    "Recording, turn on the switch next to Quorvel.";
const std::string kOpen = "Open Screen Recording Settings\u2026";
const std::string kTightHead = "Quorvel hid the icons but could not pack them together, because ";
// Opens with the full stop because the gap clauses placed before it carry none.
const std::string kTightTail = ".  Tight spacing stays off until this changes.";
// Joins S at start-up, so S has to stay defined above this line: constants in one source file are
// initialised from top to bottom.
const std::string kGrantBody = "Tight Icon Spacing needs Screen Recording, and Quorvel does not have it.  " + S +
                               "  The icons are hidden either way; turning it on packs them together.";
// Ends in a colon, so the refusal that follows is expected with a small first letter: "The menu
// bar is not on screen right now." becomes "the menu bar is not on screen right now."
const std::string kKeptHead =
    "Tight Icon Spacing is off, but Quorvel could not swap the packed cover for the plain one: ";
// Starts with two spaces and no full stop, unlike kTightTail, because a refusal is a whole
// sentence that brings its own.
const std::string kKeptTail = "  The icons stay hidden and stay packed.  Reveal the bar and hide it again to switch.";
const std::string kOverflow = "macOS is showing its own icon-overflow control next to Quorvel's.  ";

// Rows fill this by position, and body, title and button are all strings, so swapping two of them
// still compiles and shows up only as a failed comparison.
struct NoticeCase {
  HideNotice notice;
  std::string body;
  std::string title;
  std::string button;
  HideNoticeAction action;
};

// Adds nothing to its base; it gives the suite its name and lets the test reach the driver that
// sets the system version.
class HideNoticeTest : public testsupport::WorldTest {};

TEST_F(HideNoticeTest, EveryNoticeReadsAsWrittenOnBothSystemGenerations) {
  const auto none = HideNoticeAction::none;
  const auto open = HideNoticeAction::openScreenRecordingSettings;
  const std::vector<NoticeCase> cases{
      {HideNotice::coverRefused(CoverRefusal::barNotOnScreen()), "The menu bar is not on screen right now.",
       "Icons Stayed Visible", "OK", none},
      // Both ways of learning the grant is missing read alike.
      {HideNotice::tightRefused(TightCoverGap::notGranted()), kGrantBody, "Screen Recording Needed", kOpen, open},
      {HideNotice::tightRefused(TightCoverGap::capture(CaptureGap::notGranted())), kGrantBody,
       "Screen Recording Needed", kOpen, open},
      {HideNotice::tightRefused(TightCoverGap::capture(CaptureGap::displayNotListed())),
       kTightHead + "this display was not listed" + kTightTail, "Icons Are Hidden, Not Packed", "OK", none},
      {HideNotice::tightRefused(TightCoverGap::solidBar()),
       kTightHead + "a full-screen app's menu bar was showing" + kTightTail, "Icons Are Hidden, Not Packed", "OK",
       none},
      {HideNotice::tightOffKeptPacked(CoverRefusal::barNotOnScreen()),
       kKeptHead + "the menu bar is not on screen right now." + kKeptTail, "Icons Are Still Packed", "OK", none},
      // A refusal that opens with the program's name keeps its capital.
      {HideNotice::tightOffKeptPacked(CoverRefusal::ownFramesUnreadable()),
       kKeptHead + "Quorvel could not read where its own icons are, so it left the bar alone." + kKeptTail,
       "Icons Are Still Packed", "OK", none},
      {HideNotice::launchRestoreGaveUp(4),
       "Quorvel tried 4 times to hide the icons again after launching and could not.  Use the Hide row in the "
       "\u2039 dropdown to hide them now.",
       "Icons Stayed Visible", "OK", none},
      {HideNotice::overflowShieldGaveUp(12), kOverflow + "Quorvel tried 12 times to cover it and could not.",
       "Duplicate Control Showing", "OK", none},
      // Ends with S and nothing after it.
      {HideNotice::overflowShieldNeedsGrant(),
       kOverflow +
           "Quorvel could not cover it from the desktop picture alone, and covering it from a photograph of the menu "
           "bar needs Screen Recording.  " +
           S,
       "Duplicate Control Showing", kOpen, open},
      {HideNotice::photoHideNeedsGrant(),
       "On a display without a notch, Quorvel hides icons by photographing the menu bar, so it needs Screen "
       "Recording.  " +
           S + "  Then hide the icons again.",
       "Screen Recording Needed", kOpen, open},
  };
  // One table serves both versions, so wording that differed between 26 and 27 would fail here.
  // The version is set before any text is asked for, so each text is produced under the version
  // being tested.
  for (const int major : {26, 27}) {
    driver.setOSVersion(major);
    for (const auto& c : cases) {
      // The checks run inside two loops, so a bare failure would not say which row broke. The
      // trace starts like "26 coverRefused: The menu bar is not on screen right now."
      SCOPED_TRACE(std::to_string(major) + " " + std::string(c.notice.kindName()) + ": " + c.body);
      EXPECT_EQ(hideNoticeText(c.notice), c.body);
      EXPECT_EQ(hideNoticeTitle(c.notice), c.title);
      EXPECT_EQ(hideNoticeConfirmButton(c.notice), c.button);
      EXPECT_EQ(hideNoticeAction(c.notice), c.action);
    }
  }
  // Sits outside the loops because this label is one constant that does not depend on the notice.
  EXPECT_EQ(kHideNoticeLaterButton, "Later");
}

TEST(HideNoticeKind, NamesAreTheCaseNamesAndValuesCompareByWhatTheyCarry) {
  const std::vector<std::pair<HideNotice, std::string>> cases{
      {HideNotice::coverRefused(CoverRefusal::notNotched()), "coverRefused"},
      {HideNotice::tightRefused(TightCoverGap::lostInk({"Wi-Fi"})), "tightRefused"},
      {HideNotice::tightOffKeptPacked(CoverRefusal::notNotched()), "tightOffKeptPacked"},
      {HideNotice::launchRestoreGaveUp(3), "launchRestoreGaveUp"},
      {HideNotice::overflowShieldGaveUp(3), "overflowShieldGaveUp"},
      {HideNotice::overflowShieldNeedsGrant(), "overflowShieldNeedsGrant"},
      {HideNotice::photoHideNeedsGrant(), "photoHideNeedsGrant"},
  };
  for (const auto& [notice, name] : cases) EXPECT_EQ(notice.kindName(), name);

  // Equality needs both the same case and the same carried value. The checks below vary one at a
  // time: 3 against 4 within one case, then the same 3, refusal or name list under two different
  // cases.
  EXPECT_EQ(HideNotice::launchRestoreGaveUp(3), HideNotice::launchRestoreGaveUp(3));
  EXPECT_NE(HideNotice::launchRestoreGaveUp(3), HideNotice::launchRestoreGaveUp(4));
  EXPECT_NE(HideNotice::launchRestoreGaveUp(3), HideNotice::overflowShieldGaveUp(3));
  EXPECT_NE(HideNotice::coverRefused(CoverRefusal::notNotched()),
            HideNotice::tightOffKeptPacked(CoverRefusal::notNotched()));
  EXPECT_NE(TightCoverGap::lostInk({"A"}), TightCoverGap::barDimmed({"A"}));
  // These two produce the same notice text, yet they are different values. Code looking for a
  // missing grant by comparison has to test for both.
  EXPECT_NE(TightCoverGap::notGranted(), TightCoverGap::capture(CaptureGap::notGranted()));
}

// Covers the full sentence for a gap, including both missing-grant forms, which get an ordinary
// clause here although the notice built from them shows kGrantBody instead. Name lists are joined
// with a comma and a space, and an empty list still prints its brackets, as "()".
TEST(TightCoverGapText, EachGapNamesItsReasonBetweenBecauseAndTheFullStop) {
  const std::vector<std::pair<TightCoverGap, std::string>> cases{
      {TightCoverGap::capture(CaptureGap::contentUnavailable("timed out")),
       "macOS did not list what can be captured (timed out)"},
      {TightCoverGap::capture(CaptureGap::failed("asSeen")), "the asSeen capture returned nothing"},
      {TightCoverGap::capture(CaptureGap::notGranted()), "Screen Recording is not granted"},
      {TightCoverGap::capture(CaptureGap::barWindowNotListed()), "the menu bar's own window was not listed"},
      {TightCoverGap::overlappingBoxes({"Wi-Fi", "Clock"}), "two icons claim the same pixels (Wi-Fi, Clock)"},
      {TightCoverGap::overlappingBoxes({"Wi-Fi"}), "two icons claim the same pixels (Wi-Fi)"},
      {TightCoverGap::overlappingBoxes({}), "two icons claim the same pixels ()"},
      // Counted in pixel columns, and said so.
      {TightCoverGap::unclaimedInk(7),
       "7 pixel columns of the bar are drawn by something Quorvel cannot identify, and packing would make them "
       "vanish"},
      {TightCoverGap::plan(Plan::noOwnIcons()), "Quorvel could not find one of its own icons to pack up to"},
      {TightCoverGap::plan(Plan::nothingToDo()), "there was nothing left of Quorvel's icons to hide or tighten"},
      {TightCoverGap::compose("no context"), "the packed bar could not be drawn (no context)"},
      {TightCoverGap::drewFewer(3, 5), "only 3 of 5 icons fitted the photograph Quorvel took"},
      // The names these carry are for the log, not the user.
      {TightCoverGap::lostInk({"Wi-Fi"}), "the photograph Quorvel took was missing icons that are still on the bar"},
      {TightCoverGap::barDimmed({"Clock"}), "macOS was dimming the menu bar while Quorvel photographed it"},
      {TightCoverGap::notGranted(), "Quorvel does not have Screen Recording"},
      {TightCoverGap::barNotOnScreen(), "the menu bar was not on screen"},
      {TightCoverGap::displayNotListed(), "macOS did not list this display"},
      {TightCoverGap::solidBar(), "a full-screen app's menu bar was showing"},
  };
  // Compares the whole sentence, so a clause that gained its own full stop would fail with two in
  // a row.
  for (const auto& [gap, clause] : cases) EXPECT_EQ(tightCoverGapText(gap), kTightHead + clause + kTightTail);
}

// Pins the conversion of a width to whole points. 12.5 gives 13, where rounding halves to even
// would give 12, and -0.4 must print "0" rather than "-0". NaN needs care because it compares
// false with every number, and 1e300 has to be limited before it becomes an integer, since
// converting an out-of-range double is undefined in C++.
TEST(TightCoverGapText, NarrowStretchRoundsHalvesAwayAndNeverGoesNegative) {
  // No kTightHead or kTightTail here: tightPlanGapText returns the bare clause.
  const std::string head = "the stretch left of Quorvel's icons is only ";
  const std::vector<std::pair<double, std::string>> cases{
      {12.5, "13"},
      {12.49, "12"},
      {0, "0"},
      {-0.4, "0"},
      {-12.5, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},  // a width that was never measured
      {1e300, "1000000000"},                            // clamped, not overflowed
  };
  for (const auto& [width, shown] : cases) {
    EXPECT_EQ(tightPlanGapText(Plan::tooNarrow(width)), head + shown + " pt wide") << width;
  }
}

TEST(LowercasedFirst, OnlyAnUpperCaseFirstLetterOutsideTheProgramsNameChanges) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"The menu bar", "the menu bar"},
      {"the menu bar", "the menu bar"},
      {"2 icons", "2 icons"},
      {"Quorvel could not", "Quorvel could not"},
      {"Quorvel's icons", "Quorvel's icons"},
      {"\u00c9cran and Wi-Fi", "\u00e9cran and Wi-Fi"},  // item names come from any application
      {"I", "i"},
      // The full mapping: a dotted capital I becomes i with a combining dot above.
      {"\u0130stanbul", "i\u0307stanbul"},
      {"E\u0301cran", "e\u0301cran"},  // a decomposed letter stays one character with its mark
      {"\xff broken", "\xff broken"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(lowercasedFirst(text), expected) << text;
}

}  // namespace
