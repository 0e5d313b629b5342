#include "platform/ColorConversion.h"

#include "platform/Canvas.h"
#include "platform/ScreenCapture.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

#include <cstdlib>

using namespace platform;

namespace {

class ColorConversionTest : public testsupport::WorldTest {};

std::shared_ptr<Image> filledIn(ColorSpace space, int r, int g, int b, int a = 255) {
  auto image = Image::make(4, 4, 1, space);
  image->fill(Image::premultiplied(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)));
  return image;
}

// The pixel at (1, 1) after the picture is drawn over a whole context of `space`, by the canvas
// and by an unscaled copy.
std::pair<Pixel, Pixel> drawnInto(ColorSpace space, const Image& picture) {
  Canvas canvas(4, 4, 1, space);
  canvas.drawImage(picture, Rect::make(0, 0, 4, 4));
  const Pixel drawn = canvas.finish()->pixel(1, 1);
  Image copied(4, 4, 1, space);
  copied.blit(picture, PixelRect{0, 0, 4, 4}, 0, 0);
  return {drawn, copied.pixel(1, 1)};
}

::testing::AssertionResult within1(Pixel got, Pixel want) {
  const int channels[][2] = {{got.r, want.r}, {got.g, want.g}, {got.b, want.b}, {got.a, want.a}};
  for (const auto& channel : channels) {
    if (std::abs(channel[0] - channel[1]) > 1) {
      return ::testing::AssertionFailure() << "got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                           << int(got.a) << " want " << int(want.r) << "," << int(want.g) << ","
                                           << int(want.b) << "," << int(want.a);
    }
  }
  return ::testing::AssertionSuccess();
}

// Expected values worked out from the two spaces' primaries, D65 white and the sRGB curve
// (linearise, RGB to XYZ to RGB, encode), rounded.
TEST_F(ColorConversionTest, APictureDrawnIntoAContextOfAnotherSpaceIsConvertedIntoIt) {
  struct Case {
    ColorSpace from;
    ColorSpace into;
    std::array<int, 4> in;
    std::array<int, 4> want;
  };
  const Case cases[] = {
      {ColorSpace::sRGB, ColorSpace::displayP3, {255, 0, 0, 255}, {234, 51, 35, 255}},
      {ColorSpace::sRGB, ColorSpace::displayP3, {0, 255, 0, 255}, {117, 251, 76, 255}},
      {ColorSpace::sRGB, ColorSpace::displayP3, {0, 0, 255, 255}, {0, 0, 245, 255}},
      {ColorSpace::sRGB, ColorSpace::displayP3, {200, 120, 40, 255}, {189, 124, 58, 255}},
      {ColorSpace::sRGB, ColorSpace::displayP3, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {ColorSpace::sRGB, ColorSpace::displayP3, {0, 0, 0, 255}, {0, 0, 0, 255}},
      // Half covered: the colour is converted, the coverage kept.
      {ColorSpace::sRGB, ColorSpace::displayP3, {255, 0, 0, 128}, {234, 51, 35, 128}},
      {ColorSpace::displayP3, ColorSpace::sRGB, {234, 51, 35, 255}, {255, 0, 0, 255}},
      // Outside sRGB's gamut: clipped to its edge.
      {ColorSpace::displayP3, ColorSpace::sRGB, {255, 0, 0, 255}, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    const auto picture = filledIn(c.from, c.in[0], c.in[1], c.in[2], c.in[3]);
    const Pixel want = Image::premultiplied(static_cast<std::uint8_t>(c.want[0]), static_cast<std::uint8_t>(c.want[1]),
                                            static_cast<std::uint8_t>(c.want[2]), static_cast<std::uint8_t>(c.want[3]));
    const auto [drawn, copied] = drawnInto(c.into, *picture);
    EXPECT_TRUE(within1(drawn, want)) << "drawn, from " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    EXPECT_TRUE(within1(copied, want)) << "copied, from " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    EXPECT_TRUE(within1(ColorConversion::converted(picture->pixel(0, 0), c.from, c.into), want));
  }
}

TEST_F(ColorConversionTest, APictureOfTheContextsSpaceOrOfNoneIsDrawnAsItStands) {
  const Pixel red = Image::premultiplied(255, 0, 0, 255);
  for (const ColorSpace into : {ColorSpace::displayP3, ColorSpace::sRGB}) {
    for (const ColorSpace from : {into, ColorSpace::none}) {
      const auto [drawn, copied] = drawnInto(into, *filledIn(from, 255, 0, 0));
      EXPECT_EQ(drawn, red);
      EXPECT_EQ(copied, red);
    }
  }
  const auto p3 = filledIn(ColorSpace::displayP3, 10, 20, 30);
  EXPECT_EQ(ColorConversion::inSpace(p3, ColorSpace::displayP3), p3) << "no copy when nothing changes";
  const auto converted = ColorConversion::inSpace(p3, ColorSpace::sRGB);
  ASSERT_NE(converted, p3);
  EXPECT_EQ(converted->colorSpace(), ColorSpace::sRGB);
  EXPECT_EQ(p3->pixel(0, 0), Image::premultiplied(10, 20, 30, 255)) << "the picture itself is left alone";
}

TEST_F(ColorConversionTest, OnlyTheDrawnPartIsConvertedAndTheRestOfTheContextKeepsItsPixels) {
  auto picture = Image::make(4, 1, 1, ColorSpace::sRGB);
  picture->fill(PixelRect{0, 0, 2, 1}, Image::premultiplied(255, 0, 0, 255));
  picture->fill(PixelRect{2, 0, 2, 1}, Image::premultiplied(0, 255, 0, 255));
  Canvas canvas(2, 1, 1, ColorSpace::displayP3);
  // The right half only, pixels 2 and 3, over the whole context.
  canvas.drawImage(*picture, Rect::make(2, 0, 2, 1), Rect::make(0, 0, 2, 1));
  const auto drawn = canvas.finish();
  EXPECT_TRUE(within1(drawn->pixel(0, 0), Image::premultiplied(117, 251, 76, 255)));
  EXPECT_TRUE(within1(drawn->pixel(1, 0), Image::premultiplied(117, 251, 76, 255)));

  Image under(3, 1, 1, ColorSpace::displayP3);
  under.fill(Image::premultiplied(0, 0, 255, 255));
  under.blit(*filledIn(ColorSpace::sRGB, 255, 0, 0, 0), PixelRect{0, 0, 1, 1}, 0, 0, BlitMode::sourceOver);
  under.blit(*filledIn(ColorSpace::sRGB, 255, 0, 0), PixelRect{0, 0, 1, 1}, 1, 0, BlitMode::sourceOver);
  EXPECT_EQ(under.pixel(0, 0), Image::premultiplied(0, 0, 255, 255)) << "a clear pixel leaves the context's";
  EXPECT_TRUE(within1(under.pixel(1, 0), Image::premultiplied(234, 51, 35, 255)));
  EXPECT_EQ(under.pixel(2, 0), Image::premultiplied(0, 0, 255, 255));
}

// A PNG carries no profile and reads as sRGB, so a Display P3 picture is written as it looks.
TEST_F(ColorConversionTest, APictureOfAnotherSpaceIsWrittenToAPngAsItLooks) {
  auto bytes = PngCodec::encode(*filledIn(ColorSpace::displayP3, 234, 51, 35));
  ASSERT_TRUE(bytes.has_value());
  auto back = PngCodec::decode(*bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)->colorSpace(), ColorSpace::sRGB);
  EXPECT_TRUE(within1((*back)->pixel(0, 0), Image::premultiplied(255, 0, 0, 255)));
}

// The built-in panel shows Display P3, an external display sRGB; a screenshot of a display is in
// its space, and a window of another space is converted on its way to the screen.
TEST_F(ColorConversionTest, DisplaysHaveTheirSpacesAndWindowsOfAnotherSpaceAreConvertedOntoThem) {
  driver.grant(sim::Permission::screenRecording);
  const std::uint32_t side = driver.addDisplay(Rect::make(1440, 0, 1920, 1080), 1, "Studio");
  const auto screens = Screens::all();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].colorSpace, ColorSpace::displayP3);
  EXPECT_EQ(screens[1].colorSpace, ColorSpace::sRGB);

  Panel own(Rect::make(100, 100, 40, 20), WindowStyle::borderless);
  own.setBackgroundColor(Color::rgb(255, 0, 0));
  own.orderFront();
  Panel tagged(Rect::make(200, 100, 40, 20), WindowStyle::borderless);
  tagged.setBackgroundColor(Color::rgb(255, 0, 0));
  tagged.setColorSpace(ColorSpace::sRGB);
  tagged.orderFront();
  Panel away(Rect::make(1540, 100, 40, 20), WindowStyle::borderless);
  away.setBackgroundColor(Color::rgb(234, 51, 35));
  away.setColorSpace(ColorSpace::displayP3);
  away.orderFront();

  const auto shoot = [&](std::uint32_t display, const Rect& source) {
    auto picture = std::make_shared<ImageRef>();
    StreamConfiguration configuration;
    configuration.sourceRect = source;
    configuration.width = static_cast<int>(source.width());
    configuration.height = static_cast<int>(source.height());
    ScreenCapture::captureImage(ContentFilter::displayExcludingWindows(display, {}), configuration,
                                [picture](ImageRef shot, std::optional<CaptureError>) { *picture = std::move(shot); });
    driver.runUntilIdle();
    return *picture;
  };
  // Global points, y down from the top of the built-in display (900 high).
  const ImageRef builtIn = shoot(1, Rect::make(100, 780, 140, 20));
  ASSERT_TRUE(builtIn);
  EXPECT_EQ(builtIn->colorSpace(), ColorSpace::displayP3);
  EXPECT_EQ(builtIn->pixel(10, 10), Image::premultiplied(255, 0, 0, 255)) << "a window in its screen's space";
  EXPECT_TRUE(within1(builtIn->pixel(110, 10), Image::premultiplied(234, 51, 35, 255)));
  const ImageRef external = shoot(side, Rect::make(100, 960, 40, 20));
  ASSERT_TRUE(external);
  EXPECT_EQ(external->colorSpace(), ColorSpace::sRGB);
  EXPECT_TRUE(within1(external->pixel(10, 10), Image::premultiplied(255, 0, 0, 255)));
}

}  // namespace
