/*
 * Builds small pictures by hand and checks what is measured from them: the median and left-hand
 * colour of the middle row, flatness, the glyph under an x position and the distance between two
 * colours. Pixel lists blue first while RGB lists red first, and photos are read through Display
 * P3, so both conversions can stand between what a case stores and what it expects. Input that
 * cannot be measured comes back as an empty optional, or as false from the flatness check.
 */
#include "menu-bar/capture/DodiRerBarMeasure.h"

#include <gmock/gmock.h>

#include <cstdlib>

using namespace DodiRerBarMeasure;
using platform::Image;
using platform::Pixel;
using platform::Rect;

namespace {

// Equal channels keep the blue-first order of Pixel out of the cases that use this.
Pixel grey(int v) {
  const auto b = static_cast<std::uint8_t>(v);
  return Pixel{b, b, b, 255};
}

TEST(DodiRerBarMeasure, MedianOfTheMiddleRow) {
  // Both heights fit (height - 1) / 2 in whole numbers: 43 / 2 = 21 and 36 / 2 = 18. An even
  // height takes the lower-numbered of its two middle rows.
  EXPECT_EQ(middleRow(44), 21);
  EXPECT_EQ(middleRow(37), 18);
  auto image = Image::make(32, 44);
  image->fill(grey(0));
  // With 16 samples of 20 and 16 of 220 the median falls between two values; the upper one is
  // expected, not their mean of 120.
  for (int x = 0; x < 32; ++x) image->setPixel(x, 21, grey(x < 16 ? 20 : 220));
  EXPECT_EQ(midRowMedianRGB(image), (RGB{220, 220, 220}));
  // Wider pictures are squeezed into 32 samples without interpolation: the columns
  // floor((i + 1/2) * 64 / 32) = 2i + 1, the odd ones.
  auto wide = Image::make(64, 37, 1, platform::ColorSpace::displayP3);  // a photo of the built-in panel
  for (int x = 0; x < 64; ++x) wide->setPixel(x, 18, x % 2 ? Pixel{0, 0, 100, 255} : Pixel{0, 0, 50, 255});
  EXPECT_EQ(midRowMedianRGB(wide), (RGB{100, 0, 0}));
  EXPECT_EQ(midRowMedianRGB(Image::make(0, 0)), std::nullopt);
  image->setPixel(2, 21, Pixel{3, 2, 1, 255});
  EXPECT_EQ(midLeftRGB(image), (RGB{1, 2, 3}));
}

// Colours are what a Display P3 context holds once the photo is drawn into it: an sRGB photo's
// red reads 234, 51, 35 (worked out from the two spaces' primaries), a Display P3 one's stays,
// and a photo without a space is taken as it stands.
TEST(DodiRerBarMeasure, PhotosAreReadThroughADisplayP3Context) {
  const struct {
    platform::ColorSpace space;
    RGB red;
  } cases[] = {
      {platform::ColorSpace::sRGB, {234, 51, 35}},
      {platform::ColorSpace::displayP3, {255, 0, 0}},
      {platform::ColorSpace::none, {255, 0, 0}},
  };
  // Allows one level of rounding per channel. The optional and its size are tested first, so an
  // empty reading fails the expectation instead of being indexed.
  const auto near = [](const std::optional<RGB>& got, const RGB& want) {
    return got && got->size() == 3 && std::abs((*got)[0] - want[0]) <= 1 && std::abs((*got)[1] - want[1]) <= 1 &&
           std::abs((*got)[2] - want[2]) <= 1;
  };
  for (const auto& c : cases) {
    auto photo = Image::make(40, 24, 2, c.space);
    photo->fill(Pixel{0, 0, 255, 255});
    EXPECT_TRUE(near(midRowMedianRGB(photo), c.red)) << static_cast<int>(c.space);
    EXPECT_TRUE(near(midLeftRGB(photo), c.red)) << static_cast<int>(c.space);
  }
  // Flatness is judged on the Display P3 readings too: sRGB black and 13, 0, 0 lie 13 apart as
  // stored but 11 apart in Display P3 (11, 0, 0).
  auto photo = Image::make(17, 24, 2, platform::ColorSpace::sRGB);
  photo->fill(Pixel{0, 0, 0, 255});
  photo->setPixel(12, 11, Pixel{0, 0, 13, 255});
  EXPECT_TRUE(photoIsFlat(photo));
  auto p3 = Image::make(17, 24, 2, platform::ColorSpace::displayP3);
  p3->fill(Pixel{0, 0, 0, 255});
  p3->setPixel(12, 11, Pixel{0, 0, 13, 255});
  EXPECT_FALSE(photoIsFlat(p3)) << "13 apart in Display P3 itself";
}

TEST(DodiRerBarMeasure, FlatPhotos) {
  auto narrow = Image::make(16, 24);
  narrow->fill(grey(100));
  // Uniform, yet refused for its 16 columns; 17 are enough below.
  EXPECT_FALSE(photoIsFlat(narrow));
  auto photo = Image::make(17, 24);
  photo->fill(grey(100));
  // Row 11 is the middle row of 24, (24 - 1) / 2, so these pixels lie where flatness is judged. A
  // difference of 12 still passes, 13 does not.
  photo->setPixel(7, 11, grey(0));  // not a sampled column
  photo->setPixel(12, 11, grey(112));
  EXPECT_TRUE(photoIsFlat(photo));
  photo->setPixel(12, 11, grey(113));
  EXPECT_FALSE(photoIsFlat(photo));

  EXPECT_EQ(flatBarPhoto({1, 2}, Rect::make(0, 0, 1000, 800), Rect::make(700, 0, 200, 24)), std::nullopt);
  EXPECT_EQ(flatBarPhoto({1, 2, 3, 4}, Rect::make(0, 0, 1000, 800), Rect::make(700, 0, 200, 24)), std::nullopt);
  const auto flat = flatBarPhoto({10, 20, 30}, Rect::make(0, 0, 1000, 800), Rect::make(700, 0, 200, 24));
  ASSERT_TRUE(flat);
  // The offset runs from the screen's right edge to the bar's left one: 700 - 1000 = -300.
  EXPECT_EQ(flat->fromRight, -300);
  EXPECT_EQ(flat->width, 200);
  EXPECT_EQ(flat->heightPt, std::nullopt);
  EXPECT_EQ(flat->image->width(), 16);
  EXPECT_EQ(midLeftRGB(flat->image), (RGB{10, 20, 30}));
  EXPECT_EQ(flat->image->height(), 60);
  EXPECT_EQ(flat->image->colorSpace(), platform::ColorSpace::displayP3) << "colours are sampled in Display P3";
}

TEST(DodiRerBarMeasure, GlyphSpansSplitTheGap) {
  const std::vector<GlyphSpan> spans{{"a", 10, 20}, {"b", 30, 40}};
  // Spans are half-open and the gap from 20 to 30 is shared at its middle, 25. The reversed list
  // shows that callers need not sort them.
  const std::vector<GlyphSpan> reversed{{"b", 30, 40}, {"a", 10, 20}};
  const std::vector<std::pair<double, std::optional<std::string>>> cases{
      {9.9, std::nullopt}, {10, "a"}, {24.9, "a"}, {25, "b"}, {39.9, "b"}, {40, std::nullopt}};
  for (const auto& [x, expected] : cases) {
    EXPECT_EQ(glyph(x, spans), expected) << x;
    EXPECT_EQ(glyph(x, reversed), expected) << x;
  }
}

TEST(DodiRerBarMeasure, DrawnGlyphOnlyForDrawnIconsWhileShown) {
  DodiRerTightCoverPlan::Layout layout;
  layout.plan.placements = {{"a", Rect::make(0, 0, 10, 24), Rect::make(10, 0, 10, 24)},
                            {"b", Rect::make(30, 0, 10, 24), Rect::make(30, 0, 10, 24)}};
  // Both icons are placed but only "a" is drawn. Position 12 lies in the second rectangle of "a",
  // 10 to 20, and outside its first, 0 to 10.
  layout.drawn = {layout.plan.placements[0]};
  EXPECT_EQ(drawnGlyph(12, true, layout), "a");
  EXPECT_EQ(drawnGlyph(32, true, layout), std::nullopt);
  EXPECT_EQ(drawnGlyph(12, false, layout), std::nullopt);
  EXPECT_EQ(drawnGlyph(12, true, std::nullopt), std::nullopt);
}

TEST(DodiRerBarMeasure, ColourDiff) {
  // The third channel has no partner in the shorter colour and does not count, which leaves 22 -
  // 10 = 12.
  EXPECT_EQ(colourDiff({10, 20, 30}, {22, 20}), 12);
  EXPECT_EQ(colourDiff({10, 20, 30}, {23, 20, 30}), 13);
  EXPECT_EQ(colourDiff({}, {1, 2, 3}), std::nullopt);
}

}  // namespace
