#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/MainMenu.h"
#include "platform/Menu.h"
#include "platform/SearchField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

constexpr std::uint16_t kR = 15;
constexpr std::uint16_t kQ = 12;

class KeyWindow : public Window {
 public:
  using Window::Window;
  bool canBecomeKey() const override { return true; }
};

// Answers nothing; notes how each key equivalent reads under the two masks.
class ShortcutProbe : public View {
 public:
  using View::View;
  struct Seen {
    std::string characters;
    std::uint64_t flags = 0;
    bool exactlyCommand = false;       // the device-independent flags are Command alone
    bool commandAmongTheFour = false;  // of Shift, Control, Option and Command, Command alone
  };
  bool performKeyEquivalent(const Event& event) override {
    seen.push_back(Seen{event.characters, event.modifierFlags,
                        (event.modifierFlags & ModifierFlag::deviceIndependent) == ModifierFlag::command,
                        (event.modifierFlags & ModifierFlag::shiftControlOptionCommand) == ModifierFlag::command});
    return false;
  }
  std::vector<Seen> seen;
};

class CapsLockKeysTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.addDisplay(Rect::make(0, 0, 1440, 900));
    window = std::make_unique<KeyWindow>(Rect::make(0, 700, 300, 100), WindowStyle::borderless);
    auto content = std::make_unique<View>(Rect::make(0, 0, 300, 100));
    probe = &content->addSubview(std::make_unique<ShortcutProbe>(Rect::make(0, 0, 10, 10)));
    auto made = std::make_unique<SearchField>();
    made->setFrame(Rect::make(10, 40, 200, 22));
    field = &content->addSubview(std::move(made));
    auto save = std::make_unique<Button>("Save", [this] { ++saves; });
    save->setFrame(Rect::make(220, 40, 60, 22));
    save->setKeyEquivalent("s");
    save->setKeyEquivalentModifierMask(ModifierFlag::command);
    content->addSubview(std::move(save));
    window->setContentView(std::move(content));
    window->makeKeyAndOrderFront();
    driver.activateApp(::getpid());
    window->makeFirstResponder(field);
  }
  void TearDown() override {
    MainMenu::set(nullptr);
    window.reset();
    WorldTest::TearDown();
  }

  std::unique_ptr<KeyWindow> window;
  ShortcutProbe* probe = nullptr;
  SearchField* field = nullptr;
  int saves = 0;
};

TEST_F(CapsLockKeysTest, TheLatchedKeyRidesOnEveryPressAndCapitalisesLettersButNotShortcuts) {
  driver.setCapsLock(true);
  driver.pressKey(KeyCode::a);
  EXPECT_EQ(field->stringValue(), "A");
  driver.pressKey(kR, ModifierFlag::command);
  ASSERT_FALSE(probe->seen.empty());
  EXPECT_EQ(probe->seen.back().characters, "r") << "the Command table of the layout ignores caps lock";
  EXPECT_EQ(probe->seen.back().flags, ModifierFlag::command | ModifierFlag::capsLock);
  const auto delivered = driver.deliveredKeyEvents();
  ASSERT_FALSE(delivered.empty());
  EXPECT_NE(delivered.back().flags & ModifierFlag::capsLock, 0u);

  driver.setCapsLock(false);
  driver.pressKey(KeyCode::a);
  EXPECT_EQ(field->stringValue(), "Aa");
  driver.pressKey(kR, ModifierFlag::command);
  EXPECT_EQ(probe->seen.back().flags, ModifierFlag::command);
  // The keyboard's own flags: an arrow is a keypad and fn key, Forward Delete an fn key.
  driver.pressKey(KeyCode::upArrow);
  EXPECT_EQ(driver.deliveredKeyEvents().back().flags, ModifierFlag::numericPad | ModifierFlag::function);
  driver.pressKey(KeyCode::forwardDelete, ModifierFlag::shift);
  EXPECT_EQ(driver.deliveredKeyEvents().back().flags, ModifierFlag::shift | ModifierFlag::function);
}

// "Exactly Command" against the device-independent flags fails with caps lock, the keypad, help
// or fn; "Command alone among Shift, Control, Option and Command" holds through all of them.
TEST_F(CapsLockKeysTest, ExactlyCommandFailsWithCapsLockWhileCommandAmongTheFourHolds) {
  struct Case {
    const char* name;
    bool capsLock;
    std::uint64_t flags;
    bool exactlyCommand;
    bool commandAmongTheFour;
  };
  const Case cases[] = {
      {"Command", false, ModifierFlag::command, true, true},
      {"Command with caps lock", true, ModifierFlag::command, false, true},
      {"Command with the keypad flag", false, ModifierFlag::command | ModifierFlag::numericPad, false, true},
      {"Command with fn", false, ModifierFlag::command | ModifierFlag::function, false, true},
      {"Command with help", false, ModifierFlag::command | ModifierFlag::help, false, true},
      {"Command with the left-hand key bit", false, ModifierFlag::command | 0x8, true, true},
      {"Command and Shift with caps lock", true, ModifierFlag::command | ModifierFlag::shift, false, false},
      {"Command and Option", false, ModifierFlag::command | ModifierFlag::option, false, false},
  };
  for (const Case& c : cases) {
    driver.setCapsLock(c.capsLock);
    probe->seen.clear();
    driver.pressKey(kR, c.flags);
    ASSERT_FALSE(probe->seen.empty()) << c.name;
    EXPECT_EQ(probe->seen.back().exactlyCommand, c.exactlyCommand) << c.name;
    EXPECT_EQ(probe->seen.back().commandAmongTheFour, c.commandAmongTheFour) << c.name;
  }
  EXPECT_EQ(ModifierFlag::help, 1u << 22);
  EXPECT_EQ(ModifierFlag::deviceIndependent & 0xFFFF, 0u);
}

TEST_F(CapsLockKeysTest, MenusButtonsAndSearchFieldsTakeTheirKeysWithCapsLockOn) {
  int quits = 0;
  auto app = std::make_unique<Menu>("Quorvel");
  app->addItem("Quit", [&](MenuItem&) { ++quits; }, "q");
  auto menu = std::make_unique<Menu>("Main");
  menu->addItem("Quorvel").setSubmenu(std::move(app));
  MainMenu::set(std::move(menu));
  std::vector<SearchFieldCommand> commands;
  field->setCommandHandler([&](SearchFieldCommand command) {
    commands.push_back(command);
    return true;
  });

  driver.setCapsLock(true);
  driver.pressKey(kQ, ModifierFlag::command);
  driver.pressKey(1, ModifierFlag::command);  // S
  driver.pressKey(KeyCode::downArrow);
  driver.pressKey(KeyCode::escape);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(commands,
            (std::vector<SearchFieldCommand>{SearchFieldCommand::moveDown, SearchFieldCommand::cancelOperation}));

  // Another of the four still counts.
  driver.pressKey(kQ, ModifierFlag::command | ModifierFlag::shift);
  driver.pressKey(KeyCode::escape, ModifierFlag::shift);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(commands.size(), 2u);
}

}  // namespace
