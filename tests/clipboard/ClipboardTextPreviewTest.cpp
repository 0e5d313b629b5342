#include "clipboard/ClipboardSummaryLogic.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The preview read from the whole text; long texts are now read only as far as they show.
std::string wholeTextPreview(std::string text, std::size_t characters) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\t', ' ');
  const std::string line = TextTrim::whitespace(text);
  if (UnicodeText::characterCount(line) <= characters) return line;
  return UnicodeText::characterPrefix(line, characters) + "\u2026";
}

TEST(ClipboardTextPreviewTest, LongTextsPreviewAsIfReadWhole) {
  // Pieces that stress the cut: white space runs at either end, CR before a line feed, accents
  // that join the letter before, flags of two scalars, wide scripts, and a broken sequence.
  const std::vector<std::string> pieces = {"a", "word ", " ", "\t", "\n", "\r\n", "\u00A0", "e\u0301",
                                           "\u0301", "\U0001F1EB\U0001F1F7", "\u6F22", "\xE2\x82"};
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 260);
    const bool padded = random() % 3 == 0;
    if (padded) text.append(random() % 200, ' ');
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    if (random() % 3 == 0) text.append(random() % 200, random() % 2 ? ' ' : '\n');
    // Quick search's summaries show 64 characters, the panel's rows 90.
    ASSERT_EQ(ClipboardSummaryLogic::textPreview(text), wholeTextPreview(text, 64)) << "round " << round;
    ASSERT_EQ(ClipboardSummaryLogic::textPreview(text, 90), wholeTextPreview(text, 90)) << "round " << round;
  }
}

TEST(ClipboardTextPreviewTest, TheCutFallsWhereTheWholeTextPutsIt) {
  const std::string letters(64, 'x');
  struct Case {
    std::string text;
    std::string preview;
  };
  const std::vector<Case> cases = {
      // Exactly 64 characters and then only white space: no ellipsis.
      {std::string(150, ' ') + letters + std::string(150, '\n'), letters},
      // The 65th character is an accent on the 64th: it stays with its letter.
      {letters.substr(1) + "e\u0301" + std::string(200, 'y'), letters.substr(1) + "e\u0301\u2026"},
      // A long run of white space inside, then more text: the cut is past 64 characters.
      {letters + std::string(300, ' ') + "z", letters + "\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipboardSummaryLogic::textPreview(c.text), c.preview);
}

}  // namespace
