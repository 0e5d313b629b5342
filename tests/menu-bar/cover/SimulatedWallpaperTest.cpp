// The simulated desktop as the cover reads it: the wallpaper store it writes, and the bar
// that the built-in tables were made from.
#include "menu-bar/cover/DodiRerCoverTables.h"
#include "menu-bar/cover/DodiRerStripTable.h"
#include "menu-bar/cover/WallpaperStore.h"
#include "platform/Base64.h"
#include "platform/Screen.h"
#include "platform/posix/PngCodec.h"
#include "platform/sim/DesktopRenderer.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <cstdlib>

namespace {

// Each test sets the simulated desktop through the driver, then reads it back with the production
// store and table code, so a change on either side alone shows up as a mismatch.
class SimulatedWallpaperTest : public testsupport::WorldTest {
 protected:
  // Reads the store from disk again on each call, so a wallpaper set just before is seen. The
  // index counts from 0, while the driver names displays from 1: index 1 is the display that
  // setWallpaper(2, ...) changes. Index 0 is passed on as the main display.
  std::expected<WallpaperChoice, CoverFillGap> choiceOf(std::size_t index) {
    const auto root = wallpaperReadStore(wallpaperStorePath());
    if (!root) return std::unexpected(root.error());
    const std::string uuid = driver.desktop().displays()[index].uuid;
    return wallpaperStoreChoice(*root, uuid, liveSpaceUUIDs(uuid, index == 0), wallpaperDecodeEmbeddedPlist);
  }
};

TEST_F(SimulatedWallpaperTest, TheStoreReaderFindsWhatEachDisplayShows) {
  driver.addDisplay(platform::Rect::make(1440, 0, 800, 600), 1, "Side");
  ASSERT_TRUE(driver.setWallpaper(2, sim::Wallpaper::systemColour("plum", 205, 75, 147)).has_value());

  // The default blend: a picture of itself, filling the screen, one live Space each.
  const auto blend = choiceOf(0);
  ASSERT_TRUE(blend.has_value()) << blend.error().description;
  const auto* image = blend->asImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->placement, WallpaperPlacement::fillScreen);
  // That suffix is added when more than one Space was compared; its absence shows that a single
  // live Space decided.
  EXPECT_EQ(image->described.find("Spaces agree"), std::string::npos);
  const auto path = wallpaperFileURLPath(image->url);
  ASSERT_TRUE(path.has_value());
  const auto picture = platform::PngCodec::read(*path);
  ASSERT_TRUE(picture.has_value());
  // fillScreen stretches the picture to the screen, so the rectangle is the whole 2880 by 1800
  // whatever the picture's own size.
  const platform::Rect rect = *wallpaperImageRect(image->placement, (*picture)->size(), {2880, 1800});
  EXPECT_EQ(rect, platform::Rect::make(0, 0, 2880, 1800));

  const auto plum = choiceOf(1);
  ASSERT_TRUE(plum.has_value()) << plum.error().description;
  ASSERT_NE(plum->asSolid(), nullptr);
  EXPECT_EQ(plum->asSolid()->srgb, (WallpaperRGB8{205, 75, 147}));

  auto centred = platform::Image::make(10, 10);
  // The space in the name has to be escaped in the stored URL and come back as a plain space in
  // the path checked below.
  const std::string file = home() + "/My Lake.png";
  ASSERT_TRUE(platform::PngCodec::write(*centred, file, 0644).has_value());
  const platform::Color fill{0.25, 0.5, 1, 1};
  ASSERT_TRUE(driver.setWallpaper(1, sim::Wallpaper::picture(file, sim::Wallpaper::Placement::centered, fill)).has_value());
  const auto lake = choiceOf(0);
  ASSERT_TRUE(lake.has_value()) << lake.error().description;
  EXPECT_EQ(wallpaperFileURLPath(lake->asImage()->url), file);
  EXPECT_EQ(lake->asImage()->placement, WallpaperPlacement::centered);
  // 0.25, 0.5 and 1 are exact in binary floating point, so the components can be compared without
  // a tolerance.
  EXPECT_EQ(lake->asImage()->fillComponents, (std::vector<double>{0.25, 0.5, 1, 1}));
  EXPECT_EQ(lake->asImage()->fillColorSpace, "kCGColorSpaceSRGB");
}

TEST_F(SimulatedWallpaperTest, TheTablesMatchTheSimulatedBarWithinOnePerChannel) {
  std::string text;
  // The chunks are joined before decoding, so a chunk may end in the middle of a four-character
  // Base64 group.
  for (const auto chunk : DodiRerCoverTables::packedBase64Chunks) text += chunk;
  const auto bytes = platform::base64Decode(text);
  ASSERT_TRUE(bytes.has_value());
  const auto tables = DodiRerStripTable::decode(*bytes);
  ASSERT_TRUE(tables.has_value());

  driver.setNotch(1, 180, 33);  // a 33-point bar: the tables' 65 rows lie on it
  std::vector<std::pair<std::string, WallpaperRGB8>> colours(wallpaperSystemColors().begin(), wallpaperSystemColors().end());
  colours.push_back({"white", {255, 255, 255}});
  // Three unequal channels, near the bottom, middle and top of the range, would expose swapped
  // channels.
  colours.push_back({"odd", {1, 127, 254}});
  for (const BarMode mode : {BarMode::light, BarMode::dark}) {
    driver.setDarkMode(mode == BarMode::dark);
    const DodiRerStripTable& table = tables->at(mode);
    for (const auto& [name, rgb] : colours) {
      ASSERT_TRUE(driver.setWallpaper(1, sim::Wallpaper::systemColour(name, rgb.r, rgb.g, rgb.b)).has_value());
      const auto bar = sim::DesktopRenderer::renderArea(driver.desktop(), 0, platform::Rect::make(400, 0, 2, 33), 2, {});
      ASSERT_TRUE(bar);
      const std::array<float, 3> p3{rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f};
      // At two pixels a point the 33-point bar has pixel rows 0 to 65; the loop takes the tables'
      // rows 0 to 64.
      for (int y = 0; y <= 64; ++y) {
        const auto looked = table.lookup(y, p3);
        ASSERT_TRUE(looked.has_value());
        const platform::Pixel seen = bar->pixel(1, y);
        const int drawn[3] = {seen.r, seen.g, seen.b};
        for (std::size_t c = 0; c < 3; ++c) {
          // The looked-up value is a fraction on the 0 to 255 scale: 255.6 rounds to 256 and is
          // clamped to 255 before it is compared with the drawn byte.
          const int cover = static_cast<int>(std::clamp(std::lround((*looked)[c]), 0L, 255L));
          EXPECT_LE(std::abs(cover - drawn[c]), 1) << barModeRaw(mode) << " " << name << " row " << y << " channel " << c;
        }
      }
    }
  }
}

}  // namespace
