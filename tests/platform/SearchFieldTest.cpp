#include "platform/SearchField.h"

#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

using Strings = std::vector<std::string>;

// A borderless window that takes the keyboard, at the top left of the 900 pt display.
class SearchFieldWindow : public Window {
 public:
  using Window::Window;
  bool canBecomeKey() const override { return true; }
};

class SearchFieldTest : public testsupport::WorldTest {
 protected:
  static constexpr double kWindowHeight = 100;

  void SetUp() override {
    WorldTest::SetUp();
    window = std::make_unique<SearchFieldWindow>(Rect::make(0, 900 - kWindowHeight, 300, kWindowHeight), WindowStyle::borderless);
    auto content = std::make_unique<View>(Rect::make(0, 0, 300, kWindowHeight));
    auto made = std::make_unique<SearchField>();
    made->setFrame(Rect::make(10, 40, 200, 22));
    made->setAction([this] { sent.push_back(field->stringValue()); });
    made->setOnTextChange([this] { ++changes; });
    field = &content->addSubview(std::move(made));
    window->setContentView(std::move(content));
    window->makeKeyAndOrderFront();
    driver.activateApp(::getpid());
    window->makeFirstResponder(field);
  }
  void TearDown() override {
    window.reset();
    WorldTest::TearDown();
  }
  // The middle of the clear button in global space (top-left, y down).
  Point clearButtonOnScreen() const {
    const Rect zone = field->clearButtonRect();
    const double fieldTop = kWindowHeight - field->frame().maxY();
    return {field->frame().minX() + zone.midX(), fieldTop + field->frame().height() / 2};
  }

  std::unique_ptr<SearchFieldWindow> window;
  SearchField* field = nullptr;
  Strings sent;
  int changes = 0;
};

TEST_F(SearchFieldTest, TypingSendsTheActionOnceThePauseIsOver) {
  driver.typeText("lun");
  driver.advance(SearchField::kTypingPause - 0.1);
  driver.typeText("ch");
  EXPECT_TRUE(sent.empty()) << "a key within the pause starts it again";
  driver.advance(SearchField::kTypingPause - 0.1);
  EXPECT_TRUE(sent.empty());
  driver.advance(0.2);
  EXPECT_EQ(sent, Strings{"lunch"});
  EXPECT_EQ(changes, 5) << "every keystroke still reaches the text-change callback";
  driver.advance(5);
  EXPECT_EQ(sent, Strings{"lunch"}) << "one pause, one send";
}

TEST_F(SearchFieldTest, EmptyingTheFieldSendsAtOnceAndEditsThatChangeNothingSendNothing) {
  driver.typeText("ab");
  driver.pressKey(KeyCode::deleteKey);
  EXPECT_TRUE(sent.empty()) << "text is left: the pause still runs";
  driver.pressKey(KeyCode::deleteKey);
  EXPECT_EQ(sent, Strings{""}) << "cleared: sent without waiting";
  EXPECT_FALSE(field->hasPendingAction()) << "the typing before it is owed nothing";
  driver.pressKey(KeyCode::deleteKey);
  driver.advance(5);
  EXPECT_EQ(sent, Strings{""}) << "Delete in an empty field changes nothing";

  // Text the program puts in sends nothing and drops a send still waiting.
  driver.typeText("x");
  field->setStringValue("from the program");
  driver.advance(5);
  EXPECT_EQ(sent, Strings{""});
}

TEST_F(SearchFieldTest, TheClearButtonShowsWithTextAndClearsSendsAndKeepsTheFocus) {
  EXPECT_FALSE(field->showsClearButton());
  driver.postClick(clearButtonOnScreen());
  EXPECT_TRUE(sent.empty()) << "no button without text";

  driver.typeText("lunch");
  ASSERT_TRUE(field->showsClearButton());
  driver.postClick(clearButtonOnScreen());
  EXPECT_EQ(field->stringValue(), "");
  EXPECT_EQ(sent, Strings{""}) << "the click sends at once, and the pending send is dropped";
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(window->firstResponder(), field);
  driver.advance(5);
  EXPECT_EQ(sent, Strings{""});
  driver.typeText("x");
  EXPECT_EQ(field->stringValue(), "x") << "typing goes on in the same field";

  // A click on the text, left of the button, is no clear.
  driver.postClick({field->frame().minX() + 40, clearButtonOnScreen().y});
  EXPECT_EQ(field->stringValue(), "x");
}

TEST_F(SearchFieldTest, ReturnSendsAtOnceAndOnlyPlainEscapeIsTheCancelCommand) {
  std::vector<SearchFieldCommand> commands;
  bool takesReturn = false;
  field->setCommandHandler([&](SearchFieldCommand command) {
    commands.push_back(command);
    return command != SearchFieldCommand::insertNewline || takesReturn;
  });
  driver.typeText("lunch");
  driver.pressKey(KeyCode::returnKey);
  EXPECT_EQ(field->stringValue(), "lunch") << "Return puts no line break in the field";
  EXPECT_EQ(sent, Strings{"lunch"}) << "Return the owner leaves alone sends at once";
  driver.advance(5);
  EXPECT_EQ(sent, Strings{"lunch"}) << "and nothing more after the pause";

  takesReturn = true;
  driver.pressKey(KeyCode::returnKey);
  EXPECT_EQ(sent, Strings{"lunch"}) << "a Return the owner takes sends nothing";

  commands.clear();
  driver.pressKey(KeyCode::escape, ModifierFlag::option);
  driver.pressKey(KeyCode::escape, ModifierFlag::shift);
  EXPECT_TRUE(commands.empty()) << "Escape with a modifier is no cancel";
  driver.pressKey(KeyCode::escape);
  EXPECT_EQ(commands, std::vector<SearchFieldCommand>{SearchFieldCommand::cancelOperation});
  EXPECT_EQ(field->stringValue(), "lunch");
}

// The text system binds Control-N and Control-P to down and up: the owner hears them as the
// arrows; with Option or Command they are other keys, and unheard they move the caret as the arrows do.
TEST_F(SearchFieldTest, ControlNAndControlPAreTheDownAndUpCommands) {
  constexpr std::uint16_t kN = 45;
  constexpr std::uint16_t kP = 35;
  std::vector<SearchFieldCommand> commands;
  bool takes = true;
  field->setCommandHandler([&](SearchFieldCommand command) {
    commands.push_back(command);
    return takes;
  });
  driver.typeText("lunch");
  driver.pressKey(kN, ModifierFlag::control);
  driver.pressKey(kP, ModifierFlag::control);
  driver.pressKey(KeyCode::downArrow);
  driver.pressKey(kN, ModifierFlag::control | ModifierFlag::option);
  driver.pressKey(kP, ModifierFlag::control | ModifierFlag::command);
  EXPECT_EQ(commands, (std::vector<SearchFieldCommand>{SearchFieldCommand::moveDown, SearchFieldCommand::moveUp,
                                                       SearchFieldCommand::moveDown}));
  EXPECT_EQ(field->stringValue(), "lunch") << "none of them types";

  takes = false;
  driver.pressKey(kP, ModifierFlag::control);
  driver.typeText("x");
  driver.pressKey(kN, ModifierFlag::control);
  driver.typeText("y");
  EXPECT_EQ(field->stringValue(), "xlunchy") << "left to the field, up goes to the start and down to the end";
}

TEST_F(SearchFieldTest, TheClearButtonIsDrawnOnlyWhileThereIsText) {
  // Ink in the middle of the clear button's zone, clear of the border and the focus ring.
  const auto inkInClearZone = [&] {
    const ImageRef picture = field->renderToImage(1);
    const Rect zone = field->clearButtonRect();
    int dark = 0;
    for (int y = 4; y < 18; ++y) {
      for (int x = static_cast<int>(zone.minX()) + 4; x < static_cast<int>(zone.maxX()) - 4; ++x) {
        if (picture->pixel(x, y).r < 180) ++dark;
      }
    }
    return dark;
  };
  EXPECT_EQ(inkInClearZone(), 0);
  driver.typeText("lunch");
  EXPECT_GT(inkInClearZone(), 10) << "the x in a circle";
  driver.pressKey(KeyCode::deleteKey);
  field->setStringValue("");
  EXPECT_EQ(inkInClearZone(), 0);
}

}  // namespace
