#include "platform/Canvas.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

// Word by word, measuring every line it tries: what wrapping did before a paragraph that fits
// was measured whole.
std::vector<std::string> wrapWordByWord(std::string_view paragraph, const Font& font, double maxWidth) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t i = 0;
  while (i < paragraph.size()) {
    const std::size_t space = paragraph.find(' ', i);
    const std::size_t end = space == std::string_view::npos ? paragraph.size() : space;
    std::string_view word = paragraph.substr(i, end - i);
    i = end == paragraph.size() ? end : end + 1;
    const std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
    if (TextLayout::width(candidate, font) <= maxWidth) {
      current = candidate;
      continue;
    }
    if (!current.empty()) lines.push_back(current);
    current.clear();
    while (!word.empty() && TextLayout::width(word, font) > maxWidth) {
      std::size_t cut = 1;
      while (cut < word.size() && TextLayout::width(word.substr(0, cut + 1), font) <= maxWidth) ++cut;
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    current = std::string(word);
  }
  lines.push_back(current);
  return lines;
}

TEST(TextWrapTest, AParagraphThatFitsWrapsAsWordByWordWould) {
  const std::vector<std::string> words = {"a", "word", "Wide", " ", "", "ok."};
  std::mt19937 random(5);
  for (const Font& font : {Font{13, FontWeight::regular}, Font{11, FontWeight::semibold, 0.5}}) {
    for (int round = 0; round < 300; ++round) {
      std::string paragraph;
      const int count = static_cast<int>(random() % 8);
      for (int i = 0; i < count; ++i) paragraph += (i ? " " : "") + words[random() % words.size()];
      const double whole = TextLayout::width(paragraph, font);
      // Exactly as wide, a little wider and a little narrower than the paragraph.
      for (const double width : {whole, whole + 3, whole - 0.5}) {
        if (width <= 0) continue;
        ASSERT_EQ(TextLayout::wrap(paragraph, font, width), wrapWordByWord(paragraph, font, width))
            << '"' << paragraph << "\" in " << width;
      }
    }
  }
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
  EXPECT_EQ(Canvas::measureText("Quick Search", Font{-4, FontWeight::bold}).width,
            Canvas::measureText("Quick Search", Font{13, FontWeight::bold}).width);
}

}  // namespace
}  // namespace platform
