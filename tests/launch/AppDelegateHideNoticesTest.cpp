#include "tests/launch/AppDelegateFixture.h"

#include "app/FolderPromptPopover.h"
#include "launch/notices/HideNoticeLogic.h"
#include "launch/notices/HideNotices.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/panels/LaunchPanels.h"
#include "menu-bar/manager/HideNotice.h"
#include "platform/Button.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/TextField.h"
#include "settings/SettingsWindowController.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::Not;

namespace testsupport {
namespace {

using Manager = DodiRerManagerController;

class AppDelegateHideNoticesTest : public AppDelegateTest {
 protected:
  // Quorvel on macOS 27 on a notched display, its items placed on the bar and the launch's
  // own delayed steps done (they place the items again).
  AppDelegate& launchOn27() {
    driver.setOSVersion(27);
    driver.setNotch(1, 180, 33);
    AppDelegate& app = launch();
    driver.advance(1);
    return app;
  }

  static std::vector<std::string> labels(const std::vector<ownicons::OwnIconButton>& buttons) {
    std::vector<std::string> names;
    for (const auto& button : buttons) names.push_back(button.label);
    return names;
  }

  FolderPromptPopover& prompt() { return delegate->panels().declutterPrompt(); }
  std::string promptTitle() { return prompt().content.titleLabel->stringValue(); }
  std::string promptText() { return prompt().content.messageLabel->stringValue(); }

  // What choosing Hide does to the notices; the manager's hide-pressed callback is not wired
  // to the delegate here, so the test does its part.
  static void chooseHide(AppDelegate& app) {
    app.hideNotices().setShownKindsForTesting({});
    app.hideNotices().setScreenRecordingNoticeShownForTesting(false);
  }
  // Puts the chevron's window `below` points under its screen's top, as while it moves in.
  static void moveChevronDown(Manager& manager, double below) {
    platform::Window& window = *manager.controlItem->window();
    const platform::Rect screen = window.screen()->frame;
    window.setFrameOrigin(platform::Point{window.frame().minX(), screen.maxY() - below - window.frame().height()});
  }
  // Back into the bar where the system places it.
  void settleChevron(Manager& manager) {
    manager.controlItem->setVisible(false);
    driver.runUntilIdle();
    manager.controlItem->setVisible(true);
    driver.runUntilIdle();
  }
  // Another application comes to the front, so whether a message activates us can be seen.
  pid_t frontEditor() {
    const pid_t editor = driver.launchApp("com.example.Editor", "Editor");
    driver.activateApp(editor);
    driver.runUntilIdle();
    return editor;
  }
  // Diagnostics on before launch: the marker is looked at once and then not for a while.
  void diagnosticsOn() { writeFile("Library/Logs/Quorvel-diag/ON", ""); }
  std::string diagnostics() const {
    return readFile(platform::Paths::join(platform::Paths::diagnosticsFolder(), "cover.log"));
  }
  static std::size_t count(const std::string& text, const std::string& fragment) {
    std::size_t found = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++found;
    return found;
  }
};

// Each kind of notice shows once in a run, under the chevron, with its title, its text, its
// confirm button and "Later"; a different kind with the same title still shows.
TEST_F(AppDelegateHideNoticesTest, AHideNoticeShowsUnderTheChevronOncePerKind) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  const HideNotice refused = HideNotice::coverRefused(CoverRefusal::barNotOnScreen());
  manager.hooks.onHideNotice(refused);
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptTitle(), "Icons Stayed Visible");
  EXPECT_EQ(prompt().content.messageLabel->stringValue(), hideNoticeText(refused));
  EXPECT_FALSE(prompt().content.messageLabel->isHidden());
  EXPECT_TRUE(prompt().content.field->isHidden());
  EXPECT_EQ(prompt().content.confirmButton->title(), "OK");
  EXPECT_EQ(prompt().content.cancelButton->title(), "Later");
  EXPECT_FALSE(prompt().confirmBringsAppForward);
  EXPECT_EQ(prompt().popover.positioningRect(), manager.controlItem->button()->frameOnScreen());

  prompt().content.cancel();
  ASSERT_FALSE(prompt().popover.isShown());
  manager.hooks.onHideNotice(HideNotice::coverRefused(CoverRefusal::notNotched()));  // same kind, other refusal
  EXPECT_FALSE(prompt().popover.isShown());

  manager.hooks.onHideNotice(HideNotice::launchRestoreGaveUp(4));
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(prompt().content.messageLabel->stringValue(), hideNoticeText(HideNotice::launchRestoreGaveUp(4)));
  EXPECT_EQ(app.hideNotices().shownKinds(), (std::set<std::string>{"coverRefused", "launchRestoreGaveUp"}));
}

// The confirm of a Screen Recording notice asks for the permission and then opens its page;
// the confirm of any other notice only closes it.
TEST_F(AppDelegateHideNoticesTest, TheScreenRecordingConfirmAsksThenOpensItsPage) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  driver.setGrantOnRequest(sim::Permission::screenRecording, true);  // the system shows no box
  const std::string opened = std::string("open url ") + DodiRerCapture::kScreenRecordingPage;

  manager.hooks.onHideNotice(HideNotice::overflowShieldGaveUp(3));
  ASSERT_TRUE(prompt().popover.isShown());
  prompt().content.confirm();
  EXPECT_FALSE(prompt().popover.isShown());
  driver.advance(5);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 0);
  EXPECT_FALSE(happened(opened));

  manager.hooks.onHideNotice(HideNotice::photoHideNeedsGrant());
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptTitle(), "Screen Recording Needed");
  EXPECT_EQ(prompt().content.confirmButton->title(), "Open Screen Recording Settings…");
  EXPECT_EQ(prompt().content.cancelButton->title(), "Later");
  EXPECT_TRUE(prompt().confirmBringsAppForward);
  prompt().content.confirm();
  EXPECT_FALSE(prompt().popover.isShown());
  driver.advance(5);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 1);
  EXPECT_TRUE(happened(opened));

  // "Later" on the other Screen Recording notice asks nothing.
  manager.hooks.onHideNotice(HideNotice::tightRefused(TightCoverGap::notGranted()));
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptTitle(), "Screen Recording Needed");
  prompt().content.cancel();
  driver.advance(5);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 1);
}

// After the user chooses Hide again, every kind may show once more.
TEST_F(AppDelegateHideNoticesTest, EachKindShowsOnceUntilTheUserChoosesHide) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  const std::vector<HideNotice> every = {
      HideNotice::coverRefused(CoverRefusal::notNotched()),    HideNotice::tightRefused(TightCoverGap::solidBar()),
      HideNotice::tightOffKeptPacked(CoverRefusal::notNotched()), HideNotice::launchRestoreGaveUp(6),
      HideNotice::overflowShieldGaveUp(3),                     HideNotice::overflowShieldNeedsGrant(),
      HideNotice::photoHideNeedsGrant(),
  };
  for (int round = 0; round < 2; ++round) {
    for (const HideNotice& notice : every) {
      SCOPED_TRACE(std::string(notice.kindName()) + " round " + std::to_string(round));
      manager.hooks.onHideNotice(notice);
      ASSERT_TRUE(prompt().popover.isShown());
      EXPECT_EQ(promptTitle(), hideNoticeTitle(notice));
      EXPECT_EQ(promptText(), hideNoticeText(notice));
      prompt().content.cancel();
      manager.hooks.onHideNotice(notice);
      EXPECT_FALSE(prompt().popover.isShown());
    }
    EXPECT_EQ(app.hideNotices().shownKinds().size(), every.size());
    chooseHide(app);
  }
}

// The packing refusal takes its title and button from its gap, and only the missing grant
// counts as a Screen Recording notice.
TEST_F(AppDelegateHideNoticesTest, APackingRefusalIsAScreenRecordingNoticeOnlyForTheMissingGrant) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  manager.hooks.onHideNotice(HideNotice::tightRefused(TightCoverGap::solidBar()));
  EXPECT_EQ(promptTitle(), "Icons Are Hidden, Not Packed");
  EXPECT_EQ(prompt().content.confirmButton->title(), "OK");
  EXPECT_FALSE(app.hideNotices().screenRecordingNoticeShown());
  EXPECT_TRUE(app.hideNotices().packingNoticeUp());
  EXPECT_FALSE(app.hideNotices().visibleNoticeUp());

  chooseHide(app);
  manager.hooks.onHideNotice(HideNotice::tightRefused(TightCoverGap::capture(CaptureGap::notGranted())));
  EXPECT_EQ(promptTitle(), "Screen Recording Needed");
  EXPECT_EQ(prompt().content.confirmButton->title(), "Open Screen Recording Settings…");
  EXPECT_TRUE(app.hideNotices().screenRecordingNoticeShown());
}

// Once Screen Recording was asked for, the shield's own ask is not shown; after Hide it is.
TEST_F(AppDelegateHideNoticesTest, AfterAScreenRecordingNoticeTheShieldsAskIsDroppedWithItsLine) {
  diagnosticsOn();
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  manager.hooks.onHideNotice(HideNotice::tightRefused(TightCoverGap::notGranted()));
  prompt().content.cancel();

  manager.hooks.onHideNotice(HideNotice::overflowShieldNeedsGrant());
  EXPECT_FALSE(prompt().popover.isShown());
  EXPECT_FALSE(app.hideNotices().shownKinds().contains("overflowShieldNeedsGrant"));
  EXPECT_EQ(count(diagnostics(),
                  "NOTICE overflowShieldNeedsGrant not shown - Screen Recording was already asked for\n"),
            1u);

  chooseHide(app);
  manager.hooks.onHideNotice(HideNotice::overflowShieldNeedsGrant());
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptTitle(), "Duplicate Control Showing");
  EXPECT_EQ(count(diagnostics(), "NOTICE overflowShieldNeedsGrant not shown"), 1u);
}

// Every notice, even one dropped at once, first asks for a fresh look at where our icons are.
TEST_F(AppDelegateHideNoticesTest, EveryNoticeAsksForARehomeCheck) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  manager.hooks.onHideNotice(HideNotice::photoHideNeedsGrant());
  driver.advance(5);
  ASSERT_FALSE(app.rehome().checkPending());
  manager.hooks.onHideNotice(HideNotice::photoHideNeedsGrant());  // already shown: dropped
  EXPECT_TRUE(app.rehome().checkPending());
  driver.advance(0.19);
  EXPECT_TRUE(app.rehome().checkPending());
  driver.advance(0.01);
  EXPECT_FALSE(app.rehome().checkPending());
}

// The test the notices make before anchoring under the chevron: its top within 40 pt of the
// top of its screen.
TEST_F(AppDelegateHideNoticesTest, TheChevronIsSettled39PointsBelowTheTopNot41) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  platform::StatusButton& chevron = *manager.controlItem->button();
  EXPECT_TRUE(HideNotices::anchorFrameSettled(chevron));
  moveChevronDown(manager, 39);
  EXPECT_TRUE(HideNotices::anchorFrameSettled(chevron));
  moveChevronDown(manager, 41);
  EXPECT_FALSE(HideNotices::anchorFrameSettled(chevron));
}

// A notice that meets a chevron still moving into the bar is held, retried every second, and
// shown once the chevron has settled; it counts as shown only then.
TEST_F(AppDelegateHideNoticesTest, ANoticeWaitsForTheChevronToSettle) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  moveChevronDown(manager, 41);
  manager.hooks.onHideNotice(HideNotice::photoHideNeedsGrant());
  EXPECT_FALSE(prompt().popover.isShown());
  EXPECT_TRUE(app.hideNotices().shownKinds().empty());
  ASSERT_NE(app.hideNotices().pendingNotice(), nullptr);
  EXPECT_TRUE(app.hideNotices().retryScheduled());

  driver.advance(1.0);  // still below the bar
  EXPECT_EQ(app.hideNotices().retries(), 1);
  EXPECT_FALSE(prompt().popover.isShown());
  ASSERT_NE(app.hideNotices().pendingNotice(), nullptr);

  settleChevron(manager);
  driver.advance(0.99);
  EXPECT_FALSE(prompt().popover.isShown());
  driver.advance(0.01);
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptTitle(), "Screen Recording Needed");
  EXPECT_EQ(app.hideNotices().pendingNotice(), nullptr);
  EXPECT_EQ(app.hideNotices().retries(), 0);
  EXPECT_TRUE(app.hideNotices().shownKinds().contains("photoHideNeedsGrant"));
}

// The retry holds the delegate weakly: once it is gone, the retry does nothing.
TEST_F(AppDelegateHideNoticesTest, AHeldNoticesRetryDoesNothingOnceTheDelegateIsGone) {
  AppDelegate& app = launchOn27();
  moveChevronDown(*app.dodiRerManager(), 41);
  app.dodiRerManager()->hooks.onHideNotice(HideNotice::photoHideNeedsGrant());
  ASSERT_TRUE(app.hideNotices().retryScheduled());
  const std::weak_ptr<AppDelegate> gone = delegate;
  delegate.reset();
  ASSERT_TRUE(gone.expired());
  driver.advance(2);
  EXPECT_FALSE(windowTitled("Screen Recording Needed"));
}

// One notice is held: a higher rank takes the place, an equal or lower one does not.
TEST_F(AppDelegateHideNoticesTest, AHeldNoticeGivesWayOnlyToAHigherRank) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  moveChevronDown(manager, 41);
  manager.hooks.onHideNotice(HideNotice::tightRefused(TightCoverGap::solidBar()));              // rank 1
  manager.hooks.onHideNotice(HideNotice::photoHideNeedsGrant());                                // rank 3 replaces it
  manager.hooks.onHideNotice(HideNotice::tightOffKeptPacked(CoverRefusal::notNotched()));       // rank 2 does not
  manager.hooks.onHideNotice(HideNotice::coverRefused(CoverRefusal::notNotched()));             // rank 3 does not
  ASSERT_NE(app.hideNotices().pendingNotice(), nullptr);
  EXPECT_EQ(*app.hideNotices().pendingNotice(), HideNotice::photoHideNeedsGrant());

  settleChevron(manager);
  driver.advance(1.0);
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptTitle(), "Screen Recording Needed");
  EXPECT_EQ(app.hideNotices().shownKinds(), std::set<std::string>{"photoHideNeedsGrant"});
  driver.advance(5);
  EXPECT_EQ(app.hideNotices().shownKinds(), std::set<std::string>{"photoHideNeedsGrant"});
}

// Twenty fruitless retries give up; until a notice is shown again, one meeting an unsettled
// chevron is dropped at once.
TEST_F(AppDelegateHideNoticesTest, AfterTwentyFruitlessRetriesTheNextNoticeIsDropped) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  moveChevronDown(manager, 41);
  manager.hooks.onHideNotice(HideNotice::coverRefused(CoverRefusal::notNotched()));
  driver.advance(19);
  EXPECT_EQ(app.hideNotices().retries(), 19);
  EXPECT_NE(app.hideNotices().pendingNotice(), nullptr);
  driver.advance(1);
  EXPECT_EQ(app.hideNotices().retries(), 20);
  EXPECT_EQ(app.hideNotices().pendingNotice(), nullptr);
  EXPECT_FALSE(app.hideNotices().retryScheduled());

  manager.hooks.onHideNotice(HideNotice::photoHideNeedsGrant());
  EXPECT_EQ(app.hideNotices().pendingNotice(), nullptr);
  EXPECT_FALSE(app.hideNotices().retryScheduled());
  driver.advance(30);
  EXPECT_FALSE(prompt().popover.isShown());

  // A settled chevron shows the next notice and starts the count again.
  settleChevron(manager);
  manager.hooks.onHideNotice(HideNotice::photoHideNeedsGrant());
  EXPECT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(app.hideNotices().retries(), 0);
  moveChevronDown(manager, 41);
  manager.hooks.onHideNotice(HideNotice::launchRestoreGaveUp(6));
  EXPECT_NE(app.hideNotices().pendingNotice(), nullptr);
}

// "Icons Stayed Visible" closes when a hide takes effect and may show again; a notice that
// is never stale stays.
TEST_F(AppDelegateHideNoticesTest, AStaleVisibleNoticeClosesAndMayShowAgain) {
  diagnosticsOn();
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  manager.hooks.onHideNotice(HideNotice::launchRestoreGaveUp(6));
  ASSERT_TRUE(app.hideNotices().visibleNoticeUp());
  app.closeStaleVisibleNotice();
  EXPECT_FALSE(prompt().popover.isShown());
  EXPECT_FALSE(app.hideNotices().visibleNoticeUp());
  EXPECT_EQ(count(diagnostics(), "NOTICE closed - the bar is hidden again\n"), 1u);
  app.closeStaleVisibleNotice();  // nothing up: no second line
  EXPECT_EQ(count(diagnostics(), "NOTICE closed - the bar is hidden again\n"), 1u);

  manager.hooks.onHideNotice(HideNotice::launchRestoreGaveUp(6));
  EXPECT_TRUE(prompt().popover.isShown());

  manager.hooks.onHideNotice(HideNotice::tightOffKeptPacked(CoverRefusal::notNotched()));
  ASSERT_EQ(promptTitle(), "Icons Are Still Packed");
  EXPECT_FALSE(app.hideNotices().visibleNoticeUp());
  app.closeStaleVisibleNotice();
  app.closeStalePackingNotice();
  EXPECT_TRUE(prompt().popover.isShown());
  EXPECT_TRUE(app.hideNotices().shownKinds().contains("launchRestoreGaveUp"));
}

// The packing refusal closes when packing takes effect; one still held is discarded.
TEST_F(AppDelegateHideNoticesTest, AStalePackingNoticeClosesOrIsDiscardedWhileHeld) {
  diagnosticsOn();
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  manager.hooks.onHideNotice(HideNotice::tightRefused(TightCoverGap::solidBar()));
  ASSERT_TRUE(prompt().popover.isShown());
  app.closeStalePackingNotice();
  EXPECT_FALSE(prompt().popover.isShown());
  EXPECT_FALSE(app.hideNotices().shownKinds().contains("tightRefused"));
  EXPECT_EQ(count(diagnostics(), "NOTICE closed - the icons are packed again\n"), 1u);

  moveChevronDown(manager, 41);
  manager.hooks.onHideNotice(HideNotice::tightRefused(TightCoverGap::solidBar()));
  ASSERT_NE(app.hideNotices().pendingNotice(), nullptr);
  app.closeStalePackingNotice();
  EXPECT_EQ(app.hideNotices().pendingNotice(), nullptr);
  settleChevron(manager);
  driver.advance(2);
  EXPECT_FALSE(prompt().popover.isShown());

  // Another held kind is kept.
  moveChevronDown(manager, 41);
  manager.hooks.onHideNotice(HideNotice::overflowShieldGaveUp(3));
  app.closeStalePackingNotice();
  EXPECT_NE(app.hideNotices().pendingNotice(), nullptr);
}

// The placement warning shows once per run; a call that meets an unsettled chevron leaves it
// free for a later one.
TEST_F(AppDelegateHideNoticesTest, ThePlacementWarningShowsOncePerRunUnderASettledChevron) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  moveChevronDown(manager, 41);
  app.hideNotices().warnDeclutterStayedRevealed({"the hub"});
  EXPECT_FALSE(prompt().popover.isShown());
  EXPECT_FALSE(app.hideNotices().didWarnPlacementUnsafe());
  EXPECT_EQ(app.hideNotices().pendingNotice(), nullptr);

  manager.hooks.onHideNotice(HideNotice::coverRefused(CoverRefusal::notNotched()));  // held meanwhile
  settleChevron(manager);
  driver.advance(1);
  ASSERT_TRUE(app.hideNotices().visibleNoticeUp());
  const pid_t editor = frontEditor();
  driver.desktop().clearHappenings();
  app.hideNotices().warnDeclutterStayedRevealed({"the ‹ control", "the hub"});
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_TRUE(app.hideNotices().didWarnPlacementUnsafe());
  EXPECT_EQ(promptTitle(), "Icons Stayed Visible");
  EXPECT_EQ(promptText(), HideNoticeLogic::placementWarningText({"the ‹ control", "the hub"}));
  EXPECT_EQ(prompt().content.confirmButton->title(), "OK");
  EXPECT_EQ(prompt().content.cancelButton->title(), "Later");
  EXPECT_FALSE(prompt().confirmBringsAppForward);
  EXPECT_FALSE(happened("activate self"));
  EXPECT_EQ(prompt().frontPidBehindPassive, editor);
  // Not closed by a hide that takes effect.
  EXPECT_FALSE(app.hideNotices().visibleNoticeUp());
  app.closeStaleVisibleNotice();
  EXPECT_TRUE(prompt().popover.isShown());

  prompt().content.confirm();
  app.hideNotices().warnDeclutterStayedRevealed({"the hub"});
  EXPECT_FALSE(prompt().popover.isShown());
}

// With nothing to name, the warning gives the general advice.
TEST_F(AppDelegateHideNoticesTest, ThePlacementWarningWithoutLabelsGivesTheGeneralAdvice) {
  AppDelegate& app = launchOn27();
  app.warnDeclutterStayedRevealed();
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptText(), HideNoticeLogic::placementWarningText({}));
}

// The Accessibility prompt comes forward with the program, even under a chevron still moving
// in, and its button opens the Accessibility page.
TEST_F(AppDelegateHideNoticesTest, TheAccessibilityPromptShowsEvenUnderAnUnsettledChevron) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  manager.hooks.onHideNotice(HideNotice::coverRefused(CoverRefusal::notNotched()));
  ASSERT_TRUE(app.hideNotices().visibleNoticeUp());
  moveChevronDown(manager, 41);
  driver.setAccessibilityTrusted(false);
  frontEditor();
  ASSERT_FALSE(platform::SharedApplication::isActive());

  app.startDeclutterSetup();
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptTitle(), "Accessibility Needed");
  EXPECT_EQ(promptText(),
            "Quorvel needs Accessibility to see where the menu bar icons are before it hides them.  Nothing is "
            "hidden until you grant it.");
  EXPECT_EQ(prompt().content.confirmButton->title(), "Open Accessibility Settings…");
  EXPECT_EQ(prompt().content.cancelButton->title(), "Later");
  EXPECT_FALSE(prompt().confirmBringsAppForward);
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_FALSE(app.hideNotices().visibleNoticeUp());
  EXPECT_FALSE(manager.collapsed());

  prompt().content.confirm();
  EXPECT_FALSE(prompt().popover.isShown());
  driver.advance(5);
  EXPECT_TRUE(happened(std::string("open url ") + DodiRerCapture::kAccessibilityPage));
}

}  // namespace
}  // namespace testsupport
