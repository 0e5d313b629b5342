#include "platform/MainMenu.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/SecureTextField.h"
#include "platform/TextField.h"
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

TEST_F(MainMenuTest, FirstResponderItemsAreOnWhileTheKeyWindowsFieldCanDoThem) {
  using Command = platform::TextEditingLogic::Command;
  auto edit = std::make_unique<platform::Menu>("Edit");
  for (const auto& [title, command, key] : {std::tuple{"Undo", Command::undo, "z"}, std::tuple{"Cut", Command::cut, "x"},
                                            std::tuple{"Copy", Command::copy, "c"}, std::tuple{"Paste", Command::paste, "v"},
                                            std::tuple{"Select All", Command::selectAll, "a"}}) {
    edit->addItem(platform::MainMenu::firstResponderItem(title, command, key));
  }
  platform::Menu& menu = *edit;
  auto main = std::make_unique<platform::Menu>("Main");
  main->addItem("Edit").setSubmenu(std::move(edit));
  platform::MainMenu::set(std::move(main));
  // Undo, Cut, Copy, Paste, Select All, as the menu shows them when it opens.
  const auto enabled = [&menu] {
    platform::MainMenu::enableFirstResponderItems(menu);
    std::vector<bool> out;
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) out.push_back(menu.item(i)->isEnabled());
    return out;
  };
  using States = std::vector<bool>;
  EXPECT_EQ(enabled(), (States{false, false, false, false, false})) << "no key window";

  platform::Pasteboard::general().clearContents();
  platform::Window window(platform::Rect::make(100, 100, 300, 200), platform::WindowStyle::titled);
  auto& field = window.contentView()->addSubview(platform::TextField::field(""));
  field.setFrame(platform::Rect::make(20, 120, 200, 22));
  auto& password = window.contentView()->addSubview(platform::SecureTextField::make(""));
  password.setFrame(platform::Rect::make(20, 40, 200, 22));
  window.makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  EXPECT_EQ(enabled(), (States{false, false, false, false, false})) << "a first responder that edits no text";

  const auto clickInto = [this](const platform::View& view) {
    const platform::Rect global = platform::ScreenSpace::globalFromAppKit(view.convertToScreen(view.bounds()), 900);
    driver.postClick(platform::Point{global.midX(), global.midY()});
  };
  clickInto(field);
  ASSERT_EQ(window.firstResponder(), &field);
  EXPECT_EQ(enabled(), (States{false, false, false, false, true})) << "an empty field, an empty pasteboard";
  driver.typeText("hello");
  EXPECT_EQ(enabled(), (States{true, false, false, false, true})) << "typing can be undone; nothing is selected";
  driver.postKey(0, "a", platform::ModifierFlag::command);
  EXPECT_EQ(enabled(), (States{true, true, true, false, true}));
  driver.postKey(8, "c", platform::ModifierFlag::command);
  EXPECT_EQ(platform::Pasteboard::general().string(), std::optional<std::string>("hello"));
  EXPECT_EQ(enabled(), (States{true, true, true, true, true}));

  // A password field never gives its text away.
  clickInto(password);
  driver.typeText("secret");
  driver.postKey(0, "a", platform::ModifierFlag::command);
  EXPECT_EQ(enabled(), (States{true, false, false, true, true}));
}

}  // namespace
