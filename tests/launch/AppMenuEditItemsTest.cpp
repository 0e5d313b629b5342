#include "launch/AppMenuActions.h"

#include "platform/Event.h"
#include "platform/MainMenu.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/ProcessInfo.h"
#include "platform/TextField.h"
#include "platform/TextView.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The main menu installed as the program does, over a window with a field that has the keyboard.
class AppMenuEditItemsTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    platform::MainMenu::set(actions.makeMainMenu());
    window = std::make_unique<platform::Window>(platform::Rect::make(100, 400, 320, 200), platform::WindowStyle::titled);
    auto made = platform::TextField::field();
    made->setFrame(platform::Rect::make(20, 150, 280, 24));
    field = &window->contentView()->addSubview(std::move(made));
    window->makeKeyAndOrderFront();
    driver.activateApp(platform::ProcessInfo::processIdentifier());
    window->makeFirstResponder(field);
  }
  void TearDown() override {
    platform::MainMenu::set(nullptr);
    window.reset();
    WorldTest::TearDown();
  }
  // Chooses an Edit item with the pointer: no key event comes with it.
  void choose(const std::string& title) {
    platform::Menu* edit = platform::MainMenu::current()->item(1)->submenu();
    for (std::size_t i = 0; i < edit->numberOfItems(); ++i) {
      if (edit->item(i)->title() == title) {
        ASSERT_TRUE(edit->performActionForItem(i)) << title;
        return;
      }
    }
    FAIL() << "no Edit item " << title;
  }

  AppMenuActions actions{[] {}, [] {}};
  std::unique_ptr<platform::Window> window;
  platform::TextField* field = nullptr;
};

TEST_F(AppMenuEditItemsTest, TheEditItemsChosenWithThePointerReachTheFocusedField) {
  driver.anotherApplicationCopiesText("bob@example.com");
  choose("Paste");
  EXPECT_EQ(field->stringValue(), "bob@example.com");
  choose("Select All");
  EXPECT_EQ(field->selection(), (platform::TextField::Selection{0, 15}));
  choose("Cut");
  EXPECT_EQ(field->stringValue(), "");
  EXPECT_EQ(platform::Pasteboard::general().string(), "bob@example.com");
  choose("Undo");
  EXPECT_EQ(field->stringValue(), "bob@example.com");
  choose("Redo");
  EXPECT_EQ(field->stringValue(), "");
}

TEST_F(AppMenuEditItemsTest, CommandKeysGoThroughTheMenuToTheFieldOrToAnyOtherView) {
  driver.anotherApplicationCopiesText("ann@example.com");
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command);
  EXPECT_EQ(field->stringValue(), "ann@example.com");
  driver.pressKey(platform::KeyCode::a, platform::ModifierFlag::command);
  driver.pressKey(8, platform::ModifierFlag::command);  // C
  driver.pressKey(platform::KeyCode::rightArrow);
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command);
  EXPECT_EQ(field->stringValue(), "ann@example.comann@example.com");
  driver.pressKey(6, platform::ModifierFlag::command);  // Z
  EXPECT_EQ(field->stringValue(), "ann@example.com");

  // A text view is no field: it gets the key that chose the item, as before.
  auto& notes = window->contentView()->addSubview(std::make_unique<platform::TextView>(platform::Rect::make(20, 20, 280, 100)));
  notes.setRichText(false);
  window->makeFirstResponder(&notes);
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command);
  EXPECT_EQ(notes.string(), "ann@example.com");
}

}  // namespace
