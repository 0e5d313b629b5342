/*
 * Compares the fast paths for ASCII text with ICU's own character breaks. Random texts go through
 * both, and the boundaries, the counts and the prefixes must agree. A second test moves one high
 * byte through every position of a text, so that neither whole words nor the leftover bytes can
 * miss it.
 */
#include "app/UnicodeText.h"

#include <gtest/gtest.h>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The break iterator's own answer, which ASCII text no longer goes through.
std::vector<std::size_t> icuBounds(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // The UText refers to the bytes of text without copying them, so text must outlive it. Positions
  // come back as byte offsets because the source is UTF-8.
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
  iterator->setText(utext, status);
  // Bounds begin with 0 and end with the text size, so n characters give n + 1 entries and empty
  // text gives just {0}.
  std::vector<std::size_t> bounds{0};
  iterator->first();
  for (std::int32_t next = iterator->next(); next != icu::BreakIterator::DONE; next = iterator->next()) {
    bounds.push_back(static_cast<std::size_t>(next));
  }
  iterator.reset();
  utext_close(utext);
  return bounds;
}

TEST(UnicodeTextAsciiTest, AsciiCharactersMatchTheBreakRules) {
  // Control characters, CR LF pairs, a lone CR or LF, and runs that cross the eight-byte words.
  const std::string alphabet = std::string("ab \t\r\n\x01\x7f", 8);
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const auto bounds = icuBounds(text);
    ASSERT_EQ(UnicodeText::characterBounds(text), bounds) << text;
    ASSERT_EQ(UnicodeText::characterCount(text), bounds.size() - 1) << text;
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, bounds.size() / 2, bounds.size() + 3}) {
      // A count that reaches the number of characters takes the whole text. For "ab" the bounds
      // are {0, 1, 2}: a count of 1 ends at byte 1, and a count of 2 ends at the text size.
      const std::size_t end = count + 1 >= bounds.size() ? text.size() : bounds[count];
      ASSERT_EQ(UnicodeText::characterPrefix(text, count), text.substr(0, end)) << text << " @" << count;
    }
  }
}

TEST(UnicodeTextAsciiTest, ByteWordsStillFindHighBytesAnywhere) {
  // 19 bytes are two words of eight and a tail of three, so positions 16 to 18 test the tail.
  for (std::size_t at = 0; at < 19; ++at) {
    std::string text(19, 'x');
    text[at] = '\xC3';
    EXPECT_FALSE(UnicodeText::isAscii(text)) << at;
    EXPECT_FALSE(UnicodeText::isValidUtf8(text)) << at;  // a lead byte with no continuation
  }
  EXPECT_TRUE(UnicodeText::isAscii(std::string(19, 'x')));
  EXPECT_TRUE(UnicodeText::isValidUtf8("0123456789abcdef\u00e9"));
}

}  // namespace
