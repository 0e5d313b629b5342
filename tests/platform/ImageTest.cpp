/*
 * Checks Image's pixel operations and the PNG codec's round trips, file mode and errors. sample()
 * gives a tiny picture with known alphas, and numbered() a repeatable random one. Blits and fills
 * are tested against a slow reference: the target is copied, the copy is changed pixel by pixel,
 * the real call runs on the target, and sameBytes compares the two. The copy must be taken before
 * the real call, or both would start from different pixels.
 */
#include "platform/Image.h"

#include "platform/Files.h"
#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <sys/stat.h>

using namespace platform;

namespace {

class ImageTest : public testsupport::WorldTest {};

// Opaque, half-covered, nearly clear and fully clear pixels, all premultiplied.
std::shared_ptr<Image> sample() {
  // The third argument is the scale, so these 3 x 2 pixels measure 1.5 x 1 in size().
  auto image = Image::make(3, 2, 2, ColorSpace::sRGB);
  image->setPixel(0, 0, Pixel{10, 20, 30, 255});
  image->setPixel(1, 0, Image::premultiplied(200, 100, 50, 128));
  // Alpha 1 leaves each channel just 0 or 1. PNG samples are not premultiplied, so nearly clear
  // pixels are where rounding on the way out and back is most likely to show.
  image->setPixel(2, 0, Image::premultiplied(255, 255, 255, 1));
  image->setPixel(0, 1, Pixel{0, 0, 0, 0});
  image->setPixel(1, 1, Image::premultiplied(17, 230, 99, 77));
  image->setPixel(2, 1, Pixel{255, 255, 255, 255});
  return image;
}

TEST_F(ImageTest, PngRoundTripKeepsPremultipliedPixelsExactly) {
  const auto original = sample();
  auto bytes = PngCodec::encode(*original);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  // The PNG signature opens with a non-text byte, so the letters start at index 1.
  EXPECT_EQ(bytes->substr(1, 3), "PNG");

  auto decoded = PngCodec::decode(*bytes, 2);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
  // The first star unwraps the result and the second the image pointer. The reference points into
  // what decoded holds, so decoded has to stay alive while it is used.
  const Image& back = **decoded;
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  EXPECT_EQ(back.scale(), 2);
  EXPECT_EQ(back.size(), (Size{1.5, 1}));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), original->pixel(x, y)) << x << "," << y;
  }
}

TEST_F(ImageTest, PngFileIsWrittenWithTheGivenModeAndReadsBack) {
  const std::string path = home() + "/picture.png";
  ASSERT_TRUE(PngCodec::write(*sample(), path, Files::kPrivateFile).has_value());
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // st_mode also carries the file type, and the mask leaves the permission bits: read and write
  // for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto back = PngCodec::read(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)->pixel(2, 1), (Pixel{255, 255, 255, 255}));
}

TEST_F(ImageTest, BadPngBytesAndEmptyPicturesAreErrorsNotCrashes) {
  EXPECT_FALSE(PngCodec::decode("").has_value());
  EXPECT_FALSE(PngCodec::decode("not a picture at all").has_value());
  auto bytes = PngCodec::encode(*sample());
  ASSERT_TRUE(bytes.has_value());
  // Half the bytes still begin with a valid signature, so this must fail later than plain text
  // does, when the data runs out.
  EXPECT_FALSE(PngCodec::decode(std::string_view(*bytes).substr(0, bytes->size() / 2)).has_value());
  EXPECT_FALSE(PngCodec::encode(Image(0, 5)).has_value());
  EXPECT_FALSE(PngCodec::read(home() + "/missing.png").has_value());
}

// Every pixel different and some translucent, so a shifted or blended copy shows.
std::shared_ptr<Image> numbered(int width, int height, unsigned seed) {
  // A fixed seed repeats the same picture within a build, so tests can rebuild an identical target
  // for each case. Source and target use different seeds to keep their pixels apart.
  std::mt19937 random(seed);
  auto image = Image::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto alpha = static_cast<std::uint8_t>(std::array<int, 4>{0, 255, 128, 7}[random() % 4]);
      // The language leaves the order of these random() calls open, so the colours may differ
      // between compilers. Expectations should come from a copy of the picture, not from
      // written-out values.
      image->setPixel(x, y, Image::premultiplied(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                                 static_cast<std::uint8_t>(random()), alpha));
    }
  }
  return image;
}

// The blit one pixel at a time, as the per-pixel loops did before it.
void blitByPixel(const Image& source, PixelRect from, Image& target, int toX, int toY, BlitMode mode) {
  // Offsets into `from`, only over the source's own pixels so huge rectangles stay quick.
  const long long firstX = std::max<long long>(0, -static_cast<long long>(from.x));
  // Skips the part of the rectangle before the source's first row: from.y = -2 starts at offset 2.
  // Widening comes before the minus sign because -INT_MIN does not fit an int.
  const long long firstY = std::max<long long>(0, -static_cast<long long>(from.y));
  // For a rectangle {4, 3, 10, 10} on the 7 x 5 source, the ends are min(10, 7 - 4) = 3 and
  // min(10, 5 - 3) = 2. A zero or negative size puts the end at or before the start, and the loop
  // does nothing.
  const long long endX = std::min<long long>(from.width, static_cast<long long>(source.width()) - from.x);
  const long long endY = std::min<long long>(from.height, static_cast<long long>(source.height()) - from.y);
  for (long long y = firstY; y < endY; ++y) {
    for (long long x = firstX; x < endX; ++x) {
      const long long sx = from.x + x, sy = from.y + y, tx = toX + x, ty = toY + y;
      // Testing the wide coordinates first means the casts to int below cannot cut anything off.
      if (tx < 0 || ty < 0 || tx >= target.width() || ty >= target.height()) continue;
      const Pixel s = source.pixel(static_cast<int>(sx), static_cast<int>(sy));
      Pixel d = target.pixel(static_cast<int>(tx), static_cast<int>(ty));
      if (mode == BlitMode::copy) {
        d = s;
      } else {
        // The share of the target that shows through. With s.a = 128 and a target channel of 200,
        // it adds (200 * 127 + 127) / 255 = 100, rounded to nearest. Premultiplied channels never
        // exceed their alpha, so the sum stays within 255.
        const int keep = 255 - s.a;
        const auto over = [&](std::uint8_t sc, std::uint8_t dc) { return static_cast<std::uint8_t>(sc + (dc * keep + 127) / 255); };
        d = Pixel{over(s.b, d.b), over(s.g, d.g), over(s.r, d.r), over(s.a, d.a)};
      }
      target.setPixel(static_cast<int>(tx), static_cast<int>(ty), d);
    }
  }
}

// Sizes are compared first so that the byte comparison runs on pictures of the same shape. Scale
// is not compared; a test that cares must check it itself.
bool sameBytes(const Image& a, const Image& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.data(), a.data() + a.bytesPerRow() * a.height(), b.data());
}

TEST_F(ImageTest, BlitClipsAtEveryEdgeAndLeavesTheRestAlone) {
  // Clipping the source must shift the landing point too. From {-2, -1, 5, 4} sent to (1, 1), the
  // first real source pixel (0, 0) sits at offset (2, 1) and so lands at (3, 2).
  struct Case {
    const char* why;
    PixelRect from;
    int toX;
    int toY;
  };
  // The source is 7 x 5 and the target 9 x 6.
  const std::vector<Case> cases{
      {"wholly inside", {1, 1, 3, 2}, 2, 3},
      {"the whole source at the origin", {0, 0, 7, 5}, 0, 0},
      {"hangs over the target's right and bottom", {0, 0, 7, 5}, 5, 4},
      {"starts left of and above the target", {0, 0, 7, 5}, -3, -2},
      {"source rectangle starts left of and above the source", {-2, -1, 5, 4}, 1, 1},
      {"source rectangle runs past the source", {4, 3, 10, 10}, 0, 0},
      {"both clipped at once", {-2, -2, 20, 20}, -1, 3},
      {"lands just past the right edge", {0, 0, 3, 3}, 9, 0},
      {"lands just past the bottom edge", {0, 0, 3, 3}, 0, 6},
      {"ends just before the left edge", {0, 0, 3, 3}, -3, 0},
      {"source rectangle wholly outside", {7, 0, 3, 3}, 0, 0},
      {"zero width", {1, 1, 0, 3}, 0, 0},
      {"negative height", {1, 1, 3, -2}, 0, 0},
      {"far offsets do not overflow", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MAX},
      {"a huge rectangle from far left", {INT_MIN, 0, INT_MAX, 5}, INT_MIN, 0},
  };
  const auto source = numbered(7, 5, 1);
  for (const BlitMode mode : {BlitMode::copy, BlitMode::sourceOver}) {
    for (const auto& c : cases) {
      // Seed 2 gives the same starting target in each round, so no case sees what an earlier one
      // drew.
      const auto target = numbered(9, 6, 2);
      auto expected = std::make_shared<Image>(*target);
      blitByPixel(*source, c.from, *expected, c.toX, c.toY, mode);
      target->blit(*source, c.from, c.toX, c.toY, mode);
      EXPECT_TRUE(sameBytes(*target, *expected)) << c.why << (mode == BlitMode::copy ? " (copy)" : " (over)");
    }
  }
}

TEST_F(ImageTest, SourceOverMatchesThePremultipliedFormulaForEveryAlpha) {
  auto source = Image::make(256, 1);
  // The column number is the alpha, so one row covers the range in a single blit.
  for (int a = 0; a < 256; ++a) source->setPixel(a, 0, Image::premultiplied(200, 90, 255, static_cast<std::uint8_t>(a)));
  // A fully clear pixel between translucent ones must leave the target as it was: keep is 255, and
  // (d * 255 + 127) / 255 gives d.
  source->setPixel(3, 0, Pixel{0, 0, 0, 0});
  // A clear, an opaque and a translucent ground, since the formula also has to yield the right
  // target alpha.
  for (const Pixel ground : {Pixel{0, 0, 0, 0}, Pixel{40, 120, 250, 255}, Image::premultiplied(10, 200, 70, 100)}) {
    auto target = Image::make(256, 1);
    target->fill(ground);
    auto expected = std::make_shared<Image>(*target);
    blitByPixel(*source, {0, 0, 256, 1}, *expected, 0, 0, BlitMode::sourceOver);
    target->blit(*source, {0, 0, 256, 1}, 0, 0, BlitMode::sourceOver);
    EXPECT_TRUE(sameBytes(*target, *expected));
  }
}

TEST_F(ImageTest, FillingARectangleIsClippedToThePicture) {
  // Four different channel values reveal a swapped channel, and the low alpha reveals a fill that
  // blends where it should overwrite.
  const Pixel ink{1, 2, 3, 4};
  const std::vector<PixelRect> rects{{1, 1, 2, 3}, {-2, -2, 4, 4}, {5, 3, 10, 10}, {-5, 0, 100, 1},
                                     {0, 0, 0, 4}, {2, 2, -1, 3}, {6, 0, 1, 1},    {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
  for (const auto& rect : rects) {
    const auto image = numbered(6, 4, 3);
    auto expected = std::make_shared<Image>(*image);
    // One pixel at a time over a margin around the picture; setPixel drops what lies outside.
    const long long right = static_cast<long long>(rect.x) + rect.width;
    const long long bottom = static_cast<long long>(rect.y) + rect.height;
    // The picture is 6 x 4, so rows -1 to 4 and columns -1 to 6 give a margin of one pixel and
    // keep huge rectangles quick. For {-2, -2, 4, 4} the right end is 2, which inks columns 0 and
    // 1.
    for (long long y = std::max<long long>(rect.y, -1); y < std::min<long long>(bottom, 5); ++y) {
      for (long long x = std::max<long long>(rect.x, -1); x < std::min<long long>(right, 7); ++x) {
        expected->setPixel(static_cast<int>(x), static_cast<int>(y), ink);
      }
    }
    image->fill(rect, ink);
    EXPECT_TRUE(sameBytes(*image, *expected)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
  }
}

TEST_F(ImageTest, ReusedPixelStoresStartClearAndCopiesAreExact) {
  // Large enough to be kept for reuse once dropped.
  const int width = 512;
  const int height = 256;
  {
    // The inner scope drops this picture before the next make(), so its store full of 9s could be
    // handed out again.
    auto used = Image::make(width, height);
    used->fill(Pixel{9, 9, 9, 255});
  }
  const auto fresh = Image::make(width, height);
  EXPECT_TRUE(std::all_of(fresh->data(), fresh->data() + fresh->bytesPerRow() * height, [](auto b) { return b == 0; }));

  const auto original = numbered(width, height, 4);
  { auto dropped = Image::make(width, height); }
  // The picture dropped just above may supply this copy's store, so copying has to overwrite all
  // of it.
  const Image copy(*original);
  EXPECT_TRUE(sameBytes(copy, *original));
  // Starting at 1 x 1 forces the assignment to replace both dimensions and store.
  Image assigned(1, 1);
  assigned = copy;
  EXPECT_TRUE(sameBytes(assigned, *original));
  EXPECT_EQ(assigned.scale(), original->scale());
}

TEST_F(ImageTest, PixelAccessOutsideAndCroppingAreClipped) {
  const auto image = sample();
  EXPECT_EQ(image->pixel(-1, 0), Pixel{});
  // With a width of 3, columns -1 and 3 are the nearest ones outside on either side.
  EXPECT_EQ(image->pixel(3, 0), Pixel{});
  image->setPixel(5, 5, Pixel{1, 1, 1, 1});  // dropped, no crash

  // The request for 10 x 10 from (1, 1) is cut to 3 - 1 = 2 by 2 - 1 = 1. Pixel (1, 0) of the part
  // is therefore (2, 1) of the original, the opaque white one.
  const auto part = image->cropped(1, 1, 10, 10);
  ASSERT_EQ(part->width(), 2);
  ASSERT_EQ(part->height(), 1);
  EXPECT_EQ(part->scale(), 2);
  EXPECT_EQ(part->pixel(1, 0), (Pixel{255, 255, 255, 255}));
  // A crop that starts past the right edge still returns an image, only an empty one.
  EXPECT_TRUE(image->cropped(4, 0, 2, 2)->isEmpty());
}

}  // namespace
