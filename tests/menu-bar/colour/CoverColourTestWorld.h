/*
 * Gives the colour tests a simulated display with the packed cover on its bar. A test shows the
 * cover first, then changes the wallpaper or the displays through the driver, lets the driver run,
 * and reads the outcome from the cover's state and from fragments counted in the log.
 */
#pragma once

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/Clock.h"
#include "platform/sim/Wallpaper.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace covertest {

// The packed cover shown at the right end of the first display's dark bar, from a real
// photograph, with helpers for a second display and solid pictures.
class CoverColourTest : public PackedCoverWorldTest {
 protected:
  void showCover() {
    TightCoverInputs inputs;
    inputs.screen = screen();
    inputs.capPt = 8;
    ASSERT_TRUE(showPackedBar(inputs, 33).has_value());
    ASSERT_TRUE(cover.panel() && cover.panel()->isVisible() && cover.packedPictures().bright() &&
                cover.packedPictures().background());
  }

  // A second display right of the first, its top edge aligned.
  std::uint32_t addSecondDisplay() {
    // Subtracting the new height from the first screen's top lines up the top edges, as y grows
    // upwards: a top at 1080 puts the origin at 180.
    const std::uint32_t number =
        driver.addDisplay(platform::Rect::make(screen().frame.maxX(), screen().frame.maxY() - 900, 1440, 900));
    driver.runUntilIdle();
    return number;
  }

  // An unknown number fails the test but still returns an empty screen, so the caller carries on.
  static platform::Screen screenNumbered(std::uint32_t number) {
    for (const auto& each : platform::Screens::all()) {
      if (each.number == number) return each;
    }
    ADD_FAILURE() << "no screen " << number;
    return {};
  }

  static platform::ImageRef solid(int width, int height, int r, int g, int b) {
    auto image = platform::Image::make(width, height, 2);
    // The pixel takes blue first, hence the reversed order.
    image->fill(platform::Pixel{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                static_cast<std::uint8_t>(r), 255});
    return image;
  }

  void paintWallpaper(int r, int g, int b) {
    ASSERT_TRUE(driver
                    .setWallpaper(1, sim::Wallpaper::systemColour("Test", static_cast<std::uint8_t>(r),
                                                                  static_cast<std::uint8_t>(g),
                                                                  static_cast<std::uint8_t>(b)))
                    .has_value());
  }

  // Counts over the whole log, so a repeated check must subtract the earlier count.
  int logged(const std::string& fragment) const { return occurrences(log(), fragment); }
};

}  // namespace covertest
