#include "search/QuickSearchMatch.h"

#include "app/UnicodeText.h"

#include <gtest/gtest.h>

namespace {

struct ScoreCase {
  std::string query;
  std::string candidate;
  std::optional<int> expected;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << "'" << c.query << "' against '" << c.candidate << "'"; }

class QuickSearchScoreCases : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(QuickSearchScoreCases, ScoresByTierLessLength) {
  EXPECT_EQ(quickSearchScore(GetParam().query, GetParam().candidate), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tiers, QuickSearchScoreCases, ::testing::Values(
    ScoreCase{"Safari", "Safari", 4994},
    ScoreCase{"saf", "Safari", 3994},
    ScoreCase{"ari", "Safari", 1994},
    ScoreCase{"sfr", "Safari", 994},
    ScoreCase{"xyz", "Safari", std::nullopt},
    ScoreCase{"ch", "Google Chrome", 2987},
    ScoreCase{"time", "FaceTime", 2992},
    ScoreCase{"15", "Xcode15", 2993},
    ScoreCase{"session", "URLSession", 1990},
    ScoreCase{"player", "mp3player", 1991},
    ScoreCase{"app", "(beta) App", 2990},
    ScoreCase{"  SAF ", "Safari", 3994},
    ScoreCase{"\tsaf\u3000", "Safari", 3994},
    ScoreCase{"safari", "Safari ", 3993},
    ScoreCase{"saf\n", "Safari", std::nullopt},
    ScoreCase{"", "", 0},
    ScoreCase{"   ", "Safari", 0},
    ScoreCase{"e", "\u00E9\u00E9\u00E9", std::nullopt},
    ScoreCase{"e\u0301", "\u00E9", 4999},
    ScoreCase{"\u00E9", "Caf\u0065\u0301", 1996},
    ScoreCase{"stra\u00DFe", "STRASSE", std::nullopt},
    ScoreCase{"\U0001F1EB", "\U0001F1EB\U0001F1F7", std::nullopt},
    ScoreCase{"\u00E9t\u00E9", "\u00C9T\u00C9 Plage", 3991}));

// Titles with characters of several scalars (flags, emoji with a skin tone, CR LF) are
// matched character by character.
INSTANTIATE_TEST_SUITE_P(Clusters, QuickSearchScoreCases, ::testing::Values(
    ScoreCase{"paris", "\U0001F1EB\U0001F1F7 Paris", 2993},
    ScoreCase{"\U0001F1EB\U0001F1F7", "\U0001F1EB\U0001F1F7 Paris", 3993},
    ScoreCase{"a", "\U0001F1EB\U0001F1F7 Paris", 1993},
    ScoreCase{"\U0001F1EB\U0001F1F7", "France", std::nullopt},
    ScoreCase{"b", "a\r\nb", 1997},
    ScoreCase{"\u00E9", "Caf\u00E9 \U0001F44D\U0001F3FD", 1994},
    ScoreCase{"\U0001F44D", "Caf\u00E9 \U0001F44D\U0001F3FD", std::nullopt},
    ScoreCase{"CAF\u00C9 \U0001F44D\U0001F3FD", "Caf\u00E9 \U0001F44D\U0001F3FD", 4994},
    ScoreCase{"c\U0001F44D\U0001F3FD", "Caf\u00E9 \U0001F44D\U0001F3FD", 994}));

TEST(QuickSearchMatchTest, LongCandidatesStayInTheirTier) {
  const std::string candidate = "a" + std::string(1498, 'x') + "b";
  EXPECT_EQ(quickSearchScore("ab", candidate), 1);
  EXPECT_EQ(quickSearchScore("a", candidate), 3001);
}

TEST(QuickSearchMatchTest, WordStartsFollowSeparatorsHumpsAndDigits) {
  using List = std::vector<std::string>;
  EXPECT_EQ(quickSearchWordStarts("mp3player"), (List{"mp3player", "3player"}));
  EXPECT_EQ(quickSearchWordStarts("(beta) App"), (List{"beta) app", "app"}));
  EXPECT_EQ(quickSearchWordStarts("URLSession"), (List{"urlsession"}));
  EXPECT_EQ(quickSearchWordStarts("iPhone Xcode15"), (List{"iphone xcode15", "phone xcode15", "xcode15", "15"}));
  EXPECT_EQ(quickSearchWordStarts("a,b\tc'd"), (List{"a,b\tc'd"}));
  EXPECT_EQ(quickSearchWordStarts("-_./:()& "), List{});
  EXPECT_EQ(quickSearchWordStarts(""), List{});
}

TEST(QuickSearchMatchTest, SuffixesAreLowerCasedOnTheirOwn) {
  // The final sigma of the whole title is a plain sigma once its word stands alone.
  EXPECT_EQ(quickSearchWordStarts("\u0391.\u03A3"), (std::vector<std::string>{"\u03B1.\u03C2", "\u03C3"}));
  EXPECT_EQ(quickSearchScore("\u03C2", "\u0391.\u03A3"), 1997);
  EXPECT_EQ(quickSearchScore("\u03C3", "\u0391.\u03A3"), std::nullopt);
}

TEST(QuickSearchMatchTest, SubsequenceIsGreedyAndCanonical) {
  EXPECT_TRUE(quickSearchIsSubsequence({}, {}));
  EXPECT_TRUE(quickSearchIsSubsequence({"s", "f"}, {"s", "a", "f", "a"}));
  EXPECT_FALSE(quickSearchIsSubsequence({"f", "s"}, {"s", "a", "f", "a"}));
  EXPECT_TRUE(quickSearchIsSubsequence({"e\u0301"}, {"c", "\u00E9"}));
  EXPECT_FALSE(quickSearchIsSubsequence({"e"}, {"\u00E9"}));
}

// ASCII titles and queries skip the Unicode services; what they fold to must not change.
TEST(QuickSearchMatchTest, AsciiFoldsAsTheUnicodeServicesDo) {
  const auto same = [](std::string_view text) {
    EXPECT_EQ(QuickSearchKey::make(text), QuickSearchKey::make(text, QuickSearchShortcut::skip))
        << "title '" << text << "'";
    EXPECT_EQ(QuickSearchQuery::make(text), QuickSearchQuery::make(text, QuickSearchShortcut::skip))
        << "query '" << text << "'";
  };
  for (const char* text : {"", "Safari", "FaceTime", "mp3player", "(beta) App", "URLSession", "iPhone Xcode15",
                           "a,b\tc'd", "-_./:()& ", "  Google Chrome\t", "ALL CAPS 2024", "x1Y2z3", "a\rb", "a\nb",
                           "a\r\nb", "\r\n", "\r\r\n\n", "tab\there", "\v\f", "Mixed-Case_words.and/paths:1(2)&3"}) {
    same(text);
  }
  std::string controls;
  for (char c = 0; c < 0x20; ++c) controls += c;
  same(controls + "\x7f" + "Ab");
  // Every printable character alone and after every other: the word-start rules look at
  // each character and the one before it.
  std::string printable;
  for (char c = 0x20; c < 0x7f; ++c) printable += c;
  same(printable);
  for (const char first : printable) {
    for (const char second : printable) same(std::string{first, second});
  }
}

// Text below U+0300 (Latin with its accents, in one scalar each) skips character breaking
// and composition; İ, which lower-cases to two scalars, and letters that lower-case out of the
// range take the full way.
TEST(QuickSearchMatchTest, TextBelowCombiningMarksFoldsAsTheUnicodeServicesDo) {
  const auto same = [](const std::string& text) {
    EXPECT_EQ(QuickSearchKey::make(text), QuickSearchKey::make(text, QuickSearchShortcut::skip)) << "title '" << text << "'";
  };
  for (const char* text : {"Cr\u00E8me br\u00FBl\u00E9e", "\u00C9T\u00C9 Plage", "Stra\u00DFe", "na\u00EFve d\u00E9j\u00E0 vu",
                           "\u0130stanbul", "\u023Ab", "\u00C0\u00C9\u00CE\r\n\u00F5", "\u01C5emal", "\u0149", "\u0178\u00FF",
                           "\u00B5m", "Cafe\u0301", "\u00BD\u00B2x", "\u00AB\u00A0\u00BB", "\u00A9\u00AE", "Caf\u00E9\U0001F44D",
                           "\xC3", "a\xFF" "b"}) {
    same(text);
  }
  for (char32_t c = 0x80; c < 0x300; ++c) {
    const std::string alone = UnicodeText::utf8(std::u32string(1, c));
    for (const std::string& text : {alone, "a" + alone, alone + "A", "1" + alone + "x", alone + alone, " " + alone + "-"}) {
      same(text);
    }
  }
}

TEST(QuickSearchMatchTest, SortOrdersByScoreThenNameThenInput) {
  struct App {
    std::string name;
    int tag;
  };
  const std::vector<App> apps{{"notes", 0}, {"Safari", 1}, {"Notes", 2}, {"Numbers", 3}, {"Xcode", 4}, {"Nano", 5}};
  const auto title = [](const App& app) { return app.name; };
  std::vector<int> tags;
  for (const auto& app : quickSearchSort(apps, "n", title)) tags.push_back(app.tag);
  // Prefix matches by length: Nano, then notes and Notes in input order, then Numbers.
  EXPECT_EQ(tags, (std::vector<int>{5, 0, 2, 3}));
  tags.clear();
  for (const auto& app : quickSearchSort(apps, " ", title)) tags.push_back(app.tag);
  EXPECT_EQ(tags, (std::vector<int>{5, 0, 2, 3, 1, 4}));
}

}  // namespace
