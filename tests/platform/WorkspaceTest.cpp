#include "platform/Workspace.h"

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

}  // namespace
