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

class AppDelegateDodiRerTest : public AppDelegateTest {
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

// The manager's own-icon questions are answered from the items on the bar, in global points:
// the same frames the bar lays out, with y measured down from the top of the primary display.
TEST_F(AppDelegateDodiRerTest, OwnIconsAreAnsweredInGlobalPointsFromTheItemsOnTheBar) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager;
  const auto buttons = manager.coverOwnIconButtons();
  const auto edges = manager.coverOwnIconEdges();
  ASSERT_FALSE(buttons.empty());
  ASSERT_EQ(edges.size(), buttons.size());
  EXPECT_THAT(labels(buttons), Contains("the ‹ control"));
  EXPECT_THAT(labels(buttons), Contains("Clipboard"));

  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(buttons[i].label);
    ASSERT_NE(buttons[i].button, nullptr);
    const auto placed = frameOnBar(buttons[i].button->statusItem()->autosaveName());
    ASSERT_TRUE(placed);
    EXPECT_EQ(buttons[i].frame, *placed);
    EXPECT_EQ(buttons[i].frame.minY(), 0);  // the top of the primary display, not its bottom
    EXPECT_EQ(edges[i].name, buttons[i].label);
    EXPECT_EQ(edges[i].minX, placed->minX());
    EXPECT_EQ(edges[i].maxX, placed->maxX());
  }

  // A switched-off feature's item is no longer one of ours on the bar.
  set("settings.clipboardEnabled", false);
  settings().onFeaturesChange();
  EXPECT_THAT(labels(manager.coverOwnIconButtons()), Not(Contains("Clipboard")));
}

TEST_F(AppDelegateDodiRerTest, TheHiddenIconsStyleIsReadAtEveryCall) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager;
  EXPECT_EQ(manager.hiddenIconsStyle(), HiddenIconsStyle::list);
  set("settings.hiddenIconsStyle", 2);
  EXPECT_EQ(manager.hiddenIconsStyle(), HiddenIconsStyle::floatingBar);
  set("settings.hiddenIconsStyle", 1);
  EXPECT_EQ(manager.hiddenIconsStyle(), HiddenIconsStyle::stripInMenu);
}

TEST_F(AppDelegateDodiRerTest, TheManagersSettingsRequestOpensItsPane) {
  AppDelegate& app = launchOn27();
  app.dodiRerManager->onOpenSettings();
  const auto window = app.settingsWindow.lock();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->selectedTab(), PreferencesTab::dodiRer);
}

TEST_F(AppDelegateDodiRerTest, TheManagersCallbacksAnswerNothingOnceTheDelegateIsGone) {
  AppDelegate& app = launchOn27();
  auto edges = app.dodiRerManager->coverOwnIconEdges;
  auto buttons = app.dodiRerManager->coverOwnIconButtons;
  auto notice = app.dodiRerManager->onHideNotice;
  auto settingsRequest = app.dodiRerManager->onOpenSettings;
  delegate.reset();
  EXPECT_TRUE(edges().empty());
  EXPECT_TRUE(buttons().empty());
  notice(HideNotice::photoHideNeedsGrant());
  settingsRequest();
}

}  // namespace
}  // namespace testsupport
