#pragma once

#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace covertest {

// The packed cover photographed for real at the right end of the first display (1440 x 900, a
// 180 pt notch and a 33 pt bar), with a second display to its right for the copies.
class CopiesWorldTest : public PackedCoverWorldTest {
 protected:
  std::uint32_t addSide(platform::Rect frame = platform::Rect::make(1440, 0, 1920, 1080), double scale = 2) {
    const auto id = driver.addDisplay(frame, scale, "Side");
    driver.runUntilIdle();
    return id;
  }

  static platform::Screen screenOf(std::uint32_t id) {
    for (const auto& each : platform::Screens::all()) {
      if (each.number == id) return each;
    }
    ADD_FAILURE() << "no display " << id;
    return {};
  }

  // Shows the packed cover and lets its own photos of the other bars land.
  void showPacked() {
    TightCoverInputs inputs;
    inputs.screen = screen();
    inputs.capPt = 8;
    ASSERT_TRUE(showPackedBar(inputs, screen().barHeight).has_value());
    driver.runUntilIdle();
  }

  // The copies show the main picture: the own photos are forgotten and the copies synced again.
  void withoutOwnPhotos() {
    cover.copyPhotos().forgetAll();
    cover.syncMirrors();
  }

  const cover::Mirror& copyOn(std::uint32_t id) { return cover.copyWindows().windows().at(id); }

  void testSwitches(const std::string& words) { writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", words); }

  int logged(const std::string& fragment) const { return occurrences(log(), fragment); }
};

}  // namespace covertest
