#include "clipboard/ClipboardTransform.h"

#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using T = ClipboardTransform;

TEST(ClipboardTransformTest, IdentifiersAndLabels) {
  const auto all = allCases<ClipboardTransform>();
  ASSERT_EQ(all.size(), 29u);
  EXPECT_EQ(rawValue(all.front()), "trim");
  EXPECT_EQ(rawValue(all.back()), "reverseText");
  EXPECT_EQ(label(ClipboardTransform::swapCase), "tOGGLE cASE");
  EXPECT_EQ(fromRawValue<ClipboardTransform>("Rot13"), std::nullopt);
  for (const auto transform : all) EXPECT_FALSE(label(transform).empty()) << rawValue(transform);
}

TEST(ClipboardTransformTest, VisibleOrderedKeepsCaseOrder) {
  EXPECT_EQ(visibleOrdered({"rot13", "trim", "nosuch"}), (std::vector<T>{T::trim, T::rot13}));
  EXPECT_EQ(visibleOrdered({"rot13", "trim", "nonsense", "upper"}), (std::vector<T>{T::trim, T::upper, T::rot13}));
  EXPECT_TRUE(visibleOrdered({}).empty());
}

struct Case {
  T transform;
  std::string input;
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << rawValue(c.transform) << " of \"" << c.input << "\""; }

class ClipboardTransformCases : public ::testing::TestWithParam<Case> {};

TEST_P(ClipboardTransformCases, GivesTheExactText) {
  const Case& c = GetParam();
  EXPECT_EQ(applyTo(c.transform, c.input), c.expected);
}

INSTANTIATE_TEST_SUITE_P(WhitespaceAndLines, ClipboardTransformCases, ::testing::Values(
    Case{T::trim, " \t\u00A0 a b \n\u2029", "a b"},
    Case{T::stripLineBreaks, "  one \n\n\t two  \r\n", "one two"},
    Case{T::collapseSpaces, " a \t b \n\n  c", "a b\n\nc"},
    Case{T::collapseSpaces, "a\u00A0 \u00A0b", "a\u00A0 \u00A0b"},
    Case{T::reverseLines, "a\r\nb\rc", "c\nb\na"},
    Case{T::sortLines, "b\na\n", "\na\nb"},
    Case{T::reverseLines, "b\na\n", "\na\nb"},
    Case{T::uniqueLines, "x\n\nx\n", "x\n"},
    Case{T::uniqueLines, "\u00E9\ne\u0301\nE\u0301", "\u00E9\nE\u0301"},
    Case{T::sortLines, "b\nB\na\nA", "A\na\nB\nb"},
    Case{T::sortLines, "", ""},
    Case{T::reverseLines, "", ""},
    Case{T::uniqueLines, "", ""}));

INSTANTIATE_TEST_SUITE_P(LetterCase, ClipboardTransformCases, ::testing::Values(
    Case{T::upper, "stra\u00DFe", "STRASSE"},
    Case{T::lower, "\u0130STANBUL", "i\u0307stanbul"},
    Case{T::title, "hELLO wORLD\tagain\nnew-line", "Hello World\tAgain\nNew-line"},
    Case{T::sentence, "HELLO THERE. HOW ARE YOU?\nFINE... THANKS!!", "Hello there. How are you?\nFine... Thanks!!"},
    Case{T::sentence, "ok e.g. this", "Ok e.g. This"},
    Case{T::sentence, "end.) next", "End.) next"},
    Case{T::sentence, "one\r\ntwo", "One\r\nTwo"},
    Case{T::sentence, "42 apples", "42 Apples"},
    Case{T::swapCase, "Hello \u00DF 1", "hELLO SS 1"},
    Case{T::swapCase, "E\u0301e\u0301", "e\u0301E\u0301"}));

INSTANTIATE_TEST_SUITE_P(IdentifierStyles, ClipboardTransformCases, ::testing::Values(
    Case{T::camel, "Hello world example", "helloWorldExample"},
    Case{T::pascal, "HTMLParser", "HtmlParser"},
    Case{T::camel, "2FA code", "2FaCode"},
    Case{T::constant, "userID42", "USER_ID42"},
    Case{T::snake, "parseXMLDocument", "parse_xml_document"},
    Case{T::snake, "version2Update", "version2_update"},
    Case{T::kebab, "iOS15Beta", "i-os15-beta"},
    Case{T::dot, "file_name2.final-COPY", "file.name2.final.copy"},
    Case{T::snake, " - -  ", " - -  "},
    Case{T::camel, "", ""}));

INSTANTIATE_TEST_SUITE_P(Encodings, ClipboardTransformCases, ::testing::Values(
    Case{T::removeDiacritics, "Cr\u00E8me \u00C5ngstr\u00F6m \u00F8 \u304C", "Creme Angstrom \u00F8 \u304C"},
    Case{T::slug, "Cr\u00E8me Br\u00FBl\u00E9e: 2024 Edition!", "creme-brulee-2024-edition"},
    Case{T::slug, "!!!", "!!!"},
    Case{T::slug, "--\u041F\u0440\u0438\u0432\u0435\u0442 \u0663!--", "\u043F\u0440\u0438\u0432\u0435\u0442-\u0663"},
    Case{T::urlEncode, "a b/\u00E9~", "a%20b%2F%C3%A9~"},
    Case{T::urlDecode, "100%", "100%"},
    Case{T::urlDecode, "a%20b+c", "a b+c"},
    Case{T::urlDecode, "%C3%A9%zz", "%C3%A9%zz"},
    Case{T::urlDecode, "%C3", "%C3"},
    Case{T::base64Encode, "hello", "aGVsbG8="},
    Case{T::base64Decode, "aGVsbG8=", "hello"},
    Case{T::base64Decode, "aGVsbG8", "aGVsbG8"},
    Case{T::base64Decode, "aGVs bG8=", "aGVs bG8="},
    Case{T::base64Decode, "/w==", "/w=="},
    Case{T::htmlEncode, "Tom's <b> & Co", "Tom&#39;s &lt;b&gt; &amp; Co"},
    Case{T::htmlEncode, "\"&lt;", "&quot;&amp;lt;"},
    Case{T::htmlDecode, "&lt;b&gt; &amp;amp; &#65;&#x42;&#X43;", "<b> &amp; ABC"},
    Case{T::htmlDecode, "&nbsp;&apos;&#39;&quot;", "\u00A0''\""},
    Case{T::htmlDecode, "&copy; &; &#xD800; &#x110000; &#x; &#-1;", "&copy; &; &#xD800; &#x110000; &#x; &#-1;"},
    Case{T::htmlDecode, "&#x+41; &#1234567890;", "A &#1234567890;"},
    Case{T::htmlDecode, "&aaaaaaaaaa;&aaaaaaaaaaa;", "&aaaaaaaaaa;&aaaaaaaaaaa;"},
    Case{T::htmlDecode, "&#000000065;", "A"},
    Case{T::htmlDecode, "&#0000000065;", "&#0000000065;"},
    Case{T::jsonEscape, "a\r\nb\u0001\u00E9/\u007F\"\\", "a\\r\\nb\\u0001\u00E9/\u007F\\\"\\\\"},
    Case{T::jsonEscape, "\t\b\f", "\\t\\b\\f"},
    Case{T::jsonUnescape, "\\u00e9 \\q \\/ \\n", "\u00E9 \\q / \n"},
    Case{T::jsonUnescape, "x\\u12", "x\\u12"},
    Case{T::jsonUnescape, "end\\", "end\\"},
    Case{T::jsonUnescape, "\\ud83d\\ude00", "\\ud83d\\ude00"},
    Case{T::jsonUnescape, "\\\\u0041", "\\u0041"},
    Case{T::rot13, "Hello, W\u00F6rld", "Uryyb, J\u00F6eyq"},
    Case{T::reverseText, "ae\u0301\U0001F1EB\U0001F1F7\r\nz", "z\r\n\U0001F1EB\U0001F1F7e\u0301a"}));

TEST(ClipboardTransformTest, EveryTransformOfEmptyTextIsEmpty) {
  for (const auto transform : allCases<ClipboardTransform>()) EXPECT_EQ(applyTo(transform, ""), "") << rawValue(transform);
}

TEST(ClipboardTransformTest, MinusZeroIsAnEscapedNul) {
  EXPECT_EQ(applyTo(T::htmlDecode, "a&#-0;b"), std::string("a\0b", 3));
  EXPECT_EQ(applyTo(T::jsonUnescape, "a\\u-000b"), std::string("a\0b", 3));
}

TEST(ClipboardTransformTest, RoundTripsComeBack) {
  const std::string text = "Crème & <Brûlée> \"2024\"\r\n\ttab \\ 😀";
  EXPECT_EQ(applyTo(T::rot13, applyTo(T::rot13, text)), text);
  EXPECT_EQ(applyTo(T::htmlDecode, applyTo(T::htmlEncode, text)), text);
  EXPECT_EQ(applyTo(T::jsonUnescape, applyTo(T::jsonEscape, text)), text);
  EXPECT_EQ(applyTo(T::urlDecode, applyTo(T::urlEncode, text)), text);
  EXPECT_EQ(applyTo(T::base64Decode, applyTo(T::base64Encode, text)), text);
}

// Escapes are read scalar by scalar: a combining mark after the escaped character (or after
// an entity's ";") is text of its own and must not hide the syntax in front of it.
INSTANTIATE_TEST_SUITE_P(EscapesFollowedByMarks, ClipboardTransformCases, ::testing::Values(
    Case{T::htmlDecode, "&lt;\u0301", "<\u0301"},
    Case{T::htmlDecode, "&amp;\u0301amp;", "&\u0301amp;"},
    Case{T::htmlDecode, "&#39;\u0308&#x41;\u20DD", "'\u0308A\u20DD"},
    Case{T::htmlDecode, "&l\u0301t;", "&l\u0301t;"},
    Case{T::htmlEncode, "<\u0301", "&lt;\u0301"},
    Case{T::jsonUnescape, "\\\"\u0301", "\"\u0301"},
    Case{T::jsonUnescape, "\\\\\u0301", "\\\u0301"},
    Case{T::jsonUnescape, "\\n\u0301\\/\u0301", "\n\u0301/\u0301"},
    Case{T::jsonUnescape, "\\u0041\u0301", "A\u0301"},
    Case{T::jsonUnescape, "\\\u0301", "\\\u0301"},
    Case{T::jsonEscape, "\"\u0301\n\u0301", "\\\"\u0301\\n\u0301"}));

TEST(ClipboardTransformTest, EscapeRoundTripsKeepMarksAfterEscapedCharacters) {
  const std::vector<std::string> texts = {
      "<\u0301",          "&\u0301",          ">\u20DD",         "\"\u0301",      "'\u0308x",
      "\\\u0301",        "\n\u0301",         "\r\n\u0301",      "\t\u0301",      "\u0001\u0301",
      ";\u0301",          "&amp;\u0301",      "\\u0041\u0301",  "&#39;\u0301",   "\u0301<\u0301&\u0301",
      "\U0001F469\u200D\U0001F4BB<\u0301", "a\u0301\u0302\u0303\"\u0304",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(applyTo(T::htmlDecode, applyTo(T::htmlEncode, text)), text) << text;
    EXPECT_EQ(applyTo(T::jsonUnescape, applyTo(T::jsonEscape, text)), text) << text;
  }
}

TEST(ClipboardTransformTest, BytesThatAreNotUtf8AreRefusedOrRepaired) {
  const std::string notUtf8 = platform::base64Encode(std::string_view("\xC3\x28", 2));
  EXPECT_EQ(applyTo(T::base64Decode, notUtf8), notUtf8);
  // Outside text with a broken sequence still comes back as well-formed UTF-8.
  EXPECT_EQ(applyTo(T::upper, std::string_view("a\xFF", 2)), "A\uFFFD");
}

}  // namespace
