#include "platform/Workspace.h"

#include "platform/Geometry.h"
#include "platform/ProcessInfo.h"
#include "platform/SecureInput.h"
#include "platform/SecureTextField.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using WorkspaceTest = testsupport::WorldTest;

std::optional<platform::RunningApplication> running(pid_t pid) { return platform::Workspace::application(pid); }

TEST_F(WorkspaceTest, ProcessesWithoutBundleOrInTheBackground) {
  const pid_t app = driver.launchApp("com.example.tool", "Tool");
  const pid_t bare = driver.launchApp("com.example.bare", "Bare");
  driver.makeBareProcess(bare, "/usr/local/bin/bare");
  const pid_t nothing = driver.launchApp("com.example.nothing", "Nothing");
  driver.makeBareProcess(nothing, std::nullopt);
  driver.setActivationPolicy(app, platform::ActivationPolicy::prohibited);

  const auto tool = running(app);
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->bundleIdentifier, "com.example.tool");
  EXPECT_EQ(tool->executablePath, "/Applications/Tool.app/Contents/MacOS/Tool");
  EXPECT_EQ(tool->activationPolicy, platform::ActivationPolicy::prohibited);
  ASSERT_TRUE(tool->icon);
  EXPECT_EQ(tool->icon->size(), (platform::Size{32, 32}));
  EXPECT_EQ(tool->icon, platform::Workspace::iconForFile("/Applications/Tool.app"));  // one picture per file

  const auto bareApp = running(bare);
  ASSERT_TRUE(bareApp);
  EXPECT_FALSE(bareApp->bundleIdentifier);
  EXPECT_FALSE(bareApp->bundlePath);
  EXPECT_EQ(bareApp->executablePath, "/usr/local/bin/bare");
  EXPECT_EQ(bareApp->activationPolicy, platform::ActivationPolicy::regular);
  EXPECT_TRUE(bareApp->icon);

  const auto none = running(nothing);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->bundleIdentifier);
  EXPECT_FALSE(none->executablePath);
  EXPECT_FALSE(none->icon);
  EXPECT_TRUE(platform::Workspace::runningApplications("com.example.nothing").empty());
}

TEST_F(WorkspaceTest, ACooperativeActivationIsDeclinedWhileAnotherApplicationIsInFront) {
  const pid_t self = platform::ProcessInfo::processIdentifier();
  const pid_t editor = driver.launchEditor();
  ASSERT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, editor);
  platform::SharedApplication::activate();
  EXPECT_FALSE(platform::SharedApplication::isActive());
  EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, editor);
  EXPECT_EQ(driver.happenings().back(), "activate self declined");

  platform::SharedApplication::activateIgnoringOtherApps();  // the forcing form still wins
  ASSERT_TRUE(platform::SharedApplication::isActive());
  const std::size_t seen = driver.happenings().size();
  platform::SharedApplication::activate();  // already active: nothing to ask
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_EQ(driver.happenings().size(), seen);

  driver.quitApp(editor);
  platform::SharedApplication::deactivate();
  platform::SharedApplication::activate();  // nobody else in front: honoured
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, self);
}

TEST_F(WorkspaceTest, ApplicationLocations) {
  using platform::Workspace::urlForApplication;
  driver.launchApp("com.example.tool", "Tool");
  EXPECT_EQ(urlForApplication("com.example.tool"), "/Applications/Tool.app");
  EXPECT_EQ(urlForApplication("com.apple.shortcuts"), "/System/Applications/Shortcuts.app");
  EXPECT_FALSE(urlForApplication("com.example.unknown"));
  EXPECT_FALSE(urlForApplication(""));

  driver.setApplicationLocation("com.apple.shortcuts", std::nullopt);
  EXPECT_FALSE(urlForApplication("com.apple.shortcuts"));
  driver.setApplicationLocation("com.example.unknown", "/Applications/Unknown.app");
  EXPECT_EQ(urlForApplication("com.example.unknown"), "/Applications/Unknown.app");
  EXPECT_FALSE(platform::Workspace::iconForFile(""));
}

TEST_F(WorkspaceTest, FileIconsAreSharedByKindSoABigFolderCostsFewPictures) {
  using platform::Workspace::iconForFile;
  for (const char* folder : {"A", "B"}) std::filesystem::create_directory(home() + "/" + folder);
  writeFile("one.txt", "1");
  writeFile("two.md", "2");
  const auto folderIcon = iconForFile(home() + "/A");
  const auto fileIcon = iconForFile(home() + "/one.txt");
  ASSERT_TRUE(folderIcon && fileIcon);
  EXPECT_NE(folderIcon, fileIcon);
  EXPECT_EQ(iconForFile(home() + "/B"), folderIcon);
  EXPECT_EQ(iconForFile(home() + "/two.md"), fileIcon);
  EXPECT_NE(iconForFile("/Applications/Tool.app"), iconForFile("/Applications/Other.app"));  // each app its own
}

class SecureFieldFocusTest : public testsupport::WorldTest {
 protected:
  void TearDown() override {
    platform::Workspace::resetSecureFieldRefocusForTesting();
    WorldTest::TearDown();
  }
  // The user goes to the browser and later clicks back into the program.
  void comeBack() {
    const pid_t other = driver.launchApp("com.example.Browser", "Browser");
    driver.activateApp(other);
    driver.activateApp(platform::ProcessInfo::processIdentifier());
  }
  void clickInto(const platform::View& view) {
    const platform::Rect global = platform::ScreenSpace::globalFromAppKit(view.convertToScreen(view.bounds()), 900);
    driver.postClick(platform::Point{global.midX(), global.midY()});
  }
  static bool secure() { return platform::SecureInput::isSecureEventInputEnabled(); }
};

TEST_F(SecureFieldFocusTest, ReleasingEndsSecureInputUntilTheNextActivationGivesTheFocusBack) {
  platform::SharedApplication::activateIgnoringOtherApps();
  platform::Window sheet(platform::Rect::make(100, 100, 300, 200), platform::WindowStyle::titled);
  auto& password = sheet.contentView()->addSubview(platform::SecureTextField::make("secret"));
  password.setFrame(platform::Rect::make(20, 40, 200, 22));
  sheet.makeKeyAndOrderFront();
  clickInto(password);
  ASSERT_EQ(sheet.firstResponder(), &password);
  EXPECT_TRUE(secure()) << "a password field with the keyboard keeps secure input on";

  platform::Workspace::releaseSecureFieldFocus();
  EXPECT_EQ(sheet.firstResponder(), nullptr);
  EXPECT_FALSE(secure());
  EXPECT_TRUE(platform::Workspace::hasPendingSecureFieldRefocusForTesting());

  comeBack();
  EXPECT_EQ(sheet.firstResponder(), &password);
  EXPECT_TRUE(secure());
  EXPECT_FALSE(platform::Workspace::hasPendingSecureFieldRefocusForTesting());
}

TEST_F(SecureFieldFocusTest, APlainFieldIsLeftAloneAndAnotherFocusWins) {
  platform::SharedApplication::activateIgnoringOtherApps();
  platform::Window sheet(platform::Rect::make(100, 100, 300, 200), platform::WindowStyle::titled);
  auto& plain = sheet.contentView()->addSubview(platform::TextField::field("name"));
  plain.setFrame(platform::Rect::make(20, 100, 200, 22));
  auto& password = sheet.contentView()->addSubview(platform::SecureTextField::make("secret"));
  password.setFrame(platform::Rect::make(20, 40, 200, 22));
  sheet.makeKeyAndOrderFront();
  clickInto(plain);
  ASSERT_EQ(sheet.firstResponder(), &plain);
  platform::Workspace::releaseSecureFieldFocus();
  EXPECT_EQ(sheet.firstResponder(), &plain);
  EXPECT_FALSE(platform::Workspace::hasPendingSecureFieldRefocusForTesting());

  clickInto(password);
  platform::Workspace::releaseSecureFieldFocus();
  // The user clicks into the other field before the program is active again.
  clickInto(plain);
  comeBack();
  EXPECT_EQ(sheet.firstResponder(), &plain);

  // A field that left its window meanwhile does not come back either, and nothing dangles.
  clickInto(password);
  platform::Workspace::releaseSecureFieldFocus();
  auto removed = password.removeFromSuperview();
  removed.reset();
  comeBack();
  EXPECT_EQ(sheet.firstResponder(), nullptr);
  EXPECT_FALSE(secure());
}

}  // namespace
