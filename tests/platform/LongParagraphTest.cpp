// Paragraphs far longer than the library lays out well in one piece (a mail of one unbroken
// word, or of a megabyte of words): broken a stretch at a time, words too wide for a line in one
// pass, with the lines one layout of the whole by the library gives where it can, every line
// inside the column and the last one reached.

#include "platform/TextLayout.h"
#include "platform/TextShaping.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Generous for a loaded two-core machine; the library's own breaking of a megabyte word took
// minutes.
constexpr double kLongParagraphSeconds = 8;

double paragraphSecondsFor(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Words of four to nine letters, one space apart, about `bytes` long, ending in "finis".
std::string paragraphWords(std::size_t bytes) {
  std::string out;
  for (std::size_t n = 0; out.size() + 6 < bytes; ++n) {
    for (std::size_t i = 0; i < 4 + n % 6; ++i) out += static_cast<char>('a' + (n * 3 + i) % 26);
    out += ' ';
  }
  return out + "finis";
}

std::string spacesDropped(std::string text) {
  std::erase(text, ' ');
  return text;
}

std::vector<std::string> paragraphLineTexts(const std::vector<ParagraphLine>& lines) {
  std::vector<std::string> out;
  for (const ParagraphLine& line : lines) {
    std::string text;
    for (const ParagraphPiece& piece : line.pieces) text += piece.text;
    out.push_back(text);
  }
  return out;
}

// The spans' text laid out by Pango in one layout and broken by it alone, each line's text
// without the spaces at its end.
std::vector<std::string> libraryParagraphLines(const std::vector<TextSpan>& spans, double width) {
  std::string text;
  std::vector<TextShaping::StyledRange> ranges;
  for (const TextSpan& span : spans) {
    ranges.push_back({text.size(), text.size() + span.text.size(), span.font, std::nullopt});
    text += span.text;
  }
  const TextShaping::Guard guard;
  const TextShaping::Layout layout = TextShaping::makeParagraph(text, ranges, width);
  std::vector<std::string> lines;
  for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item; item = item->next) {
    const auto* line = static_cast<const PangoLayoutLine*>(item->data);
    std::string piece = text.substr(static_cast<std::size_t>(line->start_index), static_cast<std::size_t>(line->length));
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    lines.push_back(piece);
  }
  return lines;
}

TEST(LongParagraphTest, AParagraphLongerThanAStretchBreaksAsOneLayoutOfTheWholeWould) {
  const Font regular{14, FontWeight::regular};
  const Font bold{14, FontWeight::bold};
  struct Case {
    const char* what;
    std::vector<TextSpan> spans;
    double width;
  };
  std::vector<TextSpan> looks;  // seven words in each look, by turns
  const std::string many = paragraphWords(30 * 1024);
  for (std::size_t at = 0, n = 0; at < many.size(); ++n) {
    std::size_t end = at;
    for (int k = 0; k < 7 && end != std::string::npos; ++k) end = many.find(' ', end + 1);
    end = end == std::string::npos ? many.size() : end;
    looks.push_back({many.substr(at, end - at), n % 2 ? bold : regular, std::nullopt});
    at = end;
  }
  std::string chinese;
  while (chinese.size() < 30 * 1024) chinese += "\u8FD9\u662F\u4E00\u4E2A\u6CA1\u6709\u7A7A\u683C\u7684\u53E5\u5B50\uFF0C\u5B83\u5F88\u957F\u3002";
  const std::string letters(1500, 'x');
  const std::vector<Case> cases = {
      {"words in one look", {{paragraphWords(40 * 1024), regular, std::nullopt}}, 608},
      {"words in two looks by turns", looks, 300},
      {"text without spaces", {{chinese, regular, std::nullopt}}, 250},
      {"a long word in two looks between words",
       {{"ab cd " + letters, regular, std::nullopt}, {letters + " ef gh", bold, std::nullopt}}, 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paragraphLineTexts(TextLayout::layOutParagraph(c.spans, c.width)), libraryParagraphLines(c.spans, c.width)) << c.what;
  }
  // Plain text takes the same way.
  const std::string plain = paragraphWords(40 * 1024);
  EXPECT_EQ(TextLayout::wrap(plain, regular, 400), libraryParagraphLines({{plain, regular, std::nullopt}}, 400));
}

TEST(LongParagraphTest, ALongWordWrapsIntoFullLinesNoWiderThanTheColumn) {
  const Font regular{14, FontWeight::regular};
  const Font bold{14, FontWeight::bold};
  std::string first(100 * 1024, 'a'), second(100 * 1024, 'a');
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = second[i] = static_cast<char>('a' + i * 7 % 26);
  constexpr double kColumn = 380;
  std::vector<ParagraphLine> lines;
  const double seconds = paragraphSecondsFor([&] {
    lines = TextLayout::layOutParagraph({{first, regular, std::nullopt}, {second + " end", bold, std::nullopt}}, kColumn);
  });
  EXPECT_LT(seconds, kLongParagraphSeconds);
  const std::vector<std::string> texts = paragraphLineTexts(lines);
  std::string joined;
  for (const std::string& text : texts) joined += text;
  EXPECT_TRUE(joined == first + second + " end");
  for (const ParagraphLine& line : lines) ASSERT_LE(line.width, kColumn + 1e-6);
  // Lines inside the first look are full: one more letter would not have fitted.
  ASSERT_GT(texts.size(), 1000u);
  for (const std::size_t i : {std::size_t{0}, std::size_t{100}, std::size_t{400}}) {
    ASSERT_EQ(lines[i].pieces.size(), 1u);
    EXPECT_EQ(lines[i].pieces[0].span, 0u);
    EXPECT_NEAR(lines[i].width, TextLayout::width(texts[i], regular), 0.05) << "line " << i;
    EXPECT_GT(TextLayout::width(texts[i] + texts[i + 1].substr(0, 1), regular), kColumn) << "line " << i;
  }
  // The word's last piece goes on with the text after it.
  EXPECT_TRUE(texts.back().ends_with(" end"));
  EXPECT_LT(texts.back().size(), 100u);
}

TEST(LongParagraphTest, AMegabyteOfWordsIsLaidOutToItsLastLine) {
  const Font font{14, FontWeight::regular};
  const std::string text = paragraphWords(1024 * 1024);
  constexpr double kColumn = 608;
  std::vector<ParagraphLine> lines;
  const double seconds = paragraphSecondsFor([&] { lines = TextLayout::layOutParagraph({{text, font, std::nullopt}}, kColumn); });
  EXPECT_LT(seconds, kLongParagraphSeconds);
  std::string joined;
  double widest = 0;
  for (const std::string& line : paragraphLineTexts(lines)) joined += line;
  for (const ParagraphLine& line : lines) widest = std::max(widest, line.width);
  EXPECT_TRUE(spacesDropped(joined) == spacesDropped(text));
  EXPECT_LE(widest, kColumn);
  ASSERT_FALSE(lines.back().pieces.empty());
  EXPECT_TRUE(lines.back().pieces.back().text.ends_with("finis"));
  // The line widths add up to the paragraph's, less a space at each break.
  double sum = 0;
  for (const ParagraphLine& line : lines) sum += line.width;
  const double whole = TextLayout::width(text, font);
  EXPECT_GT(whole, 2.2e6);  // past what one line of the library can measure
  EXPECT_NEAR(sum + static_cast<double>(lines.size() - 1) * TextLayout::width(" ", font), whole, whole * 1e-3);

  // Unbroken, it is one line as wide as the whole.
  const std::vector<ParagraphLine> one = TextLayout::layOutParagraph({{text, font, std::nullopt}}, 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].width, whole, whole * 1e-3);
}

}  // namespace
