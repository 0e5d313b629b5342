#include "platform/TextEditingLogic.h"

#include "platform/Event.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace Edit = platform::TextEditingLogic;
using platform::ModifierFlag::command;
using platform::ModifierFlag::control;
using platform::ModifierFlag::option;
using platform::ModifierFlag::shift;

// Which keys are editing commands and which are left to typing, the menus or the owner.
TEST(TextEditingLogicTest, KeysBecomeCommandsOnlyWithTheirOwnModifiers) {
  struct Case {
    const char* what;
    std::uint16_t keyCode;
    std::string characters;
    std::uint64_t modifiers;
    std::optional<Edit::KeyCommand> expected;
  };
  using K = Edit::KeyCommand;
  const std::vector<Case> cases = {
      {"Command-V pastes", 9, "v", command, K{Edit::Command::paste}},
      {"Command-Shift-Z redoes", 6, "Z", command | shift, K{Edit::Command::redo}},
      {"Command-Z undoes", 6, "z", command, K{Edit::Command::undo}},
      {"Command-Shift-V is another command", 9, "V", command | shift, std::nullopt},
      {"Command-Option-C is another command", 8, "ç", command | option, std::nullopt},
      {"Option-A types a letter", 0, "å", option, std::nullopt},
      {"Control-Left is the system's", platform::KeyCode::leftArrow, "", control, std::nullopt},
      {"Command-Delete is left to the menus", platform::KeyCode::deleteKey, "\x7f", command, std::nullopt},
      {"Forward Delete", platform::KeyCode::forwardDelete, "", 0, K{Edit::Command::deleteForward}},
      {"Shift-Option-Right", platform::KeyCode::rightArrow, "", shift | option,
       K{Edit::Command::move, Edit::Move::wordRight, Edit::Extend::yes}},
      {"Command-Up to the start", platform::KeyCode::upArrow, "", command,
       K{Edit::Command::move, Edit::Move::lineStart, Edit::Extend::no}},
  };
  for (const Case& c : cases) EXPECT_EQ(Edit::commandForKey(c.keyCode, c.characters, c.modifiers), c.expected) << c.what;
  EXPECT_TRUE(Edit::isInsertableText("\u00e9t\u00e9"));
  EXPECT_FALSE(Edit::isInsertableText("\uF702")) << "an arrow's private-use character";
  EXPECT_FALSE(Edit::isInsertableText("a\tb"));
}

TEST(TextEditingLogicTest, WordsStopAtBlanksAndMarksAndADoubleClickTakesWhatIsThere) {
  const std::string text = "hello, big  world";
  EXPECT_EQ(Edit::previousWordStart(text, text.size()), 12u);
  EXPECT_EQ(Edit::previousWordStart(text, 12), 7u);
  EXPECT_EQ(Edit::previousWordStart(text, 7), 0u) << "over the comma and the blank";
  EXPECT_EQ(Edit::nextWordEnd(text, 0), 5u);
  EXPECT_EQ(Edit::nextWordEnd(text, 5), 10u);
  EXPECT_EQ(Edit::wordAt(text, 8), (Edit::Selection{7, 10}));
  EXPECT_EQ(Edit::wordAt(text, 10), (Edit::Selection{7, 10})) << "just after a word: that word";
  EXPECT_EQ(Edit::wordAt(text, 11), (Edit::Selection{10, 12})) << "inside blanks: the blanks";
  EXPECT_EQ(Edit::wordAt(text, 99), (Edit::Selection{12, 17}));
  EXPECT_EQ(Edit::wordAt(text, 3, Edit::WordBreaks::hidden), (Edit::Selection{0, 17}));
  EXPECT_EQ(Edit::wordAt("", 0), (Edit::Selection{0, 0}));
}

TEST(TextEditingLogicTest, SelectionsAreKeptOnCharacterBoundariesInsideTheText) {
  const std::string text = "a\U0001F1EB\U0001F1F7b";  // a, a flag of two code points, b
  EXPECT_EQ(Edit::characterBoundaries(text), (std::vector<std::size_t>{0, 1, 9, 10}));
  EXPECT_EQ(Edit::clamped(text, {5, 40}), (Edit::Selection{1, 10})) << "into the flag: its start; past the end: the end";
  // The same selection backwards (its caret inside the flag) covers the flag and the b.
  const Edit::State edited = Edit::replacingSelection({text, {40, 5}}, "X");
  EXPECT_EQ(edited.text, "aX");
  EXPECT_EQ(edited.selection, Edit::Selection::at(2));
  EXPECT_EQ(Edit::deletingBackward({"", Edit::Selection::at(0)}).text, "");
}

}  // namespace
