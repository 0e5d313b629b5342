// The full-bar check and the one-time offer to fold the launchers into the hub when the notch
// swallows our icons.

#include "tests/launch/AppDelegateFixture.h"

#include "app/FolderPromptPopover.h"
#include "launch/overflow/OverflowOfferLogic.h"
#include "launch/overflow/OverflowWatch.h"
#include "launch/panels/LaunchPanels.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "platform/Button.h"
#include "platform/Screen.h"
#include "platform/TextField.h"
#include "platform/Timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {
namespace {

using platform::Rect;

TEST(OverflowOfferLogicTest, FoldingMustFreeAtLeastOneIcon) {
  using L = OverflowOfferLogic::Launcher;
  const L apart{true, false};
  const L folded{true, true};
  const L off{false, false};
  struct Case {
    std::vector<L> launchers;
    bool hubExists;
    int expected;
    const char* why;
  };
  const std::vector<Case> cases = {
      {{apart, apart, apart, off}, false, 2, "three apart; the new hub takes one place back"},
      {{off, off, off, apart}, false, 0, "one apart without a hub: the hub would just replace it"},
      {{off, off, off, apart}, true, 1, "one apart with a hub already there"},
      {{folded, folded, off, off}, true, 0, "everything already folded"},
      {{off, folded, off, off}, false, -1, "nothing apart and no hub"},
      {{apart, apart, apart, apart}, true, 4, "all four apart"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverflowOfferLogic::iconsFoldingWouldFree(c.launchers, c.hubExists), c.expected) << c.why;
  }
}

TEST(OverflowOfferLogicTest, TheAnchorIsTheRightmostIconRightOfTheNotch) {
  const auto icon = [](double minX) { return Rect::make(minX, 0, 20, 24); };
  struct Case {
    std::vector<Rect> frames;
    double notchRightEdge;
    std::optional<std::size_t> expected;
    const char* why;
  };
  const std::vector<Case> cases = {
      {{icon(700), icon(900), icon(1000)}, 810, 2, "the greatest minX right of the notch"},
      {{icon(1000), icon(900), icon(-30)}, 810, 0, "order of the list does not matter"},
      {{icon(790), icon(500)}, 800, 0, "midX 800 is not right of an edge at 800"},
      {{icon(790), icon(500)}, 800.5, 0, "none right of the notch: the greatest minX of all"},
      {{icon(1000), icon(1000)}, 810, 0, "the first of equals"},
      {{}, 810, std::nullopt, "no icon, no anchor"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverflowOfferLogic::anchorIndex(c.frames, c.notchRightEdge), c.expected) << c.why;
  }
}

TEST(OverflowOfferLogicTest, AMiddleExactlyAtTheNotchEdgeCountsAsHidden) {
  EXPECT_EQ(dodiRerOverflow({810}, true, 810, 0).hiddenCount, 1);
  EXPECT_EQ(dodiRerOverflow({810.5}, true, 810, 0).hiddenCount, 0);
  EXPECT_EQ(dodiRerOverflow({-40, 100}, false, 810, 0).hiddenCount, 0) << "no notch, nothing hidden";
}

class OverflowCheckTest : public AppDelegateTest {
 protected:
  static constexpr const char* kDismissedKey = "settings.overflowNudgeDismissed";

  // macOS 15, Apps, Folders and Clipboard standing apart (Notes and Mail off), and a notch
  // grown just over Folders, our leftmost feature icon: the system pushes it off the bar.
  AppDelegate& launchWithFoldersBehindTheNotch() {
    driver.setOSVersion(15);
    set("settings.notesEnabled", false);
    set("settings.mailEnabled", false);
    AppDelegate& app = launch();
    driver.runUntilIdle();
    growNotchOverFolders();
    return app;
  }
  // Sets the notch's right edge 1 pt inside Folders' right end; our icons right of it stay.
  void growNotchOverFolders() {
    const auto folders = ownButton("Folders");
    ASSERT_TRUE(folders);
    for (const auto& own : delegate->ownedButtonFrames()) ASSERT_GE(own.frame.minX(), folders->frame.minX()) << own.label;
    const auto main = platform::Screens::main();
    ASSERT_TRUE(main);
    const double edge = folders->frame.maxX() - 1;
    ASSERT_GT(edge, main->frame.midX());
    driver.setNotch(1, 2 * (edge - main->frame.midX()), 33);
    driver.advance(0);
  }
  // The poll stopped, so that only the checks a test asks for run.
  void stopThePoll() {
    delegate->overflowWatch().stopPolling();
  }
  static double notchRightEdge() { return platform::Screens::main()->notchRightEdge.value_or(0); }
  std::optional<OwnButtonFrame> ownButton(const std::string& label) const {
    for (const auto& own : delegate->ownedButtonFrames()) {
      if (own.label == label) return own;
    }
    return std::nullopt;
  }
  FolderPromptPopover& prompt() { return delegate->panels().overflowPrompt(); }
  bool offerShown() { return prompt().popover.isShown(); }
  static bool dismissedKey() { return AppSettings::shared().flag(kDismissedKey, false); }
};

TEST_F(OverflowCheckTest, WithFoldersBehindTheNotchThePollOffersOnceUnderTheRightmostVisibleIcon) {
  AppDelegate& app = launchWithFoldersBehindTheNotch();
  const auto folders = ownButton("Folders");
  ASSERT_TRUE(folders);
  ASSERT_LE(folders->frame.midX(), notchRightEdge());
  int hidden = 0;
  std::optional<OwnButtonFrame> rightmostVisible;
  for (const auto& own : app.ownedButtonFrames()) {
    if (own.frame.midX() <= notchRightEdge()) ++hidden;
    if (own.frame.midX() > notchRightEdge() && (!rightmostVisible || own.frame.minX() > rightmostVisible->frame.minX())) {
      rightmostVisible = own;
    }
  }
  ASSERT_EQ(hidden, 1) << "only Folders is behind the notch";
  ASSERT_TRUE(rightmostVisible);
  EXPECT_FALSE(offerShown());

  driver.advance(3);  // the poll's first look

  ASSERT_TRUE(offerShown());
  EXPECT_TRUE(app.overflowWatch().didSuggest());
  EXPECT_TRUE(dismissedKey()) << "written as the offer shows, before any answer";
  EXPECT_EQ(app.overflowWatch().pollTimer(), nullptr) << "the poll ends with the offer";
  EXPECT_EQ(prompt().content.titleLabel->stringValue(), "Menu Bar Full");
  EXPECT_EQ(prompt().content.messageLabel->stringValue(),
            "1 menu-bar icon is hidden behind the notch. Collapse the launcher features under one hub icon to free up "
            "room?");
  EXPECT_EQ(prompt().content.confirmButton->title(), "Collapse Into Hub");
  EXPECT_EQ(prompt().content.cancelButton->title(), "Not Now");
  EXPECT_FALSE(prompt().content.editable);
  EXPECT_TRUE(prompt().content.field->isHidden());
  EXPECT_FALSE(prompt().confirmBringsAppForward);
  const auto arrow = prompt().popover.positioningRect();
  ASSERT_TRUE(arrow);
  EXPECT_NEAR(arrow->midX(), rightmostVisible->frame.midX(), 0.5) << "hung under " << rightmostVisible->label;

  // The offer is made once per run, even when the key is cleared behind its back.
  prompt().popover.close();
  set(kDismissedKey, false);
  app.overflowWatch().check();
  EXPECT_FALSE(offerShown());
}

TEST_F(OverflowCheckTest, CollapseIntoHubFoldsEveryLauncherAndReappliesTheFeatures) {
  AppDelegate& app = launchWithFoldersBehindTheNotch();
  int featureChanges = 0;
  const auto reapply = AppSettings::shared().onFeaturesChange;
  AppSettings::shared().onFeaturesChange = [&featureChanges, reapply] {
    ++featureChanges;
    if (reapply) reapply();
  };
  driver.advance(3);
  ASSERT_TRUE(offerShown());

  prompt().content.confirm();
  driver.runUntilIdle();

  for (const char* key : {"settings.appsInHub", "settings.foldersInHub", "settings.clipboardInHub", "settings.notesInHub"}) {
    EXPECT_TRUE(AppSettings::shared().flag(key, false)) << key;
  }
  EXPECT_EQ(featureChanges, 1);
  EXPECT_FALSE(offerShown());
  EXPECT_TRUE(dismissedKey());
  EXPECT_TRUE(app.overflowWatch().didSuggest());
}

TEST_F(OverflowCheckTest, NotNowIsFinalEvenAcrossARelaunch) {
  launchWithFoldersBehindTheNotch();
  driver.advance(3);
  ASSERT_TRUE(offerShown());
  prompt().content.cancel();
  driver.runUntilIdle();
  EXPECT_FALSE(offerShown());
  EXPECT_FALSE(AppSettings::shared().flag("settings.foldersInHub", false)) << "Not Now folds nothing";

  // A new run on the same crowded bar: no poll, and no check gets past the key.
  delegate.reset();
  resetProcessState();
  AppDelegate& again = launch();
  driver.runUntilIdle();
  EXPECT_EQ(again.overflowWatch().pollTimer(), nullptr);
  again.overflowWatch().check();
  again.overflowWatch().scheduleCheck();
  driver.advance(130);
  EXPECT_EQ(again.overflowWatch().checksForTesting(), 0);
  EXPECT_FALSE(again.overflowWatch().didSuggest());
  EXPECT_FALSE(offerShown());
}

TEST_F(OverflowCheckTest, TheOfferWaitsUntilFoldingWouldFreeRoom) {
  struct Case {
    bool appsEnabled, foldersEnabled, clipboardEnabled, notesEnabled;
    bool hub;
    bool offered;
    const char* why;
  };
  const std::vector<Case> cases = {
      {false, false, false, true, false, false, "Notes alone without a hub: the hub would take its place"},
      {false, false, false, true, true, true, "Notes alone beside an existing hub"},
      {true, true, true, false, false, true, "three launchers apart"},
      {false, false, false, false, true, false, "no launcher apart at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    AppSettings& settings = AppSettings::shared();
    settings.store().remove(kDismissedKey);
    set("settings.appsEnabled", c.appsEnabled);
    set("settings.foldersEnabled", c.foldersEnabled);
    set("settings.clipboardEnabled", c.clipboardEnabled);
    set("settings.notesEnabled", c.notesEnabled);
    delegate = std::make_shared<AppDelegate>();
    AppDelegate& app = *delegate;
    app.attachToApplication();
    if (c.hub) app.setDodiRerHubForTesting(std::make_unique<DodiRerHubController>());
    // A button of ours to hang the offer under: the chevron's, wherever it stands.
    platform::StatusButton* anchor = app.ensureDodiRerManager().controlItem->button();
    ASSERT_NE(anchor, nullptr);
    const std::vector<OwnButtonFrame> pairs = {{"the ‹ control", anchor, Rect::make(1300, 0, 22, 24)}};

    app.overflowWatch().suggestCollapseIfWarranted(DodiRerOverflowStatus{true, 1}, pairs, 810);

    EXPECT_EQ(app.overflowWatch().didSuggest(), c.offered);
    EXPECT_EQ(dismissedKey(), c.offered) << "the key is written only with an offer";
    if (prompt().popover.isShown()) prompt().popover.close();
    delegate.reset();
    resetProcessState();
  }
}

TEST_F(OverflowCheckTest, NothingHiddenOrNoNotchMeansNoOffer) {
  // Our icons fit right of an ordinary notch.
  driver.setOSVersion(15);
  driver.setNotch(1, 180, 33);
  AppDelegate& app = launch();
  driver.runUntilIdle();
  for (const auto& own : app.ownedButtonFrames()) ASSERT_GT(own.frame.midX(), notchRightEdge()) << own.label;
  driver.advance(3 * 40);
  EXPECT_EQ(app.overflowWatch().checksForTesting(), 41) << "the 40 polls and the launch placement's own check";
  EXPECT_FALSE(offerShown());
  EXPECT_FALSE(dismissedKey());

  // Without a notch icons pushed off the bar are not behind one.
  delegate.reset();
  resetProcessState();
  driver.setNotch(1, 0);
  driver.setMenusEnd(1380);
  AppDelegate& plain = launch();
  driver.runUntilIdle();
  const auto folders = ownButton("Folders");
  ASSERT_TRUE(folders);
  ASSERT_LT(folders->frame.midX(), 0) << "Folders is off the bar's left end";
  plain.overflowWatch().check();
  EXPECT_FALSE(offerShown());
  EXPECT_FALSE(plain.overflowWatch().didSuggest());
}

TEST_F(OverflowCheckTest, TheDebouncedCheckRunsOnce035SecondsAfterTheLastAsk) {
  AppDelegate& app = launchWithFoldersBehindTheNotch();
  stopThePoll();
  // The notch's own change may have asked for a check already: this test asks by itself.
  if (app.overflowWatch().checkTimer()) app.overflowWatch().checkTimer()->invalidate();
  app.overflowWatch().scheduleCheck();
  driver.advance(0.2);
  app.overflowWatch().scheduleCheck();  // replaces the pending one
  driver.advance(0.34);
  EXPECT_EQ(app.overflowWatch().checksForTesting(), 0);
  EXPECT_FALSE(offerShown());
  driver.advance(0.02);
  EXPECT_EQ(app.overflowWatch().checksForTesting(), 1);
  EXPECT_TRUE(offerShown());
  driver.advance(5);
  EXPECT_EQ(app.overflowWatch().checksForTesting(), 1);
}

TEST_F(OverflowCheckTest, AfterThePollEndedAScreenChangeStillChecksOnce) {
  driver.setOSVersion(15);
  driver.setNotch(1, 180, 33);
  AppDelegate& app = launch();
  driver.advance(3 * 40 + 10);
  ASSERT_EQ(app.overflowWatch().pollTimer(), nullptr);
  ASSERT_EQ(app.overflowWatch().checksForTesting(), 41) << "the 40 polls and the launch placement's own check";

  // The notch grows over our icons as a second display comes: one new set of screens.
  growNotchOverFolders();
  driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  driver.advance(0);
  driver.advance(0.34);
  EXPECT_EQ(app.overflowWatch().checksForTesting(), 41);
  driver.advance(0.02);
  EXPECT_EQ(app.overflowWatch().checksForTesting(), 42);
  EXPECT_TRUE(offerShown());
}

}  // namespace
}  // namespace testsupport
