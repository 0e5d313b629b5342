/*
 * Checks the pictures derived from a menu bar photograph: darkened, dimmed, revealed, recoloured,
 * widened, cut and made taller, plus icons rendered to raw bytes. The first tests use tiny
 * pictures whose results can be worked out by hand. A second, slower set of per-pixel formulas
 * then serves as the yardstick for random photographs, compared byte for byte. The last tests fix
 * which colour space a result carries and when a missing one leads to no picture. Refusal shows as
 * a null picture or an empty optional.
 */
#include "menu-bar/capture/DodiRerBarPicture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

using namespace DodiRerBarPicture;
using platform::Image;
using platform::Pixel;
using platform::Rect;

namespace {

// Takes channels in reading order and stores them blue first. Values are cast, not clamped, so
// they must stay within 0 to 255.
Pixel rgb(int r, int g, int b, int a = 255) {
  return Pixel{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r),
               static_cast<std::uint8_t>(a)};
}

// Pictures of the built-in panel, in the operations' own Display P3.
std::shared_ptr<Image> filled(int width, int height, Pixel pixel) {
  auto image = Image::make(width, height, 1, platform::ColorSpace::displayP3);
  image->fill(pixel);
  return image;
}

TEST(DodiRerBarPicture, DimmedBarLevels) {
  const auto& levels = dimmedBarLevels();
  // The table is not one plain factor: 10 becomes 6, a ratio of 0.6, while 255 becomes 199, about
  // 0.78.
  const std::vector<std::pair<int, int>> cases{{0, 0}, {10, 6}, {128, 98}, {200, 155}, {236, 184}, {255, 199}};
  for (auto [in, out] : cases) EXPECT_EQ(levels[static_cast<std::size_t>(in)], out) << in;
  auto picture = filled(2, 1, rgb(255, 255, 255));
  // Alpha 254 is one short of opaque, and that is enough for the pixel to be left as it was.
  picture->setPixel(1, 0, rgb(254, 254, 254, 254));
  const auto dark = darkenedBar(picture);
  EXPECT_EQ(dark->pixel(0, 0), rgb(199, 199, 199));
  EXPECT_EQ(dark->pixel(1, 0), rgb(254, 254, 254, 254));
}

TEST(DodiRerBarPicture, WidenAndCut) {
  auto picture = filled(10, 5, rgb(0, 0, 0));
  picture->setPixel(0, 2, rgb(50, 60, 70));
  // Points times scale are rounded to whole pixels: 0.2 * 2 = 0.4 gives no new column and so no
  // picture, 0.25 * 2 = 0.5 gives one.
  EXPECT_EQ(widenLeft(picture, 0.2, 2), nullptr);
  const auto wider = widenLeft(picture, 0.25, 2);
  ASSERT_TRUE(wider);
  EXPECT_EQ(wider->width(), 11);
  // The one coloured pixel sits at the left edge of the middle row. It fills the new column over
  // its full height, and its own place moves right to column 1.
  EXPECT_EQ(wider->pixel(0, 4), rgb(50, 60, 70));
  EXPECT_EQ(wider->pixel(1, 2), rgb(50, 60, 70));

  const Rect frame = Rect::make(100, 0, 10, 5);
  // A cut that removes a single point and one that leaves nothing are both refused.
  EXPECT_FALSE(cutLeft(picture, frame, 101));
  EXPECT_FALSE(cutLeft(picture, frame, 110));
  const auto cut = cutLeft(picture, frame, 103);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->image->width(), 7);
  EXPECT_EQ(cut->frame, Rect::make(103, 0, 7, 5));

  EXPECT_FALSE(cutAtNotch(picture, frame, std::nullopt));
  // A notch at 95 lies left of the frame, which starts at 100, so there is nothing to cut.
  EXPECT_FALSE(cutAtNotch(picture, frame, 95));
  // The picture has half a pixel per point here, so a cut after 5 points leaves 7.5 pixels. The
  // picture gets 8 columns while the frame keeps its exact 15 points.
  const auto notch = cutAtNotch(picture, Rect::make(100, 0, 20, 5), 105);  // x = 2.5 pixels
  ASSERT_TRUE(notch);
  EXPECT_EQ(notch->image->width(), 8);
  EXPECT_EQ(notch->frame, Rect::make(105, 0, 15, 5));
}

TEST(DodiRerBarPicture, TallPictures) {
  // One column above 16 or a height of 7 rows disqualifies the source. The 16 by 60 size accepted
  // next is the one flatBarPhoto produces.
  EXPECT_EQ(tallFromFlat(filled(17, 60, rgb(1, 2, 3)), 100, 30), nullptr);
  EXPECT_EQ(tallFromFlat(filled(16, 7, rgb(1, 2, 3)), 100, 30), nullptr);
  const auto flat = tallFromFlat(filled(16, 60, rgb(1, 2, 3)), 100, 30);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->width(), 100);
  EXPECT_EQ(flat->pixel(99, 29), rgb(1, 2, 3));

  auto band = filled(4, 3, rgb(10, 10, 10));
  band->setPixel(1, 2, rgb(90, 90, 90));
  // A target no taller than the band leaves no rows to add, hence no picture.
  EXPECT_EQ(tallFromBand(band, 3), nullptr);
  const auto tall = tallFromBand(band, 6);
  ASSERT_TRUE(tall);
  // The band's last row is repeated downwards column by column, so row 5 shows the odd pixel of
  // row 2 at column 1 and plain bar beside it.
  EXPECT_EQ(tall->pixel(1, 5), rgb(90, 90, 90));
  EXPECT_EQ(tall->pixel(0, 5), rgb(10, 10, 10));
}

TEST(DodiRerBarPicture, BelowBandKeepsOnlyTheGivenColumns) {
  const auto band = filled(60, 2, rgb(10, 10, 10));
  const auto below = filled(60, 4, rgb(200, 0, 0));
  const auto kept = [&](std::vector<DodiRerTightCompose::ColumnRange> ranges) {
    // The band fills rows 0 and 1 and the picture below supplies rows 2 and 3. Row 3 therefore
    // shows which columns were let through, the others being transparent, and row 1 that the band
    // itself is untouched.
    const auto result = belowBand(band, below, 4, std::move(ranges));
    std::vector<int> columns;
    for (int x = 0; x < 60; ++x) {
      if (result->pixel(x, 3).a != 0) columns.push_back(x);
    }
    EXPECT_EQ(result->pixel(5, 1), rgb(10, 10, 10));
    return columns;
  };
  std::vector<int> expected;
  for (int x = 10; x < 20; ++x) expected.push_back(x);
  for (int x = 40; x < 50; ++x) expected.push_back(x);
  // Ranges exclude their end and may arrive unsorted.
  EXPECT_EQ(kept({{40, 50}, {10, 20}}), expected);
  expected.clear();
  for (int x = 10; x < 30; ++x) expected.push_back(x);
  // The second range lies inside the first. Columns 25 to 29 must survive, so the end of the later
  // range may not replace the larger one already reached.
  EXPECT_EQ(kept({{10, 30}, {20, 25}}), expected);
  EXPECT_EQ(belowBand(band, below, 4, {}), nullptr);
  EXPECT_EQ(belowBand(band, filled(59, 4, rgb(0, 0, 0)), 4, {{0, 1}}), nullptr);
}

TEST(DodiRerBarPicture, DimmedAndRevealed) {
  const auto picture = filled(2, 1, rgb(255, 255, 255));
  const auto band = filled(2, 1, rgb(100, 100, 100));
  const auto dark = dimmedGlyphs(picture, band, true);
  // (255 - 100) * 0.43 + level(100) = 66.65 + 75
  const int level = dimmedBarLevels()[100];
  EXPECT_EQ(dark->pixel(0, 0), rgb(67 + level, 67 + level, 67 + level));
  // A narrower band falls back to the 43 % overlay.
  const auto faded = dimmedGlyphs(picture, filled(1, 1, rgb(100, 100, 100)), true);
  // The band's single pixel is stretched over the picture, then 255 * 0.43 + 100 * 0.57 = 166.65
  // rounds to 167.
  EXPECT_EQ(faded->pixel(1, 0), rgb(167, 167, 167));

  auto revealedIn = filled(3, 1, rgb(200, 200, 200));
  revealedIn->setPixel(1, 0, rgb(100, 100, 100));
  revealedIn->setPixel(2, 0, rgb(255, 255, 255));
  const auto revealed = revealedPicture(revealedIn, filled(3, 1, rgb(200, 200, 200)));
  // The bar goes to 0.75 * 200 = 150. A darker pixel scales with it, 150 * 100 / 200 = 75, and a
  // lighter one keeps its share of the way to white, so 255 stays 255.
  EXPECT_EQ(revealed->pixel(0, 0), rgb(150, 150, 150));
  EXPECT_EQ(revealed->pixel(1, 0), rgb(75, 75, 75));
  EXPECT_EQ(revealed->pixel(2, 0), rgb(255, 255, 255));
  EXPECT_EQ(revealedPicture(revealedIn, filled(2, 1, rgb(0, 0, 0))), nullptr);
}

TEST(DodiRerBarPicture, RecolouredMovesBackgroundAndKeepsIcons) {
  // Sixteen columns are too few. With twenty, -1 and 12 are refused as third argument where 0 is
  // accepted below.
  EXPECT_EQ(recoloured(filled(16, 2, rgb(0, 0, 0)), filled(16, 2, rgb(0, 0, 0)), 0, nullptr), nullptr);
  EXPECT_EQ(recoloured(filled(20, 2, rgb(0, 0, 0)), filled(20, 2, rgb(0, 0, 0)), -1, nullptr), nullptr);
  EXPECT_EQ(recoloured(filled(20, 2, rgb(0, 0, 0)), filled(20, 2, rgb(0, 0, 0)), 12, nullptr), nullptr);

  auto picture = filled(20, 2, rgb(200, 200, 200));
  picture->setPixel(3, 0, rgb(100, 100, 100));  // a uniform darkening
  picture->setPixel(4, 0, rgb(255, 0, 0));      // a saturated icon pixel
  picture->setPixel(5, 0, rgb(205, 205, 205));  // within the threshold
  picture->setPixel(6, 0, rgb(208, 200, 200));  // 8 off without a plain picture: background
  picture->setPixel(7, 1, rgb(0, 0, 0, 0));     // transparent
  // The bar is half the picture's size in both directions and gets stretched over it; being
  // uniform, it gives the same new background everywhere.
  const auto result = recoloured(picture, filled(10, 1, rgb(100, 150, 200)), 0, nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->pixel(0, 0), rgb(100, 150, 200));
  // 100 is half of the old background 200, so the new one is halved too: 100, 150, 200 becomes 50,
  // 75, 100.
  EXPECT_EQ(result->pixel(3, 0), rgb(50, 75, 100));
  EXPECT_EQ(result->pixel(4, 0), rgb(255, 0, 0));
  EXPECT_EQ(result->pixel(5, 0), rgb(100, 150, 200));
  EXPECT_EQ(result->pixel(6, 0), rgb(100, 150, 200));
  // A hole in the picture is filled, so the result is opaque there.
  EXPECT_EQ(result->pixel(7, 1).a, 255);

  // With a plain picture the 8-level pixel is an icon edge and keeps its offset.
  const auto withPlain = recoloured(picture, filled(20, 2, rgb(100, 150, 200)), 0, filled(20, 2, rgb(200, 200, 200)));
  EXPECT_NE(withPlain->pixel(6, 0), rgb(100, 150, 200));
  EXPECT_EQ(withPlain->pixel(4, 0), rgb(255, 0, 0));
  EXPECT_EQ(withPlain->pixel(0, 0), rgb(100, 150, 200));
}

TEST(DodiRerBarPicture, BarDrawnTintsTemplates) {
  auto image = Image::make(2, 1, 1);
  image->setPixel(0, 0, rgb(0, 0, 0, 255));
  image->setPixel(1, 0, rgb(10, 20, 30, 255));
  const platform::Icon mask{image, true, {}};
  // A template carries only a shape, so without a tint there is nothing to draw.
  EXPECT_EQ(barDrawn(mask, 2, platform::ColorSpace::sRGB, std::nullopt), std::nullopt);
  const auto tinted = barDrawn(mask, 2, platform::ColorSpace::sRGB, Tint{255, 0, 0, 128});
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->w, 4);
  EXPECT_EQ(tinted->h, 2);
  // At scale 2 the 2 by 1 image becomes 4 by 2. The output is premultiplied and red first, unlike
  // Pixel: 255 * 128 / 255 = 128 for red, with alpha 128 last.
  EXPECT_EQ(std::vector<std::uint8_t>(tinted->pixels.begin(), tinted->pixels.begin() + 4),
            (std::vector<std::uint8_t>{128, 0, 0, 128}));
  const auto plain = barDrawn(platform::Icon{image, false, {}}, 1, platform::ColorSpace::sRGB, Tint{255, 0, 0, 128});
  ASSERT_TRUE(plain);
  // An icon that is no template ignores the tint and keeps its own colours.
  EXPECT_EQ(plain->pixels, (std::vector<std::uint8_t>{0, 0, 0, 255, 10, 20, 30, 255}));
  EXPECT_EQ(barDrawn(platform::Icon{image, false, {}}, 0, platform::ColorSpace::sRGB, std::nullopt), std::nullopt);
}

// Pictures of other spaces are drawn into the operations' contexts converted: an sRGB red reads
// 234, 51, 35 in Display P3 (from the two spaces' primaries), sRGB blue 0, 0, 245.
TEST(DodiRerBarPicture, PicturesOfAnotherSpaceAreConvertedIntoTheContextsSpace) {
  auto srgb = [](int width, int height, Pixel pixel) {
    auto image = Image::make(width, height, 1, platform::ColorSpace::sRGB);
    image->fill(pixel);
    return image;
  };
  // An icon drawn for a Display P3 photo.
  const auto drawn = barDrawn(platform::Icon{srgb(1, 1, rgb(255, 0, 0)), false, {}}, 1, platform::ColorSpace::displayP3,
                              std::nullopt);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->pixels, (std::vector<std::uint8_t>{234, 51, 35, 255}));

  // Widening reads the edge colour through Display P3 and draws the picture converted.
  const auto wider = widenLeft(srgb(10, 4, rgb(255, 0, 0)), 1, 2);
  ASSERT_TRUE(wider);
  EXPECT_EQ(wider->colorSpace(), platform::ColorSpace::displayP3);
  // One point at scale 2 adds two columns. Column 0 is therefore the fill and column 5 the drawn
  // picture, and both must have been converted alike or a seam would show.
  EXPECT_EQ(wider->pixel(0, 1), rgb(234, 51, 35));
  EXPECT_EQ(wider->pixel(5, 1), rgb(234, 51, 35));

  // Recolouring a Display P3 picture (grey bar, a red icon) onto a photo of an sRGB blue bar: the
  // background takes the bar's Display P3 colour, the icon keeps its own.
  auto picture = filled(20, 2, rgb(200, 200, 200));
  picture->setPixel(4, 0, rgb(255, 0, 0));
  const auto moved = recoloured(picture, srgb(20, 2, rgb(0, 0, 255)), 0, nullptr);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->colorSpace(), platform::ColorSpace::displayP3);
  EXPECT_EQ(moved->pixel(10, 0), rgb(0, 0, 245));
  EXPECT_EQ(moved->pixel(4, 0), rgb(255, 0, 0));
  // The same in an sRGB working space gives the bar back as it was photographed.
  const auto inSrgb = recoloured(picture, srgb(20, 2, rgb(0, 0, 255)), 0, nullptr, platform::ColorSpace::sRGB);
  ASSERT_TRUE(inSrgb);
  EXPECT_EQ(inSrgb->pixel(10, 0), rgb(0, 0, 255));

  // A band continued below by a picture of another space: the picture is converted.
  const auto tall = belowBand(filled(20, 2, rgb(200, 200, 200)), srgb(20, 6, rgb(255, 0, 0)), 6, {{0, 20}});
  ASSERT_TRUE(tall);
  // The band ends after row 1, so row 4 comes from the converted picture.
  EXPECT_EQ(tall->pixel(3, 4), rgb(234, 51, 35));
}

// --- Pixel by pixel, as the pictures' formulas read, to hold the row loops to them ---

namespace reference {

std::uint8_t toByte(double value) {
  // Written as a negated comparison so that NaN also gives 0. Negative values end here too, before
  // a cast to an unsigned byte that would be undefined for them.
  if (!(value >= 0.5)) return 0;
  if (value >= 255) return 255;
  return static_cast<std::uint8_t>(std::round(value));
}

void stretched(const Image& source, Image& target) {
  for (int y = 0; y < target.height(); ++y) {
    // Nearest pixel with whole-number division, no blending: row 8 of 9 taken from 3 rows is 8 * 3
    // / 9 = 2, and column 49 of 50 taken from 7 is 49 * 7 / 50 = 6.
    const int sy = std::min(source.height() - 1, y * source.height() / target.height());
    for (int x = 0; x < target.width(); ++x) {
      target.setPixel(x, y, source.pixel(std::min(source.width() - 1, x * source.width() / target.width()), sy));
    }
  }
}

// Each opaque pixel over an opaque band pixel, channel by channel.
template <class Channel>
std::shared_ptr<Image> perChannel(const Image& picture, const Image& band, Channel channel) {
  // Starting from a copy means that a pixel skipped below keeps the picture's value. The band is
  // read at the same coordinates, so it must be at least as large as the picture.
  auto result = std::make_shared<Image>(picture);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const Pixel p = picture.pixel(x, y);
      const Pixel b = band.pixel(x, y);
      if (p.a != 255 || b.a != 255) continue;
      result->setPixel(x, y, Pixel{toByte(channel(p.b, b.b)), toByte(channel(p.g, b.g)), toByte(channel(p.r, b.r)), 255});
    }
  }
  return result;
}

std::shared_ptr<Image> dimmed(const Image& picture, const Image& band, bool darkBar) {
  // On a darkened bar the glyph's distance from the bar is shrunk to 43 % and added to the
  // darkened level. This needs a band pixel for each picture pixel, so other sizes take the
  // overlay below.
  if (darkBar && picture.width() == band.width() && picture.height() == band.height()) {
    return perChannel(picture, band, [](int p, int b) { return (p - b) * 0.43 + dimmedBarLevels()[static_cast<std::size_t>(b)]; });
  }
  auto result = Image::make(picture.width(), picture.height(), picture.scale(), picture.colorSpace());
  stretched(band, *result);
  for (int y = 0; y < result->height(); ++y) {
    for (int x = 0; x < result->width(); ++x) {
      const Pixel s = picture.pixel(x, y);
      if (s == Pixel{}) continue;
      const Pixel d = result->pixel(x, y);
      // Colours are premultiplied, so the source is weighted by 0.43 alone while the band loses
      // 0.43 times the coverage. Alpha goes through the same formula as the colours.
      const double alpha = 0.43 * s.a / 255;
      const auto mix = [&](int source, int dest) { return toByte(source * 0.43 + dest * (1 - alpha)); };
      result->setPixel(x, y, Pixel{mix(s.b, d.b), mix(s.g, d.g), mix(s.r, d.r), mix(s.a, d.a)});
    }
  }
  return result;
}

std::shared_ptr<Image> revealed(const Image& picture, const Image& band) {
  return perChannel(picture, band, [](int p, int b) {
    const double t = std::round(0.75 * b);
    // Equal values are settled first, which keeps both divisions sound: p < b implies b > 0, and p
    // > b implies b < 255.
    if (p == b) return t;
    if (p < b) return t * p / b;
    return t + (255 - t) * (p - b) / (255 - b);
  });
}

std::shared_ptr<Image> darkened(const Image& picture) {
  auto result = std::make_shared<Image>(picture);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const Pixel p = picture.pixel(x, y);
      if (p.a != 255) continue;
      const auto& levels = dimmedBarLevels();
      result->setPixel(x, y, Pixel{levels[p.b], levels[p.g], levels[p.r], 255});
    }
  }
  return result;
}

}  // namespace reference

std::vector<std::uint8_t> bytesOf(const platform::ImageRef& image) {
  // A missing picture becomes an empty list, which cannot equal the bytes of a reference picture
  // with pixels. A refusal therefore fails the comparison.
  if (!image) return {};
  // Whole rows are compared, including any padding after the last pixel.
  return {image->data(), image->data() + image->bytesPerRow() * static_cast<std::size_t>(image->height())};
}

// Bar photographs with every kind of pixel: opaque bar, icon edges of any coverage, clear holes.
std::shared_ptr<Image> photograph(std::mt19937& random, int width, int height, bool withHoles) {
  auto image = Image::make(width, height, 2);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // One pixel in eight on average is a hole when holes are wanted and opaque otherwise;
      // another one in eight gets random coverage. Colours are premultiplied by that coverage.
      const int kind = byte(random) % 8;
      const auto a = static_cast<std::uint8_t>(kind == 0 && withHoles ? 0 : kind == 1 ? byte(random) : 255);
      image->setPixel(x, y, Image::premultiplied(static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                                                 static_cast<std::uint8_t>(byte(random)), a));
    }
  }
  return image;
}

// Every picture the cover makes from a photograph is byte for byte what the formulas give, over
// photographs of every kind of pixel and bands of the same size or another (stretched).
TEST(DodiRerBarPicture, VariantsAreByteForByteThePerPixelFormulas) {
  // A fixed seed repeats the same photographs on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20261219);
  const struct {
    int width, height, bandWidth, bandHeight;
  } sizes[] = {{240, 48, 240, 48}, {37, 5, 37, 5}, {64, 30, 16, 60}, {50, 9, 7, 3}};
  for (const auto& size : sizes) {
    for (const bool holes : {false, true}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " over " +
                   std::to_string(size.bandWidth) + "x" + std::to_string(size.bandHeight) + (holes ? " with holes" : ""));
      const auto picture = photograph(random, size.width, size.height, holes);
      const auto band = photograph(random, size.bandWidth, size.bandHeight, holes);
      for (const bool darkBar : {false, true}) {
        EXPECT_EQ(bytesOf(dimmedGlyphs(picture, band, darkBar)), bytesOf(reference::dimmed(*picture, *band, darkBar)))
            << (darkBar ? "on a darkened bar" : "faded");
      }
      const bool sameSize = size.width == size.bandWidth && size.height == size.bandHeight;
      // Revealing needs a band of the picture's own size and gives null otherwise.
      if (sameSize) {
        EXPECT_EQ(bytesOf(revealedPicture(picture, band)), bytesOf(reference::revealed(*picture, *band)));
      }
      EXPECT_EQ(bytesOf(darkenedBar(picture)), bytesOf(reference::darkened(*picture)));
      // These are the limits of tallFromFlat; among the sizes above only the 16 by 60 band meets
      // them.
      if (size.bandWidth <= 16 && size.bandHeight >= 8) {
        auto target = Image::make(size.width, size.height, 2);
        reference::stretched(*band, *target);
        EXPECT_EQ(bytesOf(tallFromFlat(band, size.width, size.height)), bytesOf(target));
      }
    }
  }
}

}  // namespace

TEST(DodiRerBarPicture, RecolouredWithPlainTakesTheLastOpaqueBarPixel) {
  const auto picture = filled(20, 1, rgb(200, 200, 200));
  auto bar = filled(20, 1, rgb(10, 20, 30));
  bar->setPixel(0, 0, rgb(0, 0, 0, 0));
  bar->setPixel(10, 0, rgb(50, 60, 70));
  // Alpha 250 already counts as see-through. Its black would be visible in the result if it were
  // taken as bar colour.
  bar->setPixel(11, 0, rgb(0, 0, 0, 250));
  // Eight pixels of 90 stand against nine of 10, 20, 30 in columns 1 to 9, so the latter is the
  // row's most frequent colour.
  for (int x = 12; x < 20; ++x) bar->setPixel(x, 0, rgb(90, 90, 90));
  const auto result = recoloured(picture, bar, 0, filled(20, 1, rgb(200, 200, 200)));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->pixel(0, 0), rgb(10, 20, 30)) << "before the first opaque bar pixel: the bar's row mode";
  EXPECT_EQ(result->pixel(10, 0), rgb(50, 60, 70));
  EXPECT_EQ(result->pixel(11, 0), rgb(50, 60, 70)) << "a see-through bar pixel takes the last opaque one";
  EXPECT_EQ(result->pixel(12, 0), rgb(90, 90, 90));
}

TEST(DodiRerBarPicture, ColourSpacesOfTheResults) {
  using platform::ColorSpace;
  const auto spaced = [](ColorSpace space, int width, int height) {
    auto image = Image::make(width, height, 1, space);
    image->fill(rgb(120, 120, 120));
    return image;
  };
  const auto srgb = spaced(ColorSpace::sRGB, 20, 4);
  EXPECT_EQ(widenLeft(srgb, 1, 2)->colorSpace(), ColorSpace::displayP3);
  // A flat photo without a colour space is still accepted and its result is labelled sRGB, unlike
  // the operations further down that refuse one.
  EXPECT_EQ(tallFromFlat(spaced(ColorSpace::none, 16, 60), 30, 8)->colorSpace(), ColorSpace::sRGB);
  EXPECT_EQ(tallFromFlat(spaced(ColorSpace::displayP3, 16, 60), 30, 8)->colorSpace(), ColorSpace::displayP3);
  EXPECT_EQ(recoloured(srgb, srgb, 0, nullptr)->colorSpace(), ColorSpace::displayP3);
  // The last argument picks the working space, which the result then carries; left out, it is
  // Display P3 whatever the inputs have.
  EXPECT_EQ(recoloured(srgb, srgb, 0, nullptr, ColorSpace::sRGB)->colorSpace(), ColorSpace::sRGB);

  // Without a colour space these give nothing.
  const auto none = spaced(ColorSpace::none, 20, 4);
  EXPECT_EQ(tallFromBand(none, 8), nullptr);
  EXPECT_EQ(belowBand(none, spaced(ColorSpace::sRGB, 20, 8), 8, {{0, 5}}), nullptr);
  EXPECT_EQ(darkenedBar(none), nullptr);
  // Both ways of dimming are tried, since each has its own formula.
  EXPECT_EQ(dimmedGlyphs(none, srgb, true), nullptr);
  EXPECT_EQ(dimmedGlyphs(none, srgb, false), nullptr);
  EXPECT_EQ(revealedPicture(none, srgb), nullptr);
  // The same size with a colour space does give a picture, so the refusals above come from the
  // missing space and not from the dimensions.
  EXPECT_TRUE(tallFromBand(srgb, 8));
  EXPECT_TRUE(darkenedBar(srgb));
}
