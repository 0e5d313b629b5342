#include "app/WorkspaceUtilities.h"

#include "platform/SecureTextField.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <memory>

using namespace platform;

namespace {

class WorkspaceUtilitiesTest : public testsupport::WorldTest {
 protected:
  void TearDown() override {
    WorkspaceUtilities::resetForTesting();
    WorldTest::TearDown();
  }
  void comeBack() {
    const pid_t other = driver.launchApp("com.example.Browser", "Browser");
    driver.activateApp(other);
    SharedApplication::activateIgnoringOtherApps();
  }
};

TEST_F(WorkspaceUtilitiesTest, ApplicationBundlesOpenAsApplicationsAndTheRestWithTheirHandler) {
  struct Case {
    const char* url;
    const char* happening;
  };
  for (const Case c : {Case{"/Applications/Utilities/Terminal.app", "open app /Applications/Utilities/Terminal.app"},
                       Case{"file:///Applications/My%20Tools.app/", "open app /Applications/My Tools.app/"},
                       Case{"/Users/me/Projects.APP", "open url /Users/me/Projects.APP"},
                       Case{"https://example.com/help", "open url https://example.com/help"},
                       Case{"/Users/me/notes.txt", "open url /Users/me/notes.txt"}}) {
    driver.desktop().clearHappenings();
    WorkspaceUtilities::openAppOrURL(c.url);
    ASSERT_FALSE(driver.happenings().empty()) << c.url;
    EXPECT_EQ(driver.happenings().front(), c.happening);
  }
}

TEST_F(WorkspaceUtilitiesTest, ReleasingTakesTheFocusFromAPasswordFieldUntilTheNextActivation) {
  Window sheet(Rect::make(100, 100, 300, 200), WindowStyle::titled);
  auto& password = sheet.contentView()->addSubview(SecureTextField::make("secret"));
  sheet.makeKeyAndOrderFront();
  ASSERT_TRUE(sheet.makeFirstResponder(&password));
  WorkspaceUtilities::releaseSecureFieldFocus();
  EXPECT_EQ(sheet.firstResponder(), nullptr);
  EXPECT_TRUE(WorkspaceUtilities::hasPendingRefocusForTesting());
  comeBack();
  EXPECT_EQ(sheet.firstResponder(), &password);
  EXPECT_FALSE(WorkspaceUtilities::hasPendingRefocusForTesting());
}

TEST_F(WorkspaceUtilitiesTest, APlainFieldIsLeftAloneAndAnotherFocusWins) {
  Window sheet(Rect::make(100, 100, 300, 200), WindowStyle::titled);
  auto& plain = sheet.contentView()->addSubview(TextField::field("name"));
  auto& password = sheet.contentView()->addSubview(SecureTextField::make("secret"));
  sheet.makeKeyAndOrderFront();
  sheet.makeFirstResponder(&plain);
  WorkspaceUtilities::releaseSecureFieldFocus();
  EXPECT_EQ(sheet.firstResponder(), &plain);
  EXPECT_FALSE(WorkspaceUtilities::hasPendingRefocusForTesting());

  sheet.makeFirstResponder(&password);
  WorkspaceUtilities::releaseSecureFieldFocus();
  // The user clicks into the other field before the program is active again.
  sheet.makeFirstResponder(&plain);
  comeBack();
  EXPECT_EQ(sheet.firstResponder(), &plain);

  // A field that left its window meanwhile does not come back either, and nothing dangles.
  sheet.makeFirstResponder(&password);
  WorkspaceUtilities::releaseSecureFieldFocus();
  auto removed = password.removeFromSuperview();
  removed.reset();
  comeBack();
  EXPECT_EQ(sheet.firstResponder(), nullptr);
}

}  // namespace
