// A picture made of a drawing handler draws again each time it is displayed, in the appearance,
// accent and scale of that moment, wherever it is displayed; a bitmap made once does not.

#include "platform/ImageDrawing.h"

#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ColorConversion.h"
#include "platform/ImageView.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/sim/DesktopRenderer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace {

class ImageDrawingTest : public testsupport::WorldTest {
 protected:
  // A square that fills itself with `color` as resolved when it is drawn, noting each run.
  ImageRef filledWith(DynamicColor color, double side = 16) {
    return ImageDrawing::make(Size{side, side}, ImageDrawing::Orientation::unflipped, [this, color](const ImageDrawing::Context& c) {
      runs.push_back(c);
      c.canvas.fillRect(c.rect, color.resolve(c.appearance));
      return true;
    });
  }

  std::vector<ImageDrawing::Context> runs;
};

// An sRGB colour as the built-in Display P3 panel shows it: the handler's colours are
// converted into the space of the context the picture is drawn in.
Color onBuiltIn(Color color) {
  const auto byte = [](double c) { return static_cast<std::uint8_t>(c * 255 + 0.5); };
  const Pixel p = ColorConversion::converted(Image::premultiplied(byte(color.red), byte(color.green), byte(color.blue), 255),
                                             ColorSpace::sRGB, ColorSpace::displayP3);
  return Color::rgb(p.r, p.g, p.b);
}

// Within one step of the colour, as 8-bit drawing rounds.
::testing::AssertionResult shows(Pixel pixel, Color color) {
  const auto near = [](int a, double b) { return std::abs(a - static_cast<int>(b * 255 + 0.5)) <= 1; };
  if (pixel.a == 255 && near(pixel.r, color.red) && near(pixel.g, color.green) && near(pixel.b, color.blue)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel " << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b) << ","
                                       << int(pixel.a) << " is not " << color.red * 255 << "," << color.green * 255 << ","
                                       << color.blue * 255;
}

Pixel middle(const ImageRef& picture) { return picture->pixel(picture->width() / 2, picture->height() / 2); }

TEST_F(ImageDrawingTest, MakingAPictureDrawsNothingAndItsPixelsAreDrawnAtScaleOneInTheCurrentAppearance) {
  const ImageRef picture = filledWith(NamedColor::systemBlue, 12.5);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(picture->size(), (Size{12.5, 12.5}));
  EXPECT_EQ(picture->width(), 13);
  EXPECT_EQ(picture->scale(), 1);

  EXPECT_TRUE(shows(picture->pixel(3, 3), Color::rgb(0, 122, 255)));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].scale, 1);
  driver.setDarkMode(true);
  EXPECT_TRUE(shows(picture->pixel(3, 3), Color::rgb(10, 132, 255)));
  // A failed drawing leaves nothing.
  const ImageRef failing =
      ImageDrawing::make(Size{4, 4}, ImageDrawing::Orientation::unflipped, [](const ImageDrawing::Context&) { return false; });
  EXPECT_EQ(failing->pixel(1, 1).a, 0);
  EXPECT_TRUE(ImageDrawing::make(Size{0, 4}, ImageDrawing::Orientation::unflipped, nullptr)->isEmpty());
}

TEST_F(ImageDrawingTest, AnAccentChangeWhileThePictureShowsIsDrawnAtTheNextDrawInEveryControl) {
  const ImageRef picture = filledWith(NamedColor::controlAccent);
  Window window(Rect::make(100, 100, 200, 100), WindowStyle::borderless);
  auto& imageView = window.contentView()->addSubview(std::make_unique<ImageView>(Icon{picture, false, {}}));
  imageView.setFrame(Rect::make(10, 10, 16, 16));
  auto& button = window.contentView()->addSubview(std::make_unique<Button>());
  button.setFrame(Rect::make(50, 10, 16, 16));
  button.setBordered(false);
  button.setImage(Icon{picture, false, {}});
  button.setImagePosition(ImagePosition::imageOnly);
  window.orderFront();
  const auto item = StatusBar::system().statusItem(StatusItem::kVariableLength);
  item->button()->setImage(Icon{picture, false, {}});

  // The status item as the bar shows it, read at its middle.
  const auto inBar = [&] {
    const auto& layout = *driver.desktop().bar().layoutFor(driver.desktop(), 0);
    for (const auto& placed : layout.items) {
      if (placed.id != item->barId()) continue;
      const auto strip = sim::DesktopRenderer::renderArea(driver.desktop(), 0, placed.frame, 2, {});
      return strip->pixel(strip->width() / 2, strip->height() / 2);
    }
    return Pixel{};
  };
  const Color blue = Appearance::accentColor();
  EXPECT_TRUE(shows(middle(imageView.renderToImage(2)), blue));
  EXPECT_TRUE(shows(middle(button.renderToImage(2)), blue));
  EXPECT_TRUE(shows(inBar(), onBuiltIn(blue)));

  const Color purple = Color::rgb(175, 82, 222);
  driver.setAccentColor(purple);
  EXPECT_TRUE(shows(middle(imageView.renderToImage(2)), purple));
  EXPECT_TRUE(shows(middle(button.renderToImage(2)), purple));
  EXPECT_TRUE(shows(inBar(), onBuiltIn(purple)));
  const ImageRef whole = window.render(1);
  EXPECT_TRUE(shows(whole->pixel(18, 100 - 18), onBuiltIn(purple)));
}

TEST_F(ImageDrawingTest, ThePictureTakesTheAppearanceOfTheViewItIsDrawnIn) {
  const ImageRef picture = filledWith(NamedColor::systemBlue);
  ImageView view(Icon{picture, false, {}});
  view.setFrame(Rect::make(0, 0, 16, 16));
  EXPECT_TRUE(shows(middle(view.renderToImage(1)), Color::rgb(0, 122, 255)));
  driver.setDarkMode(true);
  EXPECT_TRUE(shows(middle(view.renderToImage(1)), Color::rgb(10, 132, 255)));
  view.setAppearance(AppearanceName::aqua);
  EXPECT_TRUE(shows(middle(view.renderToImage(1)), Color::rgb(0, 122, 255)));
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().appearance, AppearanceName::aqua);
}

TEST_F(ImageDrawingTest, OnATwiceDisplayThePictureIsDrawnAtTwiceAndNotEnlarged) {
  // Half a point of ink: a whole pixel at 2x, where an enlarged 1x bitmap would blur it to half.
  const ImageRef picture =
      ImageDrawing::make(Size{1, 1}, ImageDrawing::Orientation::flipped, [this](const ImageDrawing::Context& c) {
        runs.push_back(c);
        c.canvas.fillRect(Rect::make(0, 0, 0.5, 1), Color::black());
        return true;
      });
  Window window(Rect::make(200, 300, 40, 40), WindowStyle::borderless);
  auto& view = window.contentView()->addSubview(std::make_unique<ImageView>(Icon{picture, false, {}}));
  view.setFrame(Rect::make(0, 0, 1, 1));
  window.orderFront();
  // The display draws the window at its own scale.
  const double primaryHeight = driver.desktop().displays().front().frame.height();
  const auto drawn = sim::DesktopRenderer::renderArea(driver.desktop(), 0, Rect::make(200, primaryHeight - 301, 1, 1), 2, {});
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().scale, 2);
  EXPECT_EQ(drawn->pixel(0, 0).r, 0);
  EXPECT_GT(drawn->pixel(1, 0).r, 200);

  Canvas canvas(2, 2, 2);
  canvas.drawImage(*picture, Rect::make(0, 0, 1, 1));
  const ImageRef direct = canvas.finish();
  EXPECT_EQ(direct->pixel(0, 0).a, 255);
  EXPECT_EQ(direct->pixel(1, 0).a, 0);
}

}  // namespace
