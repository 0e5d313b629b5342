#include "menu-bar/packed/DodiRerTightCompose.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace DodiRerTightCompose;
using platform::Image;
using platform::Pixel;
using platform::Rect;

namespace {

constexpr Pixel kOpaqueRed{0, 0, 255, 255};
constexpr Pixel kGrey{100, 100, 100, 255};

std::shared_ptr<Image> filled(int width, int height, Pixel pixel, double scale = 2) {
  auto image = Image::make(width, height, scale);
  image->fill(pixel);
  return image;
}

// A glyph picture with one opaque red block per pixel rectangle (x, y, w, h).
std::shared_ptr<Image> glyphsWith(int width, int height, std::vector<Rect> blocks) {
  auto image = Image::make(width, height, 2);
  for (const auto& block : blocks) {
    for (int y = static_cast<int>(block.minY()); y < block.maxY(); ++y) {
      for (int x = static_cast<int>(block.minX()); x < block.maxX(); ++x) image->setPixel(x, y, kOpaqueRed);
    }
  }
  return image;
}

TEST(DodiRerTightCompose, SizeAndScaleMismatchesAreNamedExactly) {
  const auto result = image(filled(1000, 48, kGrey), filled(1000, 46, kGrey), Rect::make(0, 0, 500, 24), 2, {{"a", {}, {}}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), Gap::sizeMismatch("background 1000x48 vs glyphs 1000x46"));
  EXPECT_EQ(text(result.error()), "sizeMismatch(background 1000x48 vs glyphs 1000x46)");

  const auto noScale = image(filled(10, 10, kGrey), filled(10, 10, kGrey), {}, 0, {{"a", {}, {}}});
  EXPECT_EQ(noScale.error().description, "scale 0.0");
  EXPECT_EQ(image(filled(10, 10, kGrey), filled(10, 10, kGrey), {}, NAN, {}).error().description, "scale nan");
  EXPECT_EQ(scaleText(2), "2.0");
  EXPECT_EQ(scaleText(1.5), "1.5");
  EXPECT_EQ(image(filled(10, 10, kGrey), filled(10, 10, kGrey), {}, 2, {}).error(), Gap::nothingToDraw());
  auto noSpace = Image::make(10, 10, 2, platform::ColorSpace::none);
  EXPECT_EQ(image(noSpace, filled(10, 10, kGrey), {}, 2, {{"a", {}, {}}}).error(), Gap::noContext());
}

TEST(DodiRerTightCompose, IconsMoveToTheirDestinationKeepingSizeAndRows) {
  // Region at x 100 pt, scale 2: icon "a" at 110...120 pt is pixels 20...40, rows 4...20.
  const auto glyphs = glyphsWith(200, 48, {Rect::make(20, 4, 20, 16)});
  const auto result = image(filled(200, 48, kGrey), glyphs, Rect::make(100, 0, 100, 24), 2,
                            {{"a", Rect::make(110, 2, 10, 8), Rect::make(105, 50, 99, 99)}});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->drawn, std::vector<std::string>{"a"});
  const Image& out = *result->image;
  EXPECT_EQ(out.pixel(10, 4), kOpaqueRed);   // dest x 105 pt -> column 10, same rows as the source
  EXPECT_EQ(out.pixel(29, 19), kOpaqueRed);
  EXPECT_EQ(out.pixel(30, 10), kGrey);
  EXPECT_EQ(out.pixel(10, 3), kGrey);
  EXPECT_EQ(out.pixel(35, 10), kGrey);  // the source place keeps the background
}

TEST(DodiRerTightCompose, TranslucentIconsAreBlendedOverTheBackgroundExactly) {
  // Every alpha over a non-grey ground, checked against source-over one pixel at a time.
  auto glyphs = Image::make(64, 8, 2);
  auto background = Image::make(64, 8, 2);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 64; ++x) {
      const auto alpha = static_cast<std::uint8_t>((x * 4 + y * 37) % 256);
      glyphs->setPixel(x, y, Image::premultiplied(static_cast<std::uint8_t>(x * 3), 200, static_cast<std::uint8_t>(y * 30), alpha));
      background->setPixel(x, y, Image::premultiplied(30, static_cast<std::uint8_t>(x * 4), 220, static_cast<std::uint8_t>(255 - y)));
    }
  }
  // Source pixels 4...20 (rows 2...8) go to column 30; the rest of the picture stays.
  const auto result = image(background, glyphs, Rect::make(0, 0, 32, 4), 2, {{"a", Rect::make(2, 1, 8, 3), Rect::make(15, 0, 8, 3)}});
  ASSERT_TRUE(result.has_value());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 64; ++x) {
      Pixel expected = background->pixel(x, y);
      if (x >= 30 && x < 46 && y >= 2) {
        const Pixel s = glyphs->pixel(x - 26, y);
        const int keep = 255 - s.a;
        const auto over = [&](std::uint8_t sc, std::uint8_t dc) { return static_cast<std::uint8_t>(sc + (dc * keep + 127) / 255); };
        expected = Pixel{over(s.b, expected.b), over(s.g, expected.g), over(s.r, expected.r), over(s.a, expected.a)};
      }
      ASSERT_EQ(result->image->pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(DodiRerTightCompose, PlacementsOutsideEitherPictureAreSkippedAlone) {
  const auto glyphs = glyphsWith(200, 48, {Rect::make(0, 0, 10, 10), Rect::make(50, 0, 10, 10)});
  const Rect region = Rect::make(100, 0, 100, 24);
  // A source 0.6 px left of the region rounds to px -1.
  const auto result = image(filled(200, 48, kGrey), glyphs, region, 2,
                            {{"off", Rect::make(99.7, 0, 5, 5), Rect::make(120, 0, 5, 5)},
                             {"in", Rect::make(125, 0, 5, 5), Rect::make(150, 0, 5, 5)}});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->drawn, std::vector<std::string>{"in"});

  // A destination ending past the right edge is skipped; alone it leaves nothing to draw.
  const auto past = image(filled(200, 48, kGrey), glyphs, region, 2,
                          {{"past", Rect::make(125, 0, 5, 5), Rect::make(196, 0, 5, 5)}});
  EXPECT_EQ(past.error(), Gap::nothingToDraw());
}

TEST(DodiRerTightCompose, PixelRectFitsOrClips) {
  // 3 px off the left edge at scale 2.
  const Rect rect = Rect::make(98.5, 0, 10, 12);
  const Rect region = Rect::make(100, 0, 100, 24);
  EXPECT_FALSE(pixelRect(rect, region, 2, 200, 48, true).has_value());
  EXPECT_EQ(pixelRect(rect, region, 2, 200, 48, false), Rect::make(0, 0, 17, 24));
  EXPECT_EQ(pixelRect(Rect::make(110, 2, 10, 8), region, 2, 200, 48, true), Rect::make(20, 4, 20, 16));
  EXPECT_FALSE(pixelRect(Rect::make(110, 2, 0, 8), region, 2, 200, 48, false).has_value());
  EXPECT_FALSE(pixelRect(Rect::make(NAN, 2, 10, 8), region, 2, 200, 48, false).has_value());
}

TEST(DodiRerTightCompose, ExtendedBelowBandKeepsOnlyTheListedColumnsBelowTheBand) {
  const auto picture = filled(40, 30, kOpaqueRed);
  // Band rows 0...10, extended to row 20, columns from 10; keep columns 15...20 and 30...35.
  const auto out = extendedBelowBand(picture, Rect::make(10, 0, 30, 10), 20, {{15, 20}, {30, 35}});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width(), 30);
  EXPECT_EQ(out->height(), 20);
  EXPECT_EQ(out->pixel(0, 5).a, 255);    // the band is never touched
  EXPECT_EQ(out->pixel(0, 15).a, 0);     // left of the first range
  EXPECT_EQ(out->pixel(5, 15).a, 255);   // column 15
  EXPECT_EQ(out->pixel(12, 15).a, 0);    // between the ranges
  EXPECT_EQ(out->pixel(22, 19).a, 255);  // column 32
  EXPECT_EQ(out->pixel(29, 15).a, 0);    // right of the last range
  // A band that already reaches the bottom, or no columns: nothing.
  EXPECT_FALSE(extendedBelowBand(picture, Rect::make(10, 0, 30, 20), 20, {{15, 20}}));
  EXPECT_FALSE(extendedBelowBand(picture, Rect::make(10, 0, 30, 10), 20, {}));
}

TEST(DodiRerTightCompose, UnsqueezedStretchesBackOnlyPicturesThatLookSqueezed) {
  // 17 wide, columns 0...8 opaque, the right 8 clear.
  auto squeezed = Image::make(17, 5, 1);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x <= 8; ++x) squeezed->setPixel(x, y, kGrey);
  }
  const auto repaired = unsqueezed(squeezed);
  ASSERT_TRUE(repaired.has_value());
  EXPECT_EQ(repaired->drawnWidth, 9);
  EXPECT_EQ(repaired->image->width(), 17);
  EXPECT_EQ(repaired->image->pixel(16, 2).a, 255);

  auto touchesEdge = std::make_shared<Image>(*squeezed);
  touchesEdge->setPixel(16, 0, kGrey);
  EXPECT_FALSE(unsqueezed(touchesEdge).has_value());
  EXPECT_FALSE(unsqueezed(Image::make(16, 5, 1)).has_value());
  // Drawn less than half the width: not a squeeze the capture repairs.
  auto narrow = Image::make(20, 3, 1);
  for (int x = 0; x < 5; ++x) narrow->setPixel(x, 1, kGrey);
  EXPECT_FALSE(unsqueezed(narrow).has_value());
}

}  // namespace
