#include "platform/MainMenu.h"
#include "platform/Menu.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/SystemServices.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

class MainMenuTest : public testsupport::WorldTest {
 protected:
  void TearDown() override {
    platform::MainMenu::set(nullptr);
    platform::Volumes::resetForTesting();
    WorldTest::TearDown();
  }
};

TEST_F(MainMenuTest, KeyEquivalentsReachTheMainMenuAndHiddenItemsOnlyWhenAllowed) {
  int closes = 0;
  int hiddenPlain = 0;
  auto file = std::make_unique<platform::Menu>("File");
  auto& close = file->addItem("Close", [&](platform::MenuItem&) { ++closes; }, "w");
  close.setHidden(true);
  close.setAllowsKeyEquivalentWhenHidden(true);
  file->addItem("Secret", [&](platform::MenuItem&) { ++hiddenPlain; }, "e").setHidden(true);
  auto menu = std::make_unique<platform::Menu>("Main");
  menu->addItem("File").setSubmenu(std::move(file));
  platform::MainMenu::set(std::move(menu));

  platform::Window window(platform::Rect::make(100, 100, 300, 200), platform::WindowStyle::titled);
  window.makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  driver.postKey(13, "w", platform::ModifierFlag::command);
  driver.postKey(14, "e", platform::ModifierFlag::command);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(hiddenPlain, 0);
}

TEST_F(MainMenuTest, VolumesAnswerFromSimulatedMountsElseTheFileSystem) {
  platform::Volumes::mountForTesting("/Volumes/Quorvel", true);
  platform::Volumes::mountForTesting("/Volumes/Work", false);
  EXPECT_EQ(platform::Volumes::isReadOnly("/Volumes/Quorvel/Quorvel.app"), true);
  EXPECT_EQ(platform::Volumes::isReadOnly("/Volumes/Work/Quorvel.app"), false);
  EXPECT_EQ(platform::Volumes::isReadOnly("/Volumes/QuorvelOther/x"), std::nullopt);
  EXPECT_EQ(platform::Volumes::isReadOnly(home()), false);
}

}  // namespace
