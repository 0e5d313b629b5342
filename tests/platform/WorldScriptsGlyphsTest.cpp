// A line in each of the world's major scripts draws with a glyph for every character: the
// installed faces reach them through the fallback, so nothing shows as an empty box.

#include "platform/Canvas.h"
#include "platform/TextLayout.h"
#include "platform/TextShaping.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct ScriptLine {
  const char* script;
  const char* text;
};

// Greetings and everyday words as people write them, with the marks, ligatures and joiners
// their scripts use.
constexpr ScriptLine kLines[] = {
    {"Hindi", "नमस्ते दुनिया, क्लिपबोर्ड का इतिहास"},
    {"Tamil", "வணக்கம் உலகம், குறிப்புகள்"},
    {"Bengali", "নমস্কার পৃথিবী, ক্লিপবোর্ড"},
    {"Thai", "สวัสดีชาวโลก บันทึกย่อ"},
    {"Hebrew", "שלום עולם, פתקים"},
    {"Arabic", "مرحبا بالعالم، ملاحظات"},
    {"Korean", "안녕하세요 세계, 메모"},
    {"Japanese", "こんにちは世界、クリップボード"},
    {"Chinese", "你好，世界。剪贴板历史"},
    {"Amharic", "ሰላም ለዓለም፣ ማስታወሻ"},
    {"Khmer", "សួស្តីពិភពលោក កំណត់ត្រា"},
    {"Burmese", "မင်္ဂလာပါ ကမ္ဘာလောက"},
};

// How many pixels of the picture carry ink.
int inkedPixels(const Image& image) {
  int inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y).a > 0 ? 1 : 0;
  }
  return inked;
}

TEST(WorldScriptsGlyphsTest, ALineInEachScriptHasAGlyphForEveryCharacterAndDraws) {
  for (const auto& [script, text] : kLines) {
    for (const Font& font : {TextLayout::systemFont(), TextLayout::boldSystemFont()}) {
      EXPECT_EQ(TextShaping::missingGlyphCount(text, font), 0)
          << script << " drawn with " << TextShaping::familyAt(text, font, 0);
    }
    const Font font = TextLayout::systemFont();
    // The Latin face has none of these letters: a face for the script draws them.
    EXPECT_NE(TextShaping::familyAt(text, font, 0), "Inter") << script;
    const double width = TextLayout::width(text, font);
    EXPECT_GT(width, 30) << script;
    Canvas canvas(static_cast<int>(width) + 8, 24, 1);
    canvas.drawText(text, Point{4, 17}, font, Color::black());
    EXPECT_GT(inkedPixels(*canvas.finish()), 60) << script;
  }
}

}  // namespace
