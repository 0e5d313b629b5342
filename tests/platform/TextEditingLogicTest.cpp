#include "platform/TextEditingLogic.h"

#include "platform/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <vector>

namespace {

namespace Edit = platform::TextEditingLogic;
using platform::ModifierFlag::command;
using platform::ModifierFlag::control;
using platform::ModifierFlag::option;
using platform::ModifierFlag::shift;

// Which keys are editing commands and which are left to typing, the menus or the owner; keys are
// given by their characters ignoring modifiers.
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
      {"Command-Option-C is another command", 8, "c", command | option, std::nullopt},
      {"Control-N goes down a line, to the end", 45, "n", control, K{Edit::Command::move, Edit::Move::lineEnd, Edit::Extend::no}},
      {"Control-P goes up a line, to the start", 35, "p", control,
       K{Edit::Command::move, Edit::Move::lineStart, Edit::Extend::no}},
      {"Control-Option-N is another key", 45, "n", control | option, std::nullopt},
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

namespace {

// After typing into or deleting from text where the new neighbours join into one character,
// the insertion point is on a boundary: after the whole joined character.
TEST(TextEditingLogicTest, AfterEveryEditTheCaretIsOnACharacterBoundary) {
  const std::string acute = "\u0301";         // combining acute accent, 2 bytes
  const std::string zwj = "\u200D";           // zero width joiner, 3 bytes
  const std::string hangulLead = "\u1100";    // choseong kiyeok, 3 bytes
  const std::string hangulVowel = "\u1161";   // jungseong a, 3 bytes
  const std::string indicatorF = "\U0001F1EB";  // regional indicator F, 4 bytes
  const std::string indicatorR = "\U0001F1F7";  // regional indicator R, 4 bytes
  struct Case {
    const char* what;
    std::string text;
    Edit::Selection selection;
    std::string inserted;
    std::string expected;
    std::size_t caret;  // bytes, counted from the characters' sizes above
  };
  const std::vector<Case> cases = {
      {"e before an accent takes it", acute + "x", Edit::Selection::at(0), "e", "e" + acute + "x", 3},
      {"a letter before a joiner", zwj + "x", Edit::Selection::at(0), "a", "a" + zwj + "x", 4},
      {"a Hangul lead before its vowel", hangulVowel, Edit::Selection::at(0), hangulLead, hangulLead + hangulVowel, 6},
      {"an indicator before another makes a flag", "a" + indicatorR, Edit::Selection::at(1), indicatorF,
       "a" + indicatorF + indicatorR, 9},
      {"a selection replaced by a lead before a vowel", "ab" + hangulVowel, {1, 2}, hangulLead,
       "a" + hangulLead + hangulVowel, 7},
      {"a paste of two letters before an accent", acute, Edit::Selection::at(0), "ce", "ce" + acute, 4},
      {"nothing joins: the caret right after", "xy", Edit::Selection::at(1), "e", "xey", 2},
  };
  for (const Case& c : cases) {
    const Edit::State typed = Edit::replacingSelection({c.text, c.selection}, c.inserted);
    EXPECT_EQ(typed.text, c.expected) << c.what;
    EXPECT_EQ(typed.selection, Edit::Selection::at(c.caret)) << c.what;
    // Delete then takes the character before the caret, the joined one included.
    const Edit::State deleted = Edit::deletingBackward(typed);
    EXPECT_LT(deleted.text.size(), typed.text.size()) << c.what;
  }
  // Deleting what stood between a Hangul lead and its vowel joins them: after the new syllable.
  const Edit::State joined = Edit::deletingBackward({hangulLead + "X" + hangulVowel, Edit::Selection::at(4)});
  EXPECT_EQ(joined.text, hangulLead + hangulVowel);
  EXPECT_EQ(joined.selection, Edit::Selection::at(6));
}

// The boundary lookups look only around their offset; every answer is checked against one full
// pass of ICU's iterators over the whole text.
TEST(TextEditingLogicTest, LookupsAroundAnOffsetAgreeWithAFullPass) {
  struct Pass {
    std::vector<std::size_t> bounds;  // 0 and the size included
    std::vector<bool> isWord;         // of the piece ending at each bound after the first
  };
  const auto fullPass = [](const std::string& text, bool words) {
    Pass pass{{0}, {}};
    UErrorCode status = U_ZERO_ERROR;
    UText* utf8 = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> it(words ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
                                                 : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    it->setText(utf8, status);
    for (std::int32_t at = it->next(); at != icu::BreakIterator::DONE; at = it->next()) {
      pass.bounds.push_back(static_cast<std::size_t>(at));
      pass.isWord.push_back(it->getRuleStatus() != UBRK_WORD_NONE);
    }
    utext_close(utf8);
    return pass;
  };
  const std::vector<std::string> pieces = {"a", "b", " ", ",", "\u0301", "\u200D", "\u1100", "\u1161", "\u11A8",
                                           "\U0001F1EB", "\U0001F1F7", "\U0001F469", "\U0001F3FD", "\u00e9", "42",
                                           "\u4e2d", "\r", "\n", "'"};
  std::mt19937 random(103105);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    const Pass characters = fullPass(text, false);
    const Pass words = fullPass(text, true);
    const auto& cb = characters.bounds;
    const auto& wb = words.bounds;
    for (std::size_t offset = 0; offset <= text.size() + 1; ++offset) {
      const std::size_t o = std::min(offset, text.size());
      const auto after = std::ranges::upper_bound(cb, o);
      const std::size_t atOrBefore = *(after - 1);
      const std::size_t atOrAfter = *std::ranges::lower_bound(cb, o);
      const std::size_t previous = o == 0 ? 0 : *(std::ranges::lower_bound(cb, o) - 1);
      const std::size_t next = after == cb.end() ? text.size() : *after;
      EXPECT_EQ(Edit::characterStartAtOrBefore(text, offset), atOrBefore) << text << " @" << offset;
      EXPECT_EQ(Edit::characterEndAtOrAfter(text, offset), atOrAfter) << text << " @" << offset;
      EXPECT_EQ(Edit::previousCharacter(text, offset), previous) << text << " @" << offset;
      EXPECT_EQ(Edit::nextCharacter(text, offset), next) << text << " @" << offset;
      EXPECT_EQ(Edit::clamped(text, {offset, 0}), (Edit::Selection{atOrBefore, 0})) << text << " @" << offset;

      // Words: the last word piece starting before the offset, the first ending after it, and
      // what a double click takes (the piece there, or the word just before a non-word piece).
      std::size_t wordStart = 0;
      std::size_t wordEnd = text.size();
      for (std::size_t i = 0; i + 1 < wb.size(); ++i) {
        if (words.isWord[i] && wb[i] < offset) wordStart = wb[i];
      }
      for (std::size_t i = 0; i + 1 < wb.size(); ++i) {
        if (words.isWord[i] && wb[i + 1] > offset) {
          wordEnd = wb[i + 1];
          break;
        }
      }
      std::size_t piece = wb.size() - 2;
      for (std::size_t i = 0; i + 1 < wb.size(); ++i) {
        if (offset < wb[i + 1]) {
          piece = i;
          if (offset == wb[i] && i > 0 && !words.isWord[i] && words.isWord[i - 1]) piece = i - 1;
          break;
        }
      }
      EXPECT_EQ(Edit::previousWordStart(text, offset), wordStart) << text << " @" << offset;
      EXPECT_EQ(Edit::nextWordEnd(text, offset), wordEnd) << text << " @" << offset;
      EXPECT_EQ(Edit::wordAt(text, offset), (Edit::Selection{wb[piece], wb[piece + 1]})) << text << " @" << offset;
    }
  }
}

}  // namespace
