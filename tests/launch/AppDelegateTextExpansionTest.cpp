#include "tests/launch/AppDelegateFixture.h"

#include "expansion/TextExpansionController.h"
#include "platform/Uuid.h"

namespace testsupport {
namespace {

// The shell switches the engine with the setting, and a saved snippet list reaches the running
// engine at once: typing its keyword in another application expands it.
TEST_F(AppDelegateTest, TextExpansionFollowsItsSwitchAndItsSnippetList) {
  TextExpansionController::resetProcessStateForTesting();
  driver.setAccessibilityTrusted(true);
  driver.setInputMonitoring(platform::InputMonitoring::Access::granted);
  AppDelegate& app = launch();
  driver.runUntilIdle();
  const pid_t editor = driver.launchEditor();

  set("settings.textExpansionEnabled", true);
  settings().onTextExpansionChange();
  ASSERT_NE(app.textExpansionController(), nullptr);
  EXPECT_TRUE(TextExpansionController::engineActive());

  settings().setTextExpansionSnippets({{platform::Uuid::random(), " brb ", "be right back"}});
  driver.typeText("brb");
  driver.runUntilIdle();
  EXPECT_EQ(driver.focusedText(editor)->text, "be right back");

  set("settings.textExpansionEnabled", false);
  settings().onTextExpansionChange();
  EXPECT_EQ(app.textExpansionController(), nullptr);
  EXPECT_FALSE(TextExpansionController::engineActive());
  driver.typeText(" brb");
  driver.runUntilIdle();
  EXPECT_EQ(driver.focusedText(editor)->text, "be right back brb");
}

}  // namespace
}  // namespace testsupport
