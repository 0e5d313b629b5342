#include "launch/notices/HideNoticeLogic.h"

#include "menu-bar/manager/HideNotice.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using platform::Rect;

namespace {

TEST(HideNoticeLogic, HoldRanksFollowHowMuchEachNoticeMatters) {
  struct Case {
    HideNotice notice;
    int rank;
    bool screenRecording;
  };
  const Case cases[] = {
      {HideNotice::coverRefused(CoverRefusal::notNotched()), 3, false},
      {HideNotice::tightRefused(TightCoverGap::notGranted()), 1, true},
      {HideNotice::tightRefused(TightCoverGap::capture(CaptureGap::notGranted())), 1, true},
      {HideNotice::tightRefused(TightCoverGap::barNotOnScreen()), 1, false},
      {HideNotice::tightOffKeptPacked(CoverRefusal::notNotched()), 2, false},
      {HideNotice::launchRestoreGaveUp(6), 3, false},
      {HideNotice::overflowShieldGaveUp(3), 3, false},
      {HideNotice::overflowShieldNeedsGrant(), 2, true},
      {HideNotice::photoHideNeedsGrant(), 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.notice.kindName()));
    EXPECT_EQ(HideNoticeLogic::holdRank(c.notice), c.rank);
    EXPECT_EQ(HideNoticeLogic::opensScreenRecording(c.notice), c.screenRecording);
  }
}

TEST(HideNoticeLogic, AListPhraseHasNoCommaBeforeTheFinalAnd) {
  using List = std::vector<std::string>;
  EXPECT_EQ(HideNoticeLogic::listPhrase(List{}), "");
  EXPECT_EQ(HideNoticeLogic::listPhrase(List{"Folders"}), "Folders");
  EXPECT_EQ(HideNoticeLogic::listPhrase(List{"Folders", "Apps"}), "Folders and Apps");
  EXPECT_EQ(HideNoticeLogic::listPhrase(List{"Folders", "Apps", "Mail"}), "Folders, Apps and Mail");
  EXPECT_EQ(HideNoticeLogic::listPhrase(List{"Folders", "Apps", "Mail", "Notes"}), "Folders, Apps, Mail and Notes");
}

// The labels come as the delegate names its buttons for messages; "the " goes, the verb and
// the pronoun follow the count.
TEST(HideNoticeLogic, ThePlacementWarningNamesTheIconsLeftOfTheSeparator) {
  EXPECT_EQ(HideNoticeLogic::placementWarningText({"the \u2039 control", "the hub"}),
            "Hiding icons now would tuck away Quorvel's \u2039 control and hub, which are left of the \u2502. "
            "\u2318-drag them to the RIGHT of the \u2502 (keep every Quorvel icon on the right), then use "
            "\u201cHide Icons Left Of \u2502\u201d again.");
  EXPECT_EQ(HideNoticeLogic::placementWarningText({"the hub"}),
            "Hiding icons now would tuck away Quorvel's hub, which is left of the \u2502. \u2318-drag it to the "
            "RIGHT of the \u2502 (keep every Quorvel icon on the right), then use \u201cHide Icons Left Of "
            "\u2502\u201d again.");
  EXPECT_EQ(HideNoticeLogic::placementWarningText({"Folders", "Apps", "the hub"}),
            "Hiding icons now would tuck away Quorvel's Folders, Apps and hub, which are left of the \u2502. "
            "\u2318-drag them to the RIGHT of the \u2502 (keep every Quorvel icon on the right), then use "
            "\u201cHide Icons Left Of \u2502\u201d again.");
  EXPECT_EQ(HideNoticeLogic::placementWarningText({}),
            "Hiding icons now would cover Quorvel's own icons. \u2318-drag other apps' icons to the left of the "
            "\u2502 (keep Quorvel's icons on its right), then use \u201cHide Icons Left Of \u2502\u201d again.");
}

TEST(HideNoticeLogic, AButtonIsSettledWithinFortyPointsOfItsScreensTop) {
  const Rect screen = Rect::make(0, 0, 1512, 982);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    Rect button;
    bool settled;
  };
  const Case cases[] = {
      {"in the bar", Rect::make(900, 949, 30, 33), true},
      {"39 pt below the top", Rect::make(900, 949 - 39, 30, 33), true},
      {"40 pt below the top", Rect::make(900, 949 - 40, 30, 33), true},
      {"41 pt below the top", Rect::make(900, 949 - 41, 30, 33), false},
      {"empty", Rect::make(900, 949, 0, 33), false},
      {"no height", Rect::make(900, 949, 30, 0), false},
      {"not a number", Rect::make(nan, nan, 30, 33), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HideNoticeLogic::frameSettled(c.button, screen), c.settled) << c.why;
  }
  // The top is read against the screen the button is on, not the primary one.
  EXPECT_TRUE(HideNoticeLogic::frameSettled(Rect::make(1600, 1076, 30, 24), Rect::make(1512, 0, 1920, 1100)));
  EXPECT_FALSE(HideNoticeLogic::frameSettled(Rect::make(1600, 949, 30, 33), Rect::make(1512, 0, 1920, 1100)));
}

}  // namespace
