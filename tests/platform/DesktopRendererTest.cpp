#include "platform/sim/DesktopRenderer.h"

#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

using namespace platform;

namespace {

class DesktopRendererTest : public testsupport::WorldTest {};

int brightness(Pixel p) { return p.r + p.g + p.b; }

TEST_F(DesktopRendererTest, SnapshotIsTheWholeDisplayAtItsScaleWithALightBarOnTop) {
  const std::string path = home() + "/shot.png";
  ASSERT_TRUE(driver.snapshotPng(0, path).has_value());
  auto picture = PngCodec::read(path);
  ASSERT_TRUE(picture.has_value());
  const Image& image = **picture;
  ASSERT_EQ(image.width(), 2880);
  ASSERT_EQ(image.height(), 1800);
  // The bar is 24 pt: 48 pixels at 2x, lighter than the wallpaper just below it.
  const Pixel bar = image.pixel(100, 20);
  const Pixel wallpaper = image.pixel(100, 60);
  EXPECT_EQ(bar.a, 255);
  EXPECT_EQ(wallpaper.a, 255);
  EXPECT_GT(brightness(bar), brightness(wallpaper) + 200);
  EXPECT_EQ(image.pixel(100, 20), image.pixel(2800, 20));
}

TEST_F(DesktopRendererTest, SecondDisplayUsesItsOwnSizeAndScaleAndBadIndexesAreErrors) {
  driver.addDisplay(Rect::make(1440, 0, 800, 600), 1, "Side");
  const ImageRef side = sim::DesktopRenderer::render(driver.desktop().displays()[1]);
  ASSERT_TRUE(side);
  EXPECT_EQ(side->width(), 800);
  EXPECT_EQ(side->height(), 600);
  EXPECT_EQ(side->scale(), 1);
  EXPECT_FALSE(driver.snapshotPng(2, home() + "/none.png").has_value());
  EXPECT_FALSE(driver.snapshotPng(0, home() + "/no/such/folder/shot.png").has_value());
}

}  // namespace
