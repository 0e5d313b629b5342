#include "tests/app/AppDelegateFixture.h"

#include "app/FolderPromptPopover.h"
#include "menu-bar/HideNotice.h"
#include "platform/Button.h"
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
  // Quorvel on macOS 27 on a notched display, its items placed on the bar.
  AppDelegate& launchOn27() {
    driver.setOSVersion(27);
    driver.setNotch(1, 180, 33);
    AppDelegate& app = launch();
    driver.runUntilIdle();
    return app;
  }

  static std::vector<std::string> labels(const std::vector<Manager::OwnIconButton>& buttons) {
    std::vector<std::string> names;
    for (const auto& button : buttons) names.push_back(button.label);
    return names;
  }

  FolderPromptPopover& prompt() { return delegate->declutterPrompt(); }
  std::string promptTitle() { return prompt().content.titleLabel->stringValue(); }
};

// Each kind of notice shows once in a run, under the chevron, with its title, its text, its
// confirm button and "Later"; a different kind with the same title still shows.
TEST_F(AppDelegateHideNoticesTest, AHideNoticeShowsUnderTheChevronOncePerKind) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager;
  const HideNotice refused = HideNotice::coverRefused(CoverRefusal::barNotOnScreen());
  manager.onHideNotice(refused);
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
  manager.onHideNotice(HideNotice::coverRefused(CoverRefusal::notNotched()));  // same kind, other refusal
  EXPECT_FALSE(prompt().popover.isShown());

  manager.onHideNotice(HideNotice::launchRestoreGaveUp(4));
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(prompt().content.messageLabel->stringValue(), hideNoticeText(HideNotice::launchRestoreGaveUp(4)));
  EXPECT_EQ(app.shownHideNoticeKinds, (std::set<std::string>{"coverRefused", "launchRestoreGaveUp"}));
}

// The confirm of a Screen Recording notice asks for the permission and then opens its page;
// the confirm of any other notice only closes it.
TEST_F(AppDelegateHideNoticesTest, TheScreenRecordingConfirmAsksThenOpensItsPage) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager;
  driver.setGrantOnRequest(sim::Permission::screenRecording, true);  // the system shows no box
  const std::string opened = std::string("open url ") + DodiRerCapture::kScreenRecordingPage;

  manager.onHideNotice(HideNotice::overflowShieldGaveUp(3));
  ASSERT_TRUE(prompt().popover.isShown());
  prompt().content.confirm();
  EXPECT_FALSE(prompt().popover.isShown());
  driver.advance(5);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 0);
  EXPECT_FALSE(happened(opened));

  manager.onHideNotice(HideNotice::photoHideNeedsGrant());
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
  manager.onHideNotice(HideNotice::tightRefused(TightCoverGap::notGranted()));
  ASSERT_TRUE(prompt().popover.isShown());
  EXPECT_EQ(promptTitle(), "Screen Recording Needed");
  prompt().content.cancel();
  driver.advance(5);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 1);
}

// A notice raised while the chevron stands on no bar cannot be seen, so it is not counted as
// shown and the same kind shows once the chevron is back.
TEST_F(AppDelegateHideNoticesTest, ANoticeForAChevronOffTheBarIsNotCountedAsShown) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager;
  manager.controlItem->setVisible(false);
  driver.runUntilIdle();
  ASSERT_FALSE(manager.controlItem->window()->isVisible());
  manager.onHideNotice(HideNotice::photoHideNeedsGrant());
  EXPECT_FALSE(prompt().popover.isShown());
  EXPECT_TRUE(app.shownHideNoticeKinds.empty());

  manager.controlItem->setVisible(true);
  driver.runUntilIdle();
  manager.onHideNotice(HideNotice::photoHideNeedsGrant());
  EXPECT_TRUE(prompt().popover.isShown());
}

}  // namespace
}  // namespace testsupport
