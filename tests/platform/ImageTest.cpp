#include "platform/Image.h"

#include "platform/Files.h"
#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

#include <sys/stat.h>

using namespace platform;

namespace {

class ImageTest : public testsupport::WorldTest {};

// Opaque, half-covered, nearly clear and fully clear pixels, all premultiplied.
std::shared_ptr<Image> sample() {
  auto image = Image::make(3, 2, 2, ColorSpace::sRGB);
  image->setPixel(0, 0, Pixel{10, 20, 30, 255});
  image->setPixel(1, 0, Image::premultiplied(200, 100, 50, 128));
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
  EXPECT_EQ(bytes->substr(1, 3), "PNG");

  auto decoded = PngCodec::decode(*bytes, 2);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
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
  EXPECT_FALSE(PngCodec::decode(std::string_view(*bytes).substr(0, bytes->size() / 2)).has_value());
  EXPECT_FALSE(PngCodec::encode(Image(0, 5)).has_value());
  EXPECT_FALSE(PngCodec::read(home() + "/missing.png").has_value());
}

TEST_F(ImageTest, PixelAccessOutsideAndCroppingAreClipped) {
  const auto image = sample();
  EXPECT_EQ(image->pixel(-1, 0), Pixel{});
  EXPECT_EQ(image->pixel(3, 0), Pixel{});
  image->setPixel(5, 5, Pixel{1, 1, 1, 1});  // dropped, no crash

  const auto part = image->cropped(1, 1, 10, 10);
  ASSERT_EQ(part->width(), 2);
  ASSERT_EQ(part->height(), 1);
  EXPECT_EQ(part->scale(), 2);
  EXPECT_EQ(part->pixel(1, 0), (Pixel{255, 255, 255, 255}));
  EXPECT_TRUE(image->cropped(4, 0, 2, 2)->isEmpty());
}

}  // namespace
