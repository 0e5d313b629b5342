#include "platform/sim/SystemToolTip.h"

#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/Image.h"
#include "platform/Window.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/ToolTipMath.h"
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <memory>
#include <optional>

using namespace platform;

namespace {

constexpr double kTipScreenHeight = 900;

class SystemToolTipTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The window's foot is 500 points down; its button sits just above it.
    window = std::make_unique<Window>(Rect::make(100, 400, 300, 100), WindowStyle::titled);
    button = &window->contentView()->addSubview(std::make_unique<Button>("Check Now"));
    button->setFrameOrigin(Point{20, 4});
    button->setToolTip("Check for new mail");
    window->makeKeyAndOrderFront();
    const Rect onScreen = button->convertToScreen(button->bounds());
    onButton = Point{onScreen.midX(), kTipScreenHeight - onScreen.midY()};
  }

  // The pixel of the display's picture at a global point (the display draws 2 pixels a point).
  Pixel shownAt(Point global) {
    const ImageRef picture = sim::DesktopRenderer::render(driver.desktop().displays().front());
    return picture->pixel(static_cast<int>(global.x * 2), static_cast<int>(global.y * 2));
  }

  std::unique_ptr<Window> window;
  Button* button = nullptr;
  Point onButton;
};

TEST_F(SystemToolTipTest, ATipShowsOnlyAfterThePointerRestedForTheDelayTheProgramSet) {
  struct Case {
    std::optional<std::int64_t> milliseconds;
    double seconds;
  };
  for (const Case& c : {Case{std::nullopt, sim::SystemToolTip::kSystemDelaySeconds}, Case{350, 0.35}}) {
    if (c.milliseconds) Defaults::standard().set("NSInitialToolTipDelay", Value(*c.milliseconds));
    driver.postMouseMove(Point{600, 300});  // away from every window
    driver.postMouseMove(onButton);
    driver.advance(c.seconds - 0.05);
    EXPECT_FALSE(sim::SystemToolTip::shown(driver.desktop())) << c.seconds;
    driver.advance(0.1);
    const auto tip = sim::SystemToolTip::shown(driver.desktop());
    ASSERT_TRUE(tip) << c.seconds;
    EXPECT_EQ(tip->text, "Check for new mail");
    // Below the pointer's arrow, starting at its tip.
    EXPECT_EQ(tip->box.minX(), onButton.x);
    EXPECT_EQ(tip->box.minY(), onButton.y + sim::ToolTipMath::kBelowPointer);
  }
}

TEST_F(SystemToolTipTest, TheDisplaysPictureShowsThePaleTipUntilThePointerMovesOrClicks) {
  // Just inside the tip's top-left corner, below the window, over the desktop.
  const Point inTip{onButton.x + 2, onButton.y + sim::ToolTipMath::kBelowPointer + 2};
  ASSERT_GT(inTip.y, 500);
  driver.postMouseMove(onButton);
  const Pixel ground = shownAt(inTip);
  driver.advance(2);
  const Pixel pale = shownAt(inTip);
  EXPECT_GE(pale.r, 238);
  EXPECT_GE(pale.g, 238);
  EXPECT_GE(pale.b, 238);
  EXPECT_GT(std::abs(ground.r - pale.r) + std::abs(ground.g - pale.g) + std::abs(ground.b - pale.b), 30);
  // The text stands in the box in dark ink.
  const auto tip = sim::SystemToolTip::shown(driver.desktop());
  ASSERT_TRUE(tip);
  const ImageRef picture = sim::DesktopRenderer::render(driver.desktop().displays().front());
  int ink = 0;
  for (int y = static_cast<int>(tip->box.minY() * 2); y < static_cast<int>(tip->box.maxY() * 2); ++y) {
    for (int x = static_cast<int>(tip->box.minX() * 2); x < static_cast<int>(tip->box.maxX() * 2); ++x) {
      if (picture->pixel(x, y).r < 120) ++ink;
    }
  }
  EXPECT_GT(ink, 20);

  // A move puts it away at once, and it stays away from a point without a tip.
  driver.postMouseMove(Point{onButton.x + 100, onButton.y});
  EXPECT_EQ(shownAt(inTip), ground);
  driver.advance(2);
  EXPECT_FALSE(sim::SystemToolTip::shown(driver.desktop()));
  // A click where it shows puts it away too, until the pointer moves again.
  driver.postMouseMove(onButton);
  driver.advance(2);
  ASSERT_TRUE(sim::SystemToolTip::shown(driver.desktop()));
  driver.postClick(onButton);
  driver.advance(2);
  EXPECT_EQ(shownAt(inTip), ground);
}

TEST(ToolTipMathTest, TheTipKeepsInsideItsDisplay) {
  const Rect display = Rect::make(0, 0, 1440, 900);
  const Size size{100, 18};
  struct Case {
    Point pointer;
    Rect expected;
  };
  for (const Case& c : {Case{{200, 300}, Rect::make(200, 318, 100, 18)},
                        // At the right edge it moves left to stay 4 points inside.
                        Case{{1400, 300}, Rect::make(1336, 318, 100, 18)},
                        // At the foot it goes above the pointer.
                        Case{{200, 890}, Rect::make(200, 868, 100, 18)},
                        Case{{0, 0}, Rect::make(4, 18, 100, 18)}}) {
    EXPECT_EQ(sim::ToolTipMath::place(c.pointer, size, display), c.expected) << c.pointer.x << "," << c.pointer.y;
  }
}

}  // namespace
