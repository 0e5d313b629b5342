#include "platform/Canvas.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <harfbuzz/hb.h>
#include <string>
#include <string_view>

using namespace platform;

namespace {

constexpr Pixel kRed{0, 0, 255, 255};
constexpr Pixel kBlue{255, 0, 0, 255};
constexpr Pixel kClear{};

// Counts pixels equal to `pixel` inside the pixel rectangle and outside it.
struct Census {
  int inside = 0;
  int outside = 0;
};
Census census(const Image& image, Pixel pixel, int x0, int y0, int x1, int y1) {
  Census out;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != pixel) continue;
      (x >= x0 && x < x1 && y >= y0 && y < y1 ? out.inside : out.outside)++;
    }
  }
  return out;
}

TEST(CanvasTest, PointsMapToPixelsByScaleAndTranslationAndClipEndWithTheGuard) {
  Canvas canvas(20, 20, 2);
  EXPECT_EQ(canvas.size(), (Size{10, 10}));
  {
    auto saved = canvas.save();
    canvas.translate(2, 3);
    canvas.clip(Rect::make(0, 0, 2, 2));
    canvas.fillRect(Rect::make(-5, -5, 50, 50), Color{1, 0, 0, 1});
  }
  // After the guard: no translation, no clip.
  canvas.fillRect(Rect::make(8, 8, 2, 2), Color{0, 0, 1, 1});
  const ImageRef image = canvas.finish();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->scale(), 2);

  const Census red = census(*image, kRed, 4, 6, 8, 10);
  EXPECT_EQ(red.inside, 16);
  EXPECT_EQ(red.outside, 0);
  const Census blue = census(*image, kBlue, 16, 16, 20, 20);
  EXPECT_EQ(blue.inside, 16);
  EXPECT_EQ(blue.outside, 0);
  EXPECT_EQ(image->pixel(0, 0), kClear);

  // Drawing after finish is ignored, and the handed-out picture stays as it was.
  canvas.fillRect(Rect::make(0, 0, 10, 10), Color{0, 1, 0, 1});
  EXPECT_EQ(image->pixel(0, 0), kClear);
}

TEST(CanvasTest, DrawImageScalesAndTakesOnlyTheSourceRectangle) {
  // Left half red, right half blue.
  auto source = Image::make(4, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) source->setPixel(x, y, x < 2 ? kRed : kBlue);
  }
  Canvas canvas(16, 16);
  canvas.drawImage(*source, Rect::make(2, 0, 2, 2), Rect::make(4, 4, 8, 8));
  const ImageRef image = canvas.finish();
  // Scaled up four times with no red bleeding in from outside the source rectangle.
  const Census blue = census(*image, kBlue, 4, 4, 12, 12);
  EXPECT_EQ(blue.inside, 64);
  EXPECT_EQ(blue.outside, 0);
  EXPECT_EQ(census(*image, kClear, 4, 4, 12, 12).outside, 16 * 16 - 64);
}

// The file of the installed face `family` at `weight` (fontconfig's weight), by the system's
// own font configuration.
std::string fontFile(const char* family, int weight) {
  FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_WEIGHT, FcTypeInteger, weight,
                                      static_cast<char*>(nullptr));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  FcChar8* matched = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
      std::string_view(reinterpret_cast<char*>(matched)) == family &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<char*>(path);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

struct FaceMeasure {
  double advance = 0;  // of the shaped text, in em
  double ascent = 0;   // in em
  double descent = 0;  // in em
};

// The text shaped by HarfBuzz straight from the font file, without Pango.
FaceMeasure measureWithHarfBuzz(const std::string& file, std::string_view text) {
  hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const double unitsPerEm = hb_face_get_upem(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  FaceMeasure out;
  for (unsigned i = 0; i < count; ++i) out.advance += positions[i].x_advance / unitsPerEm;
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font, &extents);
  out.ascent = extents.ascender / unitsPerEm;
  out.descent = -extents.descender / unitsPerEm;
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

TEST(CanvasTest, TextUsesTheFixedFamilyWithMetricsThatScaleLinearly) {
  const std::string regular = fontFile("Inter", FC_WEIGHT_REGULAR);
  const std::string bold = fontFile("Inter", FC_WEIGHT_BOLD);
  ASSERT_FALSE(regular.empty()) << "Inter is installed by setup.sh";
  ASSERT_FALSE(bold.empty());

  const Font font{.size = 13};
  const TextMetrics hello = Canvas::measureText("Hello, world", font);
  const FaceMeasure expected = measureWithHarfBuzz(regular, "Hello, world");
  EXPECT_NEAR(hello.width, 13 * expected.advance, 0.01);
  EXPECT_NEAR(hello.ascent, 13 * expected.ascent, 0.01);
  EXPECT_NEAR(hello.descent, 13 * expected.descent, 0.01);
  // Unhinted, so widths scale with the size (to Pango's unit of 1/1024 point per glyph).
  EXPECT_NEAR(Canvas::measureText("Hello, world", Font{.size = 26}).width, 2 * hello.width, 0.02);
  EXPECT_NEAR(Canvas::measureText("Hello, world", Font{.size = 13, .weight = FontWeight::bold}).width,
              13 * measureWithHarfBuzz(bold, "Hello, world").advance, 0.01);
  EXPECT_EQ(Canvas::measureText("", font).width, 0);
}

TEST(CanvasTest, TextInkStaysNearItsBaselineAndBrokenUtf8DoesNotStopDrawing) {
  Canvas canvas(200, 40);
  canvas.drawText("Quorvel \xff\xfe", Point{10, 25}, Font{.size = 13}, Color{0, 0, 0, 1});
  canvas.fillRect(Rect::make(190, 0, 10, 10), Color{0, 0, 1, 1});
  const ImageRef image = canvas.finish();
  int inkTop = 40, inkBottom = -1, inkLeft = 200;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 185; ++x) {
      if (image->pixel(x, y).a == 0) continue;
      inkTop = std::min(inkTop, y);
      inkBottom = std::max(inkBottom, y);
      inkLeft = std::min(inkLeft, x);
    }
  }
  EXPECT_GE(inkTop, 25 - 13);
  EXPECT_LE(inkBottom, 25 + 4);
  EXPECT_GE(inkLeft, 10);
  EXPECT_EQ(census(*image, kBlue, 190, 0, 200, 10).inside, 100);
}

}  // namespace
