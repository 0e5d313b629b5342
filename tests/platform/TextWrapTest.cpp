#include "platform/Canvas.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

std::string withoutSpaces(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// Checks the lines `wrap` made of `paragraph` (ASCII) at `maxWidth` against what wrapping
// means: nothing but spaces lost, no line too wide unless it is one character, and no line that
// could have taken the next word (or, inside a word too wide for a line, the next character).
void expectWrappedGreedily(const std::string& paragraph, const Font& font, double maxWidth) {
  const std::vector<std::string> lines = TextLayout::wrap(paragraph, font, maxWidth);
  std::string joined;
  for (const auto& line : lines) joined += line;
  ASSERT_EQ(withoutSpaces(joined), withoutSpaces(paragraph)) << '"' << paragraph << "\" in " << maxWidth;
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() > 1) { EXPECT_LE(TextLayout::width(line, font), maxWidth) << '"' << line << '"'; }
    const std::size_t start = paragraph.find(line, at);
    ASSERT_NE(start, std::string::npos);
    std::size_t end = start + line.size();
    at = end;
    if (i + 1 == lines.size() || line.empty()) continue;
    const bool brokeAtSpace = end < paragraph.size() && paragraph[end] == ' ';
    while (end < paragraph.size() && paragraph[end] == ' ') ++end;
    const std::size_t nextEnd = brokeAtSpace ? std::min(paragraph.find(' ', end), paragraph.size()) : end + 1;
    const std::string longer = paragraph.substr(start, nextEnd - start);
    // Inside a line Pango spaces the last character too, so with spacing it may break one kern early.
    EXPECT_GT(TextLayout::width(longer, font), maxWidth - std::abs(font.kern)) << '"' << longer << "\" fits " << maxWidth;
  }
}

TEST(TextWrapTest, LinesBreakBetweenWordsAsLateAsTheyFitAndInsideAWordOnlyWhenItAloneIsTooWide) {
  // Single spaces: Pango lets one space hang past the end of a line, not a run of them.
  const std::vector<std::string> words = {"a", "word", "Wide", "ok.", "Unbreakably"};
  std::mt19937 random(5);
  for (const Font& font : {Font{13, FontWeight::regular}, Font{11, FontWeight::semibold, 0.5}}) {
    for (int round = 0; round < 200; ++round) {
      std::string paragraph;
      const int count = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < count; ++i) paragraph += (i ? " " : "") + words[random() % words.size()];
      const double whole = TextLayout::width(paragraph, font);
      // A paragraph that fits stays one line, without the spaces at its end.
      std::string trimmed = paragraph;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      EXPECT_EQ(TextLayout::wrap(paragraph, font, whole + 3), std::vector<std::string>{trimmed});
      for (const double width : {whole - 0.5, whole / 2, 30.0, 12.0}) {
        if (width > 0) expectWrappedGreedily(paragraph, font, width);
      }
    }
  }
}

TEST(TextWrapTest, LineLimitEndsTheLastKeptLineWithAnEllipsis) {
  const Font font = TextLayout::systemFont();
  const std::string text = "one two three four five six seven eight nine ten";
  const auto lines = TextLayout::wrap(text, font, 60, 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[1].ends_with("\xE2\x80\xA6")) << lines[1];
  EXPECT_LE(TextLayout::width(lines[1], font), 60);
}

TEST(TextWrapTest, TruncationKeepsAllThatFitsWithTheEllipsisAndNeverSplitsADrawnCharacter) {
  const Font font = TextLayout::systemFont();
  const std::string ellipsis = "\xE2\x80\xA6";
  // A family emoji is one drawn character of seven code points; the e carries a combining accent.
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  const std::string text = "Cafe\xCC\x81 " + family + family + " receipts for March";
  const double whole = TextLayout::width(text, font);
  EXPECT_EQ(TextLayout::truncateTail(text, font, whole), text);
  EXPECT_EQ(TextLayout::truncateMiddle(text, font, whole), text);
  EXPECT_EQ(TextLayout::truncateMiddle("", font, -1), "") << "an empty text has nothing to cut";
  for (double room = 4; room < whole; room += 3) {
    const std::string tail = TextLayout::truncateTail(text, font, room);
    ASSERT_TRUE(tail.ends_with(ellipsis));
    const std::string kept = tail.substr(0, tail.size() - ellipsis.size());
    EXPECT_TRUE(text.starts_with(kept)) << tail;
    if (kept.empty()) continue;
    EXPECT_LE(TextLayout::width(tail, font), room) << tail;
    // Cut only between drawn characters: never after a lone part of the family or the bare e.
    const std::string next = text.substr(kept.size(), 3);
    EXPECT_FALSE(next.starts_with("\xE2\x80\x8D") || next.starts_with("\xCC\x81")) << tail;

    const std::string middle = TextLayout::truncateMiddle(text, font, room);
    const std::size_t mark = middle.find(ellipsis);
    ASSERT_NE(mark, std::string::npos);
    EXPECT_TRUE(text.starts_with(middle.substr(0, mark))) << middle;
    EXPECT_TRUE(text.ends_with(middle.substr(mark + ellipsis.size()))) << middle;
    EXPECT_LE(TextLayout::width(middle, font), room) << middle;
  }
  // The longest text that fits: one more character and the ellipsis would not.
  const std::string plain = "Apps - select a folder to edit";
  const std::string cut = TextLayout::truncateTail(plain, font, 100);
  std::size_t nextLength = cut.size() - ellipsis.size() + 1;
  while (plain[nextLength - 1] == ' ') ++nextLength;
  EXPECT_GT(TextLayout::width(plain.substr(0, nextLength) + ellipsis, font), 100) << cut;
}

TEST(TextWrapTest, MeasuringAgainGivesTheSameMetrics) {
  const Font font{12, FontWeight::bold};
  const TextMetrics first = Canvas::measureText("Quick Search", font);
  const TextMetrics again = Canvas::measureText("Quick Search", font);
  EXPECT_EQ(first.width, again.width);
  EXPECT_EQ(first.ascent, again.ascent);
  // Another size, weight or spacing of the same text is measured for itself.
  EXPECT_LT(Canvas::measureText("Quick Search", Font{11, FontWeight::bold}).width, first.width);
  EXPECT_LT(Canvas::measureText("Quick Search", Font{12, FontWeight::regular}).width, first.width);
  EXPECT_GT(Canvas::measureText("Quick Search", Font{12, FontWeight::bold, 1}).width, first.width);
  // Spacing counts after every character, the last one too.
  EXPECT_NEAR(Canvas::measureText("42%", Font{12, FontWeight::bold, -0.3}).width,
              Canvas::measureText("42%", Font{12, FontWeight::bold}).width - 0.9, 0.01);
  EXPECT_EQ(Canvas::measureText("Quick Search", Font{-4, FontWeight::bold}).width,
            Canvas::measureText("Quick Search", Font{13, FontWeight::bold}).width);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A paragraph of several looks is one text: it breaks where the words' own widths, each in
// its own font, run past the width, wherever the fonts change; a box stands in a line as wide as it is.
TEST(TextParagraphTest, MixedLooksBreakAsOneParagraph) {
  const Font regular = TextLayout::systemFont(13);
  const Font bold = TextLayout::boldSystemFont(13);
  Font italic = regular;
  italic.italic = true;
  const std::vector<TextSpan> spans = {{"Plain words then ", regular, std::nullopt},
                                       {"bold words", bold, std::nullopt},
                                       {" and ", regular, std::nullopt},
                                       {"slanted ones", italic, std::nullopt},
                                       {"", regular, Size{30, 20}},
                                       {" end.", regular, std::nullopt}};
  // The break falls inside the bold span: after "bold", before "words".
  const double head = TextLayout::width("Plain words then ", regular);
  const double maxWidth = head + TextLayout::width("bold", bold) + TextLayout::width(" words", bold) / 2;
  const std::vector<ParagraphLine> lines = TextLayout::layOutParagraph(spans, maxWidth);
  ASSERT_GE(lines.size(), 2u);
  ASSERT_EQ(lines[0].pieces.size(), 2u);
  EXPECT_EQ(lines[0].pieces[0].text, "Plain words then ");
  EXPECT_EQ(lines[0].pieces[1].span, 1u);
  EXPECT_EQ(lines[0].pieces[1].text, "bold");
  EXPECT_NEAR(lines[0].pieces[1].x, head, 0.05);
  EXPECT_NEAR(lines[0].width, head + TextLayout::width("bold", bold), 0.05);
  ASSERT_FALSE(lines[1].pieces.empty());
  EXPECT_EQ(lines[1].pieces[0].span, 1u);
  EXPECT_EQ(lines[1].pieces[0].text, "words");
  EXPECT_NEAR(lines[1].pieces[0].x, 0, 0.05);

  std::string joined;
  bool boxSeen = false;
  for (const ParagraphLine& line : lines) {
    EXPECT_LE(line.width, maxWidth + 0.05);
    for (const ParagraphPiece& piece : line.pieces) {
      joined += piece.text;
      if (piece.span == 4) {
        boxSeen = true;
        EXPECT_TRUE(piece.text.empty());
        EXPECT_NEAR(piece.width, 30, 0.05);
      }
    }
  }
  EXPECT_TRUE(boxSeen);
  EXPECT_EQ(withoutSpaces(joined), "Plainwordsthenboldwordsandslantedonesend.");

  // Unbounded, it is one line as wide as its parts measured apart.
  const std::vector<ParagraphLine> one = TextLayout::layOutParagraph(spans, 0);
  ASSERT_EQ(one.size(), 1u);
  const double parts = head + TextLayout::width("bold words", bold) + TextLayout::width(" and ", regular) +
                       TextLayout::width("slanted ones", italic) + 30 + TextLayout::width(" end.", regular);
  EXPECT_NEAR(one[0].width, parts, 0.5);
}

}  // namespace
}  // namespace platform
