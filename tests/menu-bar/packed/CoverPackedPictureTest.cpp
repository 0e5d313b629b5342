// The packed cover on the simulated desktop must read as the bar it lies on: its picture is
// composed from a photograph of the bar's stretch, so the bar's own ground has to be in it.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "platform/sim/DesktopRenderer.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using platform::Rect;

class CoverPackedPictureTest : public covertest::PackedCoverWorldTest {
 protected:
  // The first display's bar at 2x, as the screen shows it.
  std::shared_ptr<platform::Image> bar() {
    return sim::DesktopRenderer::renderArea(driver.desktop(), 0, Rect::make(0, 0, 1440, 33), 2, {});
  }
  static int channelDiff(platform::Pixel a, platform::Pixel b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  }
  // The largest difference between each pixel of columns [fromPx, toPx) and the same row's
  // pixel at `referencePx`, over the band's rows.
  static int worstAgainst(const platform::Image& image, int referencePx, int fromPx, int toPx, int rows) {
    int worst = 0;
    for (int y = 0; y < rows; ++y) {
      for (int x = fromPx; x < toPx; ++x)
        worst = std::max(worst, channelDiff(image.pixel(x, y), image.pixel(referencePx, y)));
    }
    return worst;
  }
};

struct GroundCase {
  const char* why;
  bool dark;
  const char* colour;  // none: the default blend
};
void PrintTo(const GroundCase& c, std::ostream* out) { *out << c.why; }

class CoverPackedGroundTest : public CoverPackedPictureTest, public ::testing::WithParamInterface<GroundCase> {};

// The bare bar between the notch (810) and the menus' end (820) is the reference. The packed
// cover over the bar's right end shows the photographed stretch with no icon drawn on it, so
// once everything has settled it must read as that same empty bar.
TEST_P(CoverPackedGroundTest, APackedCoverShowsTheBarsOwnGroundNotTheDesktopBelowIt) {
  const GroundCase& c = GetParam();
  driver.setDarkMode(c.dark);
  if (c.colour) showColour(c.colour);
  driver.launchApp("Busy", 4);
  driver.runUntilIdle();
  const int reference = 815 * 2;
  const int bandRows = 25 * 2;
  const int coverFrom = 1140 * 2;
  const int coverTo = 1440 * 2;
  ASSERT_GT(worstAgainst(*bar(), reference, coverFrom, coverTo, bandRows), 40);  // icons to cover

  TightCoverInputs inputs;
  inputs.screen = screen();
  ASSERT_TRUE(showPackedBar(inputs, screen().barHeight).has_value());
  driver.runUntilIdle();
  ASSERT_TRUE(cover.panel() && cover.panel()->isVisible());
  ASSERT_EQ(cover.panel()->frame().minX(), 1140);

  EXPECT_LE(worstAgainst(*bar(), reference, coverFrom, coverTo, bandRows), 1)
      << "the cover shows another colour than the bar beside it";
}

INSTANTIATE_TEST_SUITE_P(Grounds, CoverPackedGroundTest,
                         ::testing::Values(GroundCase{"dark bar over the blend", true, nullptr},
                                           GroundCase{"light bar over the blend", false, nullptr},
                                           GroundCase{"light bar over plum", false, "plum"}),
                         [](const auto& info) {
                           std::string name = info.param.why;
                           std::ranges::replace(name, ' ', '_');
                           return name;
                         });

}  // namespace
