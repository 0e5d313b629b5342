#include "expansion/TextExpansion.h"

#include "app/UnicodeText.h"
#include "platform/sim/Desktop.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using TextExpansion::KeywordHit;
using TextExpansion::KeywordMap;
using TextExpansion::Match;
using TextExpansion::Snippet;
using TextExpansion::TriggerPolicy;

// Typed text as the buffer holds it, one string per character.
std::vector<std::string> typed(std::string_view text) { return UnicodeText::characters(text); }

const platform::Uuid kId = *platform::Uuid::fromString("6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e");

TEST(TextExpansionTest, SnippetsAreStoredWithUpperCaseIdentifiers) {
  const std::vector<Snippet> snippets{{kId, " sig ", "Best,\n/A"}};
  const auto json = Snippet::encodeList(snippets);
  EXPECT_EQ(json, R"([{"id":"6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E","keyword":" sig ","text":"Best,\n\/A"}])");
  EXPECT_EQ(Snippet::decodeList(*json), snippets);
  EXPECT_EQ(Snippet::decodeList(R"([{"text":"t","keyword":"k","id":"6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e"}])"),
            (std::vector<Snippet>{{kId, "k", "t"}}));
}

TEST(TextExpansionTest, ASnippetListThatDoesNotDecodeAsAWholeIsEmpty) {
  for (const char* text : {R"([{"id":"6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E","keyword":"k"}])",
                           R"([{"id":"not-a-uuid","keyword":"k","text":"t"}])",
                           R"([{"id":"6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E","keyword":1,"text":"t"}])", "{}", "junk"}) {
    EXPECT_FALSE(Snippet::decodeList(text).has_value()) << text;
  }
  EXPECT_EQ(Snippet::decodeList("[]"), std::vector<Snippet>{});
}

TEST(TextExpansionTest, PoliciesByRawValue) {
  EXPECT_EQ(fromRawValue<TextExpansion::TriggerPolicy>("prefix"), TextExpansion::TriggerPolicy::prefix);
  EXPECT_EQ(fromRawValue<TextExpansion::TriggerPolicy>("Prefix"), std::nullopt);
}

TEST(TextExpansionTest, KeywordRule) {
  EXPECT_EQ(TextExpansion::normalizedKeyword("  Addr \n"), "Addr");
  EXPECT_EQ(TextExpansion::normalizedKeyword("\u00A0;sig\u2003"), ";sig");
  for (const char* refused : {"ad dr", "   ", "", "a\u00A0b", "a\nb"}) {
    EXPECT_EQ(TextExpansion::normalizedKeyword(refused), std::nullopt) << refused;
  }
}

TEST(TextExpansionTest, KeywordMapKeepsTheFirstValidSnippetPerKeyword) {
  const auto id = kId;
  const KeywordMap map = TextExpansion::keywordMap({{id, " sig ", "A"},
                                                    {id, "sig", "B"},
                                                    {id, "two words", "C"},
                                                    {id, "empty", ""},
                                                    {id, "blank", "   "},
                                                    {id, "caf\u00E9", "D"},
                                                    {id, "cafe\u0301", "E"}});
  EXPECT_EQ(map, (KeywordMap{{"sig", "A"}, {"blank", "   "}, {"caf\u00E9", "D"}}));
}

TEST(TextExpansionTest, ImmediatePolicyNeedsAWordBoundary) {
  const KeywordMap map{{"addr", "1 Main St"}};
  const Match expected{4, "1 Main St"};
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::immediate, typed("addr"), map), expected);
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::immediate, typed("x-addr"), map), expected);
  for (const char* before : {"xaddr", "9addr", "_addr", "\u00E9addr"}) {
    EXPECT_EQ(TextExpansion::match(TriggerPolicy::immediate, typed(before), map), std::nullopt) << before;
  }
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::immediate, typed("Addr"), map), std::nullopt);
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::immediate, typed("addr"), {}), std::nullopt);
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::immediate, {}, map), std::nullopt);
}

TEST(TextExpansionTest, TheLongestKeywordWins) {
  EXPECT_EQ(TextExpansion::matchSuffixKeyword(typed("ad"), {{"ad", "AD"}, {"addr", "ADDR"}}, 2, true),
            (KeywordHit{"ad", "AD"}));
  EXPECT_EQ(TextExpansion::matchSuffixKeyword(typed("addr"), {{"dr", "DR"}, {"addr", "ADDR"}}, 4, true),
            (KeywordHit{"addr", "ADDR"}));
  // Canonically equal text matches, and a keyword counts in characters.
  EXPECT_EQ(TextExpansion::matchSuffixKeyword(typed("cafe\u0301"), {{"caf\u00E9", "X"}}, 4, true),
            (KeywordHit{"caf\u00E9", "X"}));
  EXPECT_EQ(TextExpansion::matchSuffixKeyword(typed("addr"), {{"addr", "X"}}, 9, true), std::nullopt);
}

TEST(TextExpansionTest, DelimiterPolicyRetypesTheDelimiter) {
  const KeywordMap map{{"addr", "1 Main St"}};
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::delimiter, typed("addr,"), map), (Match{5, "1 Main St,"}));
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::delimiter, typed("addr"), map), std::nullopt);
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::delimiter, typed("addr-"), map), std::nullopt);
  EXPECT_EQ(TextExpansion::defaultDelimiters().size(), 23u);
}

TEST(TextExpansionTest, PrefixPolicyErasesTheSemicolon) {
  const KeywordMap map{{"addr", "1 Main St"}, {";x", "X"}};
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::prefix, typed("word;addr"), map), (Match{5, "1 Main St"}));
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::prefix, typed("addr"), map), std::nullopt);
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::prefix, typed(";x"), map), std::nullopt);
  EXPECT_EQ(TextExpansion::match(TriggerPolicy::prefix, typed(";;x"), map), (Match{3, "X"}));
}

TEST(TextExpansionTest, RollingBufferKeepsItsCapAndCounts) {
  TextExpansion::RollingBuffer buffer;
  for (int i = 0; i < 129; ++i) buffer.append(std::string(1, static_cast<char>('a' + i % 26)));
  EXPECT_EQ(buffer.chars.size(), 128u);
  EXPECT_EQ(buffer.chars.front(), "b");
  EXPECT_EQ(buffer.typedSinceReset, 129);
  buffer.reset();
  EXPECT_EQ(buffer, (TextExpansion::RollingBuffer{128, {}, 0}));
  buffer.typedSinceReset = 2;
  buffer.popLast();
  EXPECT_EQ(buffer, (TextExpansion::RollingBuffer{128, {}, 1}));
  buffer.append("x");
  buffer.popLast();
  buffer.popLast();
  buffer.popLast();
  EXPECT_EQ(buffer, (TextExpansion::RollingBuffer{128, {}, 0}));
}

TEST(TextExpansionTest, ChunksNeverSplitACharacter) {
  const std::string forty(40, 'q');
  EXPECT_EQ(TextExpansion::unicodeChunks(forty, 16),
            (std::vector<std::string>{std::string(16, 'q'), std::string(16, 'q'), std::string(8, 'q')}));
  EXPECT_TRUE(TextExpansion::unicodeChunks("", 16).empty());
  // A family of four with skin tones: 19 UTF-16 units in one character.
  const std::string family = "\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467\U0001F3FB\u200D\U0001F466\U0001F3FB";
  EXPECT_EQ(TextExpansion::unicodeChunks("ab" + family + "c", 16), (std::vector<std::string>{"ab", family, "c"}));
  EXPECT_EQ(TextExpansion::unicodeChunks("abc", 0), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(TextExpansion::unicodeChunks("a\r\nb", 2), (std::vector<std::string>{"a", "\r\n", "b"}));
}

class TextExpansionStepsTest : public testsupport::WorldTest {};

TEST_F(TextExpansionStepsTest, StepsFollowTheSystemVersion) {
  using TextExpansion::PermissionStatus;
  sim::Desktop::shared().setOSVersion(15);
  EXPECT_EQ(TextExpansion::steps(PermissionStatus::needsAccessibility),
            "In System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security \u25B8 Accessibility, turn on the switch next "
            "to Quorvel.  This row updates as you go.");
  EXPECT_EQ(TextExpansion::steps(PermissionStatus::needsInputMonitoring),
            "In System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security \u25B8 Input\u00A0Monitoring, turn on the switch "
            "next to Quorvel.  This row updates as you go.");
  EXPECT_EQ(TextExpansion::steps(PermissionStatus::ready), "Text Expansion has every permission it needs.");
  EXPECT_EQ(TextExpansion::steps(PermissionStatus::needsReopen),
            "The permissions are on, but Text Expansion could not start.  Quits Quorvel and opens it again so it can.");
  sim::Desktop::shared().setOSVersion(27);
  EXPECT_NE(TextExpansion::steps(PermissionStatus::needsAccessibility)
                .find("Device\u00A0Control\u00A0and\u00A0Data\u00A0Access, turn on"),
            std::string::npos);
}

}  // namespace
