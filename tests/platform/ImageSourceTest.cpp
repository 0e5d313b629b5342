/*
 * Writes PNG files under the test's home and checks what thumbnail() and exifOrientation() make of
 * them. writePng encodes an Image and can splice in an EXIF chunk built byte by byte, while
 * writeInterlaced calls libpng directly to get Adam7 files. The tests then compare size and chosen
 * pixels, or expect no picture at all. Pixel values are listed blue, green, red, alpha, so {0, 0,
 * 255, 255} is opaque red.
 */
#include "platform/ImageSource.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include <cstdint>
#include <string>

namespace {

using platform::Image;
using platform::ImageSource::thumbnail;
using platform::Pixel;

class ImageSourceTest : public testsupport::WorldTest {
 protected:
  std::string writePng(const std::string& name, const Image& image, const std::string& exif = "") {
    std::string bytes = platform::PngCodec::encode(image).value();
    // Offset 33 is the 8-byte PNG signature plus the 25-byte IHDR chunk: 4 length, 4 type, 13 data
    // and 4 CRC.
    if (!exif.empty()) bytes.insert(33, chunk("eXIf", exif));  // right after the header chunk
    return writeFile(name, bytes);
  }
  // An EXIF block naming only an orientation, in either byte order.
  static std::string exifWithOrientation(int orientation, bool bigEndian = false) {
    // The explicit length 8 keeps the embedded NULs, which would otherwise end the string after
    // "MM" or "II*". The last four bytes are the directory's offset, 8, so the entries must follow
    // at once.
    std::string e = bigEndian ? std::string("MM\0*\0\0\0\x08", 8) : std::string("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](std::uint16_t v) {
      e += bigEndian ? static_cast<char>(v >> 8) : static_cast<char>(v & 0xFF);
      e += bigEndian ? static_cast<char>(v & 0xFF) : static_cast<char>(v >> 8);
    };
    u16(1);                  // one entry
    u16(0x0112);             // orientation
    u16(3);                  // short
    u16(1), u16(0);          // count 1 (as two halves)
    // A short fills the first two bytes of the four-byte value field in both byte orders, so the
    // padding comes second.
    u16(static_cast<std::uint16_t>(orientation)), u16(0);
    u16(0), u16(0);          // no next directory
    return e;
  }
  // Frames data as a PNG chunk. The length counts the data alone, while the CRC covers type and
  // data.
  static std::string chunk(const std::string& type, const std::string& data) {
    std::string out;
    const auto be32 = [&](std::uint32_t v) {
      for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    be32(static_cast<std::uint32_t>(data.size()));
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : type + data) {
      // The cast keeps a negative char from sign-extending into the upper 24 bits.
      crc ^= static_cast<std::uint8_t>(c);
      // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
      // is mixed in without a branch.
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    out += type + data;
    be32(crc ^ 0xFFFFFFFFu);
    return out;
  }
};

TEST_F(ImageSourceTest, LargePicturesShrinkToTheBoundAndSmallOnesStay) {
  Image wide(2000, 1000);
  wide.fill(Pixel{40, 80, 200, 255});
  const auto thumb = thumbnail(writePng("wide.png", wide), 720);
  ASSERT_TRUE(thumb);
  // The longer side meets the bound and the other keeps the ratio: 1000 * 720 / 2000 = 360.
  EXPECT_EQ(thumb->width(), 720);
  EXPECT_EQ(thumb->height(), 360);
  EXPECT_EQ(thumb->pixel(300, 200), (Pixel{40, 80, 200, 255}));

  Image small(100, 50);
  small.setPixel(3, 4, Pixel{0, 0, 255, 255});
  const auto same = thumbnail(writePng("small.png", small), 720);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->width(), 100);
  EXPECT_EQ(same->height(), 50);
  EXPECT_EQ(same->pixel(3, 4), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(same->pixel(4, 4), (Pixel{0, 0, 0, 0}));

  // Each output pixel is the mean of the pixels folded into it.
  Image stripes(4, 2);
  // Columns alternate 200 and 0, so each 2 x 2 block averages (200 + 0 + 200 + 0) / 4 = 100. Both
  // colours are opaque, which keeps alpha at 255.
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 2; ++y) stripes.setPixel(x, y, x % 2 ? Pixel{0, 0, 0, 255} : Pixel{200, 200, 200, 255});
  }
  const auto halved = thumbnail(writePng("stripes.png", stripes), 2);
  ASSERT_TRUE(halved);
  EXPECT_EQ(halved->width(), 2);
  EXPECT_EQ(halved->height(), 1);
  EXPECT_EQ(halved->pixel(0, 0), (Pixel{100, 100, 100, 255}));
}

TEST_F(ImageSourceTest, TheFilesOrientationIsApplied) {
  // A 3 × 2 picture with a marked top-left corner.
  Image picture(3, 2);
  picture.setPixel(0, 0, Pixel{0, 0, 255, 255});
  struct Case {
    int orientation;
    int width;
    int height;
    int markX;
    int markY;
  };
  // Orientations 5 to 8 swap the sides. For 6, a quarter turn clockwise, the top-left mark moves
  // to the top right of a 2 x 3 picture, at (1, 0). No two rows share both size and mark, so a
  // mix-up shows.
  const Case cases[] = {
      {1, 3, 2, 0, 0}, {2, 3, 2, 2, 0}, {3, 3, 2, 2, 1}, {4, 3, 2, 0, 1},
      {5, 2, 3, 0, 0}, {6, 2, 3, 1, 0}, {7, 2, 3, 1, 2}, {8, 2, 3, 0, 2},
  };
  for (const Case& c : cases) {
    const auto thumb = thumbnail(writePng("o" + std::to_string(c.orientation) + ".png", picture,
                                          exifWithOrientation(c.orientation, c.orientation % 2 == 0)),
                                 720);
    ASSERT_TRUE(thumb) << c.orientation;
    EXPECT_EQ(thumb->width(), c.width) << c.orientation;
    EXPECT_EQ(thumb->height(), c.height) << c.orientation;
    EXPECT_EQ(thumb->pixel(c.markX, c.markY), (Pixel{0, 0, 255, 255})) << c.orientation;
  }
  // Data too short for a header and a value outside 1 to 8 both fall back to 1, the upright
  // orientation.
  EXPECT_EQ(platform::ImageSource::exifOrientation("II*"), 1);
  EXPECT_EQ(platform::ImageSource::exifOrientation(exifWithOrientation(9)), 1);
}

// An interlaced RGBA PNG of `width` × `height` in one colour.
std::string writeInterlaced(const std::string& path, int width, int height, const std::uint8_t rgba[4]) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
  for (int x = 0; x < width; ++x) std::copy(rgba, rgba + 4, row.begin() + x * 4);
  // All row pointers share one buffer, since the rows are alike and libpng only reads them.
  // png_write_image runs the Adam7 passes itself, so it takes full rows.
  std::vector<png_bytep> rows(static_cast<std::size_t>(height), row.data());
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the file, which must happen before the caller opens the returned path.
  std::fclose(file);
  return path;
}

TEST_F(ImageSourceTest, InterlacedFilesFillEveryRow) {
  const std::uint8_t red[4] = {255, 0, 0, 255};
  // 8 x 8 is exactly one Adam7 tile, 5 x 7 cuts the tile short, and 1400 x 900 also has to be
  // shrunk to 720.
  for (const auto& [width, height] : {std::pair{8, 8}, std::pair{5, 7}, std::pair{1400, 900}}) {
    const auto thumb =
        thumbnail(writeInterlaced(platform::Paths::join(home(), "interlaced.png"), width, height, red), 720);
    ASSERT_TRUE(thumb) << width << "x" << height;
    for (int y = 0; y < thumb->height(); ++y) {
      ASSERT_EQ(thumb->pixel(thumb->width() - 1, y), (Pixel{0, 0, 255, 255})) << width << "x" << height << " row " << y;
    }
  }
}

TEST_F(ImageSourceTest, MissingBrokenAndForeignFilesGiveNoPicture) {
  Image picture(40, 40);
  std::string bytes = platform::PngCodec::encode(picture).value();
  const std::string cases[] = {
      writeFile("text.png", "not a picture"),
      writeFile("cut.png", bytes.substr(0, bytes.size() / 2)),
      platform::Paths::join(home(), "missing.png"),
      home(),
  };
  for (const auto& path : cases) EXPECT_FALSE(thumbnail(path, 720)) << path;
  // The bytes are a complete PNG here, so it is the bound of 0 that must give no picture.
  EXPECT_FALSE(thumbnail(writeFile("fine.png", bytes), 0));
}

}  // namespace
