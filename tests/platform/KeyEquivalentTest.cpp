#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/MainMenu.h"
#include "platform/Menu.h"
#include "platform/ProcessInfo.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr std::uint16_t kY = 16;
constexpr std::uint16_t kK = 40;
constexpr std::uint16_t kJ = 38;
constexpr std::uint64_t kOptionCommand = ModifierFlag::option | ModifierFlag::command;

// A view that hears every key equivalent offered to the window and takes none.
class KeyListener : public View {
 public:
  using View::View;
  bool acceptsFirstResponder() const override { return true; }
  bool performKeyEquivalent(const Event& event) override {
    offered.push_back(event.charactersIgnoringModifiers);
    return false;
  }
  bool keyDown(const Event& event) override {
    keyDowns.push_back(event.charactersIgnoringModifiers);
    return true;
  }
  std::vector<std::string> offered;
  std::vector<std::string> keyDowns;
};

class KeyEquivalentTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    auto edit = std::make_unique<Menu>("Edit");
    edit->addItem("Keep", [this](MenuItem&) { ++kept; }, "k").setKeyEquivalentModifierMask(kOptionCommand);
    auto menu = std::make_unique<Menu>("Main");
    menu->addItem("Edit").setSubmenu(std::move(edit));
    MainMenu::set(std::move(menu));
    View& content = *window.contentView();
    button = &content.addSubview(std::make_unique<Button>("Yes", [this] { ++pressed; }));
    button->setFrame(Rect::make(20, 20, 80, 24));
    button->setKeyEquivalent("y");
    button->setKeyEquivalentModifierMask(kOptionCommand);
    listener = &content.addSubview(std::make_unique<KeyListener>(Rect::make(120, 20, 80, 24)));
    window.makeKeyAndOrderFront();
    window.makeFirstResponder(listener);
    driver.activateApp(ProcessInfo::processIdentifier());
  }
  void TearDown() override {
    MainMenu::set(nullptr);
    WorldTest::TearDown();
  }

  Window window{Rect::make(100, 300, 320, 80), WindowStyle::titled};
  Button* button = nullptr;
  KeyListener* listener = nullptr;
  int pressed = 0;
  int kept = 0;
};

// Option changes what a key types (Option-Command-Y types "¥", Option-Command-K the dead ring),
// never the key equivalent it stands for.
TEST_F(KeyEquivalentTest, OptionCommandShortcutsReachTheButtonAndTheMenuItemOnce) {
  driver.pressKey(kY, kOptionCommand);
  EXPECT_EQ(pressed, 1);
  driver.pressKey(kK, kOptionCommand);
  EXPECT_EQ(kept, 1);
  driver.pressKey(kY, ModifierFlag::command);
  driver.pressKey(kK, ModifierFlag::command);
  EXPECT_EQ(pressed, 1) << "the mask must match exactly";
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(listener->keyDowns.size() == 2) << "keys nobody took as equivalents go to the first responder";
}

TEST_F(KeyEquivalentTest, AKeyDownIsOfferedOnceToTheWindowsViewsThenToTheMenuThenTyped) {
  driver.pressKey(kJ, ModifierFlag::command);
  EXPECT_EQ(listener->offered, std::vector<std::string>{"j"});
  EXPECT_EQ(listener->keyDowns, std::vector<std::string>{"j"});
  driver.pressKey(kK, kOptionCommand);
  EXPECT_EQ(listener->offered, (std::vector<std::string>{"j", "k"})) << "offered to the views before the menu takes it";
  EXPECT_EQ(listener->keyDowns, std::vector<std::string>{"j"});
  EXPECT_EQ(kept, 1);
}

}  // namespace
