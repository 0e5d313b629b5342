#include "menu-bar/cover/DodiRerCoverController.h"

#include "platform/sim/DesktopRenderer.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

namespace {

class DodiRerCoverPictureTest : public covertest::CoverWorldTest {
 protected:
  // The first display's bar at 2x, as the screen shows it.
  std::shared_ptr<platform::Image> bar() {
    return sim::DesktopRenderer::renderArea(driver.desktop(), 0, platform::Rect::make(0, 0, 1440, 33), 2, {});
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

// The bare bar between the notch (810) and the menus' end (820) is the reference; the cover
// runs from 820 to 1150 and must read as the same empty bar, with Busy's icons gone.
TEST_F(DodiRerCoverPictureTest, APlainCoverLooksLikeTheEmptyBarBesideIt) {
  const struct {
    const char* why;
    bool dark;
    const char* colour;  // none: the default blend
  } cases[] = {
      {"dark bar over the blend", true, nullptr},
      {"light bar over the blend", false, nullptr},
      {"dark bar over plum", true, "plum"},
      {"light bar over plum", false, "plum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    resetWorld();
    driver.setDarkMode(c.dark);
    if (c.colour) showColour(c.colour);
    driver.launchApp("Busy", 8);
    const int reference = 815 * 2;
    const int bandRows = 25 * 2;
    const auto before = bar();
    ASSERT_GT(worstAgainst(*before, reference, 820 * 2, 1150 * 2, bandRows), 40);  // icons to hide

    DodiRerCoverController cover;
    cover.hooks.modeSource = [this] { return ownButton(); };
    const auto result = cover.show(plainRequest(820, 1150));
    ASSERT_TRUE(result.asShown()) << coverRefusalText(*result.asRefused());
    const auto after = bar();
    EXPECT_LE(worstAgainst(*after, reference, 820 * 2, 1150 * 2, bandRows), 1);
    // No seam: the bar just right of the cover is untouched by it.
    EXPECT_EQ(channelDiff(after->pixel(1150 * 2, 0), before->pixel(1150 * 2, 0)), 0);
  }
}

}  // namespace
