#pragma once

#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/ColorConversion.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "platform/sim/Wallpaper.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <optional>
#include <string>
#include <vector>

namespace covertest {

// The packed cover up on the first display's bar, and a second display to its right whose bar
// is clear over a flat desktop colour, so that its bar shows that colour from end to end.
class CoverLooksWorldTest : public PackedCoverWorldTest {
 protected:
  using RGB = std::vector<int>;
  using DisplayID = DodiRerCoverController::DisplayID;

  void SetUp() override {
    PackedCoverWorldTest::SetUp();
    driver.desktop().setOSVersion(15, 2);  // the first system with the one-call screenshot
    BarColourMemory::greySeen().clear();
    BarColourMemory::lookLanded().clear();
    DodiRerCapture::resetForTesting();
    DodiRerCapture::noteScreens();
    TightCoverInputs inputs;
    inputs.screen = screen();
    ASSERT_TRUE(showPackedBar(inputs, screen().barHeight).has_value());
    ASSERT_TRUE(cover.panel() && cover.panel()->isVisible() && cover.packedPictures().bright());
  }
  // The capture's record of displays that appeared, and the grey and landed looks, outlive the
  // controller: later tests must not find this world's displays new or grey.
  void TearDown() override {
    PackedCoverWorldTest::TearDown();
    DodiRerCapture::resetForTesting();
    BarColourMemory::greySeen().clear();
    BarColourMemory::lookLanded().clear();
  }

  // The second display, just noted as appeared; its desktop is `colour` and its bar clear.
  DisplayID addSide(const RGB& colour = {40, 90, 160}) {
    const platform::Rect first = screen().frame;
    const DisplayID id = driver.addDisplay(platform::Rect::make(first.maxX(), first.maxY() - 900, 1440, 900), 2, "Side");
    EXPECT_TRUE(driver
                    .setWallpaper(id, sim::Wallpaper::systemColour("Side", static_cast<std::uint8_t>(colour[0]),
                                                                   static_cast<std::uint8_t>(colour[1]),
                                                                   static_cast<std::uint8_t>(colour[2])))
                    .has_value());
    driver.setBarGround(id, sim::BarGround::clear);
    driver.setActiveBarDisplay(*screen().number);
    driver.runUntilIdle();
    DodiRerCapture::noteScreens();
    return id;
  }
  static platform::Screen screenOf(DisplayID id) {
    for (const auto& each : platform::Screens::all()) {
      if (each.number == id) return each;
    }
    return {};
  }
  static void rememberFlat(const std::string& screenName, const RGB& colour) {
    platform::ValueDictionary byScreen;
    if (const auto stored = platform::Defaults::standard().dictionary("Tarnfold.flatBarColourByScreen"))
      byScreen = *stored;
    platform::ValueArray channels;
    for (const int channel : colour) channels.emplace_back(channel);
    byScreen[screenName] = platform::Value(channels);
    platform::Defaults::standard().set("Tarnfold.flatBarColourByScreen", platform::Value(byScreen));
  }
  // The side display is sRGB: a colour of its desktop as the bar measures read it, in Display P3
  // (40, 90, 160 reads 53, 89, 155), which is what the colour memory remembers of it.
  static RGB onSide(const RGB& colour) {
    const auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
    const platform::Pixel p = platform::ColorConversion::converted(
        platform::Image::premultiplied(byte(colour[0]), byte(colour[1]), byte(colour[2]), 255), platform::ColorSpace::sRGB,
        platform::ColorSpace::displayP3);
    return {p.r, p.g, p.b};
  }
  static platform::ImageRef flatPicture(const RGB& colour, int width = 400, int height = 48) {
    auto image = platform::Image::make(width, height, 2);
    image->fill(platform::Image::premultiplied(static_cast<std::uint8_t>(colour[0]), static_cast<std::uint8_t>(colour[1]),
                                               static_cast<std::uint8_t>(colour[2]), 255));
    return image;
  }
  // A copy of the cover on that display's bar showing `picture`, as the copy family would make it.
  DodiRerCoverPanel& putCopy(DisplayID id, const platform::ImageRef& picture, double x = 300, double width = 200) {
    const platform::Screen on = screenOf(id);
    const platform::Rect frame = platform::Rect::make(on.frame.minX() + x, on.frame.maxY() - 24, width, 24);
    auto made = std::make_unique<DodiRerCoverPanel>(frame, platform::WindowStyle::nonactivatingPanel);
    auto content = std::make_unique<DodiRerCoverView>(platform::Rect::make(0, 0, width, 24));
    content->setWantsLayer(true);
    content->layer().contentsScale = 2;
    content->layer().contents = picture;
    auto& view = static_cast<DodiRerCoverView&>(made->setContentView(std::move(content)));
    made->setFrame(frame);
    made->orderFrontRegardless();
    auto& panel = *made;
    cover.copyWindows().adoptWindowForTesting(id, cover::Mirror{std::move(made), &view});
    return panel;
  }
  int linesWith(const std::string& fragment) const { return occurrences(log(), fragment); }
};

}  // namespace covertest
