/*
 * Checks the text helpers on short samples with known answers: splitting and joining, cutting by
 * user-visible characters, measuring scalars, classifying them, changing case, comparing normal
 * forms and trimming. The samples mix ASCII with accents, flags and broken UTF-8, because the
 * helpers must keep bytes intact where decoding fails. Splitting takes the class test as a
 * parameter, so the same function separates words on a line or across lines.
 */
#include "app/UnicodeText.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

TEST(UnicodeTextTest, SplitDropsEmptyPiecesAndJoinPutsThemBack) {
  EXPECT_EQ(UnicodeText::splitDroppingEmpty("  a\u00A0b\t\tc \u3000", UnicodeText::isHorizontalWhiteSpace),
            (Pieces{"a", "b", "c"}));
  // A line break is white space but not horizontal white space.
  EXPECT_EQ(UnicodeText::splitDroppingEmpty("a\nb c", UnicodeText::isHorizontalWhiteSpace), (Pieces{"a\nb", "c"}));
  EXPECT_EQ(UnicodeText::splitDroppingEmpty("a\nb\u2029c", UnicodeText::isWhiteSpace), (Pieces{"a", "b", "c"}));
  EXPECT_TRUE(UnicodeText::splitDroppingEmpty(" \t ", UnicodeText::isWhiteSpace).empty());
  // A broken sequence is one U+FFFD, kept inside its piece byte for byte.
  EXPECT_EQ(UnicodeText::splitDroppingEmpty(std::string_view("a\xE2\x82 b", 5), UnicodeText::isWhiteSpace),
            (Pieces{std::string("a\xE2\x82", 3), "b"}));

  // Join keeps empty pieces, so separators stay side by side; split would drop such a piece, so
  // the two are not exact inverses.
  EXPECT_EQ(UnicodeText::join({"a", "", "b"}, ", "), "a, , b");
  EXPECT_EQ(UnicodeText::join({}, ", "), "");
  EXPECT_EQ(UnicodeText::join({"only"}, ", "), "only");
}

TEST(UnicodeTextTest, CharacterPrefixKeepsWholeCharacters) {
  // The three characters are an e with a combining accent, a plain a, and a flag made of two
  // regional indicators: five scalars in all, none of which may be cut from its partner.
  EXPECT_EQ(UnicodeText::characterPrefix("e\u0301a\U0001F1EB\U0001F1F7b", 3), "e\u0301a\U0001F1EB\U0001F1F7");
  EXPECT_EQ(UnicodeText::characterPrefix("abc", 0), "");
  EXPECT_EQ(UnicodeText::characterPrefix("abc", 3), "abc");
  EXPECT_EQ(UnicodeText::characterPrefix("abc", 10), "abc");
  EXPECT_EQ(UnicodeText::characterPrefix("", 1), "");
}

TEST(UnicodeTextTest, ScalarLengthSpansWholeScalarsAndBrokenSequences) {
  // The scalars take 1, 2, 3 and 4 bytes, so they start at bytes 0, 1, 3 and 6, the offsets asked
  // for below.
  const std::string text = "a\u00E9\u20AC\U0001F600";
  EXPECT_EQ(UnicodeText::scalarLength(text, 0), 1u);
  EXPECT_EQ(UnicodeText::scalarLength(text, 1), 2u);
  EXPECT_EQ(UnicodeText::scalarLength(text, 3), 3u);
  EXPECT_EQ(UnicodeText::scalarLength(text, 6), 4u);
  // A truncated sequence is read as one scalar, a stray continuation byte as another.
  EXPECT_EQ(UnicodeText::scalarLength(std::string_view("\xE2\x82" "a", 3), 0), 2u);
  // The literal is split because a hex escape would take the following a as another digit.
  EXPECT_EQ(UnicodeText::scalarLength(std::string_view("\x80" "a", 2), 0), 1u);
  // The text ends inside a four-byte sequence; the length stops at the end, at 2, and does not run
  // past it.
  EXPECT_EQ(UnicodeText::scalarLength(std::string_view("\xF0\x9F", 2), 0), 2u);
}

TEST(UnicodeTextTest, CharacterClasses) {
  // The failure message shows the scalar as a number, since many of these characters are
  // invisible.
  const auto code = [](char32_t c) { return static_cast<std::uint32_t>(c); };
  for (char32_t c : {U'\t', U' ', U'\u00A0', U'\u2003', U'\u3000'}) {
    EXPECT_TRUE(UnicodeText::isHorizontalWhiteSpace(c)) << code(c);
  }
  // U+200B has a space in its name but belongs to the format characters, so it fails here and
  // passes in the next list.
  for (char32_t c : {U'\n', U'\r', U'\u0085', U'\u2028', U'x', U'\u200B'}) {
    EXPECT_FALSE(UnicodeText::isHorizontalWhiteSpace(c)) << code(c);
  }
  for (char32_t c : {U'\u0001', U'\u007F', U'\u200B', U'\u200E', U'\uFEFF'}) {
    EXPECT_TRUE(UnicodeText::isControlOrFormat(c)) << code(c);
  }
  for (char32_t c : {U'a', U' ', U'\u0301', U'\u00A0'}) EXPECT_FALSE(UnicodeText::isControlOrFormat(c)) << code(c);
  EXPECT_TRUE(UnicodeText::isAscii("plain \x7F"));
  EXPECT_FALSE(UnicodeText::isAscii("caf\u00E9"));
}

// The ASCII shortcuts must give what the full Unicode rules give.
TEST(UnicodeTextTest, AsciiShortcutsAgreeWithTheFullRules) {
  // The signs @ [ ` { sit directly before or after the letter ranges in ASCII, so a range check
  // that is off by one would change them.
  EXPECT_EQ(TextCase::lower("Hello, WORLD [@`{~]"), "hello, world [@`{~]");
  EXPECT_EQ(TextCase::upper("Hello, world [@`{~]"), "HELLO, WORLD [@`{~]");
  EXPECT_EQ(TextCase::lower("\u00C9COLE Istanbul"), "\u00E9cole istanbul");
  EXPECT_TRUE(UnicodeText::canonicallyEqual("abc", "abc"));
  EXPECT_FALSE(UnicodeText::canonicallyEqual("abc", "abd"));
  // The composed and the decomposed accent differ in bytes but are canonically equal.
  EXPECT_TRUE(UnicodeText::canonicallyEqual("caf\u00E9", "cafe\u0301"));
  EXPECT_FALSE(UnicodeText::canonicallyEqual("cafe", "cafe\u0301"));
  EXPECT_EQ(UnicodeText::nfc("plain"), "plain");
  EXPECT_EQ(UnicodeText::nfd("plain"), "plain");
  // This trim stops at a line break, so the space before the newline is kept at the end; the next
  // one removes both.
  EXPECT_EQ(TextTrim::whitespace("\t\u00A0 a \n"), "a \n");
  EXPECT_EQ(TextTrim::whitespaceAndNewlines("\u2028\t a \n\u0085"), "a");
}

}  // namespace
