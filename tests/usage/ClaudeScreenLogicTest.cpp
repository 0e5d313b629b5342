#include "usage/ClaudeScreenLogic.h"

#include <gtest/gtest.h>

using namespace usage;
using ClaudeScreenLogic::claudeUsageJudge;
using ClaudeScreenLogic::renderGrid;
using ClaudeScreenLogic::scrapeClaudeUsage;

namespace {

using Lines = std::vector<std::string>;

TEST(ClaudeScreenRender, ReplaysCursorMovesAndErasures) {
  struct Case {
    const char* name;
    std::string text;
    int cols;
    int rows;
    Lines lines;
  };
  const Case cases[] = {
      {"plain lines, trailing spaces and empty lines dropped", "ab  \r\n\r\ncd\r\n\r\n", 10, 5, {"ab", "", "cd"}},
      {"line feed keeps the column", "ab\ncd", 10, 3, {"ab", "  cd"}},
      {"carriage return overwrites", "hello\rJ", 10, 2, {"Jello"}},
      {"backspace stops at the left edge", "\b\bab\bX", 10, 2, {"aX"}},
      {"tab goes to the next multiple of eight", "a\tb\tc", 30, 1, {"a       b       c"}},
      {"bell and other controls leave no trace", "a\x07\x01\x1f" "b", 10, 1, {"ab"}},
      {"clear and home, then the first row is overwritten", "old line\r\nsecond\x1b[2J\x1b[Hnew", 20, 3, {"new"}},
      {"absolute position with an empty first parameter", "\x1b[;5Hx", 10, 6, {"", "", "", "", "x"}},
      {"absolute position row and column", "\x1b[2;3Hx", 10, 3, {"", "  x"}},
      {"f is H", "\x1b[2;3fx", 10, 3, {"", "  x"}},
      {"column and row set alone", "\x1b[3Gx\x1b[2dy", 10, 3, {"  x", "   y"}},
      {"column zero is the first", "abc\x1b[0Gx\x1b[`y", 10, 1, {"ybc"}},
      {"relative moves, clamped", "\x1b[5Bx\x1b[99Ay\x1b[3Cz\x1b[2Dw", 10, 3, {" y  wz", "", "x"}},
      {"next and previous line go to column zero", "ab\x1b[Ex\x1b[Fy", 10, 3, {"yb", "x"}},
      {"a move of zero counts as one", "\x1b[0Bx", 10, 3, {"", "x"}},
      {"an oversized parameter counts as zero", "\x1b[99999999999999999999Bx", 10, 3, {"", "x"}},
      {"save and restore", "ab\x1b" "7\r\ncd\x1b" "8X", 10, 3, {"abX", "cd"}},
      {"reverse index stops at the top", "\x1bMx\r\ny\x1bMz", 10, 3, {"xz", "y"}},
      {"erase to the end of the line", "abcdef\x1b[3D\x1b[K", 10, 1, {"abc"}},
      {"erase to the cursor", "abcdef\x1b[3D\x1b[1K", 10, 1, {"    ef"}},
      {"erase the whole line", "abcdef\x1b[2K", 10, 1, {}},
      {"erase below", "aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[J", 10, 3, {"aaa", "b"}},
      {"erase above", "aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[1J", 10, 3, {"", "  b", "ccc"}},
      {"colours and styles are ignored", "\x1b[1;38;5;75mred\x1b[0m", 10, 1, {"red"}},
      {"private sequences leave no trace", "\x1b[?25la\x1b[?2004hb\x1b[>1uc", 10, 1, {"abc"}},
      {"character sets are skipped", "\x1b(Ba\x1b)0b", 10, 1, {"ab"}},
      {"title ends at the bell", "\x1b]0;title\x07" "ab", 10, 1, {"ab"}},
      {"title ends at ESC backslash", "\x1b]2;title\x1b\\ab", 10, 1, {"ab"}},
      {"an unterminated title hides the rest", "ab\x1b]0;title and more text", 20, 1, {"ab"}},
      {"an unfinished control sequence ends the replay", "ab\x1b[12", 10, 1, {"ab"}},
      {"a lone escape at the end", "ab\x1b", 10, 1, {"ab"}},
      {"unknown escape takes one scalar", "a\x1bZb", 10, 1, {"ab"}},
      {"wide and non-ASCII scalars take one cell each", "█é日\x7f" "x", 10, 1, {"█é日\x7f" "x"}},
      {"broken UTF-8 shows the replacement character", "a\xff" "b", 10, 1, {"a\xEF\xBF\xBD" "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(renderGrid(c.text, c.cols, c.rows), c.lines) << c.name;
}

TEST(ClaudeScreenRender, NothingScrollsAndLinesNeverWrap) {
  std::string text;
  for (int i = 0; i < 85; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "last";
  const auto lines = renderGrid(text, 200, 80);
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[78], "line 78");
  // The 80th row took lines 79 to 84 and then "last" over the start of it.
  EXPECT_EQ(lines[79], "last 84");

  const std::string wide = std::string(249, 'a') + "Z";
  const auto wideLines = renderGrid(wide, 200, 80);
  ASSERT_EQ(wideLines.size(), 1u);
  EXPECT_EQ(wideLines[0], std::string(199, 'a') + "Z");
  EXPECT_TRUE(renderGrid("x", 0, 5).empty());
}

std::string panel(const std::string& body) { return "\x1b[2J\x1b[H" + body; }

TEST(ClaudeScreenScrape, PercentsUnderTheirLabels) {
  struct Case {
    const char* under;
    std::optional<int> session;
  };
  const Case cases[] = {
      {"12% used", 12},   {"88% left", 12},         {"150% used", 100},    {"5 %  USED", 5},
      {"12% used · 88% left", 12}, {"0% left", 100}, {"no figure", std::nullopt}, {"1234% used", 100},
  };
  for (const auto& c : cases) {
    const auto result = scrapeClaudeUsage(panel(std::string("Current session\r\n") + c.under + "\r\n"));
    EXPECT_EQ(result.scrape.sessionPercent, c.session) << c.under;
    EXPECT_EQ(result.status, c.session ? ClaudeProbeStatus::ok : ClaudeProbeStatus::parseFailed) << c.under;
  }
}

TEST(ClaudeScreenScrape, LabelWindowsAndFallbacks) {
  // The first label has no figure within its twelve lines; the second one does.
  std::string text = "Current session\r\n";
  for (int i = 0; i < 11; ++i) text += "filler\r\n";
  text += "40% used\r\n";
  text += "Current session\r\n7% used\r\n";
  EXPECT_EQ(scrapeClaudeUsage(text).scrape.sessionPercent, 7);

  // A label without a figure of its own takes the next label's within its window.
  const auto borrowed = scrapeClaudeUsage("Current week (all models)\r\nCurrent week (Opus)\r\n30% used\r\n");
  EXPECT_EQ(borrowed.scrape.weeklyAllPercent, 30);
  EXPECT_EQ(borrowed.scrape.weeklyOpusPercent, 30);

  const auto sonnet = scrapeClaudeUsage("Current week (Sonnet)\r\n11% used\r\n");
  EXPECT_EQ(sonnet.scrape.weeklySonnetPercent, 11);
  const auto both = scrapeClaudeUsage(
      "Current week (Sonnet)\r\n11% used\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nCurrent week (Sonnet only)\r\n22% used\r\n");
  EXPECT_EQ(both.scrape.weeklySonnetPercent, 22);
  EXPECT_EQ(scrapeClaudeUsage("CURRENT WEEK (FABLE)\r\n5% used").scrape.weeklyFablePercent, 5);
}

TEST(ClaudeScreenScrape, ResetTextsPlanAndAFullPanel) {
  const std::string text =
      "\x1b[?25l\x1b[2J\x1b[H\x1b]0;claude\x07"
      " Settings:  Status   Config   \x1b[7mUsage\x1b[0m\r\n\r\n"
      " Current session\r\n"
      " \x1b[38;5;75m████▌\x1b[0m      9% used\r\n"
      "   Resets 5pm (Europe/Berlin)   \r\n\r\n"
      " Current week (all models)\r\n"
      " ██████   42% used\r\n"
      " Resets weekly · Resets Jan 2 at 9am (UTC)\r\n\r\n"
      " Claude Max 20x\r\n"
      " Esc to cancel\r\n";
  const auto result = scrapeClaudeUsage(text);
  EXPECT_EQ(result.status, ClaudeProbeStatus::ok);
  EXPECT_EQ(result.scrape.sessionPercent, 9);
  EXPECT_EQ(result.scrape.weeklyAllPercent, 42);
  EXPECT_EQ(result.scrape.weeklyOpusPercent, std::nullopt);
  EXPECT_EQ(result.scrape.sessionResets, "Resets 5pm (Europe/Berlin)");
  // Two "resets" on one line: the text from the last one.
  EXPECT_EQ(result.scrape.weeklyResets, "Resets Jan 2 at 9am (UTC)");
  EXPECT_EQ(result.scrape.planLabel, "Max 20x");

  const std::pair<const char*, std::optional<std::string>> plans[] = {
      {"Claude Ultra", "Ultra"},   {"claude max 5x", "Max 5x"}, {"Claude Max", "Max"},
      {"Claude Pro", "Pro"},       {"Claude Team", std::nullopt},
  };
  for (const auto& [line, plan] : plans) EXPECT_EQ(scrapeClaudeUsage(line).scrape.planLabel, plan) << line;
}

TEST(ClaudeScreenScrape, StatusMessagesTakePrecedence) {
  const std::pair<const char*, ClaudeProbeStatus> cases[] = {
      {"Current session\r\n5% used\r\nPlease log in", ClaudeProbeStatus::needsLogin},
      {"Error: token_expired", ClaudeProbeStatus::needsLogin},
      {"/usage is only available for subscription plans. Please log in", ClaudeProbeStatus::subscriptionOnly},
      {"Too Many Requests", ClaudeProbeStatus::rateLimited},
      {"Current session\r\n5% used\r\nrate limited", ClaudeProbeStatus::rateLimited},
      {"Current session\r\n5% used\r\nrate limited; rate limits are shared", ClaudeProbeStatus::ok},
      {"rate limited; rate limits are shared", ClaudeProbeStatus::parseFailed},
      {"", ClaudeProbeStatus::parseFailed},
  };
  for (const auto& [text, status] : cases) EXPECT_EQ(scrapeClaudeUsage(text).status, status) << text;
}

TEST(ClaudeScreenJudge, SettlesOnACompleteScreenAndRemembersTheFooter) {
  const std::string complete = "Current session\r\n9% used\r\nEsc to cancel\r\n";
  const std::string loading = "Current session\r\n9% used\r\nRefreshing…\r\nEsc to cancel\r\n";
  const std::string closed = "\x1b[2J\x1b[HCurrent session\r\n9% used\r\n";
  struct Case {
    const char* name;
    std::string text;
    bool footerSeen;
    bool settled;
    bool footerShown;
  };
  const Case cases[] = {
      {"complete panel", complete, false, true, true},
      {"complete panel after a footer", complete, true, true, true},
      {"still refreshing", loading, false, false, true},
      {"figures without a footer, never seen one", closed, false, true, false},
      {"footer seen before and gone now", closed, true, false, false},
      {"nothing readable", "Loading…", false, false, false},
      {"a known message settles", "Please log in", false, true, false},
      {"footer case matters", "Current session\r\n9% used\r\nesc to cancel", true, false, false},
  };
  for (const auto& c : cases) {
    const auto judgement = claudeUsageJudge(c.text, c.footerSeen);
    EXPECT_EQ(judgement.settled, c.settled) << c.name;
    EXPECT_EQ(judgement.footerShown, c.footerShown) << c.name;
  }
}

}  // namespace
