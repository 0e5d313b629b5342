#include "platform/Canvas.h"

#include <algorithm>
#include <gtest/gtest.h>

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

TEST(CanvasTest, TextUsesTheFixedFamilyWithMetricsThatScaleLinearly) {
  const Font font{.size = 13};
  const TextMetrics hello = Canvas::measureText("Hello, world", font);
  // DejaVu Sans advances (units of 1/2048 em) summed for this text, at 13 pt.
  EXPECT_NEAR(hello.width, 13.0 * 12132 / 2048, 0.01);
  EXPECT_NEAR(hello.ascent, 13.0 * 1901 / 2048, 0.01);
  EXPECT_NEAR(hello.descent, 13.0 * 483 / 2048, 0.01);
  EXPECT_NEAR(Canvas::measureText("Hello, world", Font{.size = 26}).width, 2 * hello.width, 1e-9);
  EXPECT_GT(Canvas::measureText("Hello, world", Font{.size = 13, .weight = FontWeight::bold}).width, hello.width);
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
