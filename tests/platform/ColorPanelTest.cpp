#include "platform/ColorPanel.h"

#include "platform/ColorWell.h"
#include "platform/Image.h"
#include "platform/View.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace platform;

namespace {

class ColorPanelTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    window = std::make_unique<Window>(Rect::make(200, 300, 240, 120), WindowStyle::titled);
    auto content = std::make_unique<View>(Rect::make(0, 0, 240, 120));
    for (ColorWell** well : {&first, &second}) {
      auto made = std::make_unique<ColorWell>();
      made->setFrame(Rect::make(well == &first ? 20 : 120, 40, 44, 24));
      made->setColor(Color::white());
      made->setAction([this, well] { ++(well == &first ? firstActions : secondActions); });
      *well = made.get();
      content->addSubview(std::move(made));
    }
    window->setContentView(std::move(content));
    window->makeKeyAndOrderFront();
    driver.activateApp(ProcessInfo::processIdentifier());
  }
  void TearDown() override {
    if (ColorPanel::sharedExists()) ColorPanel::shared().close();
    window.reset();
    WorldTest::TearDown();
  }

  // Global points: top-left of the main display, y down.
  static Point middle(const Rect& screenRect) { return Point{screenRect.midX(), 900 - screenRect.midY()}; }
  void clickWell(ColorWell& well) { driver.postClick(middle(well.convertToScreen(well.bounds()))); }
  void clickSwatch(std::size_t index) {
    View& grid = *ColorPanel::shared().window().contentView();
    const double step = ColorPanel::kSwatchSide + ColorPanel::kGap;
    const auto column = static_cast<double>(index % ColorPanel::kColumns);
    const auto row = static_cast<double>(index / ColorPanel::kColumns);
    const Rect swatch = Rect::make(ColorPanel::kGap + column * step, ColorPanel::kGap + row * step,
                                   ColorPanel::kSwatchSide, ColorPanel::kSwatchSide);
    driver.postClick(middle(grid.convertToScreen(swatch)));
  }

  std::unique_ptr<Window> window;
  ColorWell* first = nullptr;
  ColorWell* second = nullptr;
  int firstActions = 0;
  int secondActions = 0;
};

TEST_F(ColorPanelTest, AClickedWellTakesThePanelsPicksUntilItLetsGo) {
  const Color green = ColorPanel::swatches()[3];
  const Color blue = ColorPanel::swatches()[7];
  clickWell(*first);
  ASSERT_TRUE(ColorPanel::shared().isVisible());
  EXPECT_TRUE(first->isActive());
  EXPECT_FALSE(second->isActive());

  clickSwatch(3);
  EXPECT_EQ(first->color(), green);
  EXPECT_EQ(firstActions, 1);
  EXPECT_EQ(second->color(), Color::white());

  // Another well takes over; the first keeps its colour.
  clickWell(*second);
  EXPECT_FALSE(first->isActive());
  clickSwatch(7);
  EXPECT_EQ(second->color(), blue);
  EXPECT_EQ(first->color(), green);
  EXPECT_EQ(secondActions, 1);

  // A second click lets go: picks reach nobody.
  clickWell(*second);
  EXPECT_EQ(ColorPanel::shared().activeWell(), nullptr);
  clickSwatch(0);
  EXPECT_EQ(second->color(), blue);
  EXPECT_EQ(firstActions + secondActions, 2);
}

TEST_F(ColorPanelTest, DisablingClosingOrRemovingTheActiveWellLeavesNoneActive) {
  clickWell(*first);
  first->setEnabled(false);
  EXPECT_EQ(ColorPanel::shared().activeWell(), nullptr);
  clickWell(*first);  // a disabled well does not open the panel for itself
  EXPECT_EQ(ColorPanel::shared().activeWell(), nullptr);

  clickWell(*second);
  ASSERT_TRUE(second->isActive());
  ColorPanel::shared().close();
  EXPECT_EQ(ColorPanel::shared().activeWell(), nullptr);

  clickWell(*second);
  ASSERT_TRUE(second->isActive());
  window.reset();  // the well goes with its window
  EXPECT_EQ(ColorPanel::shared().activeWell(), nullptr);
  clickSwatch(2);  // nothing to give the colour to
}

}  // namespace

namespace {

// A well given a named system colour keeps it dynamic: it shows the system red's light value
// (255/59/48) in the light appearance and its dark one (255/69/58) in dark mode, drawn too.
TEST_F(ColorPanelTest, AWellGivenASystemColourShowsItInItsAppearance) {
  first->setColor(NamedColor::systemRed);
  const auto swatchCentre = [this] {
    const ImageRef shot = first->renderToImage(1);
    const Pixel p = shot->pixel(shot->width() / 2, shot->height() / 2);
    return std::array<int, 4>{p.r, p.g, p.b, p.a};
  };
  EXPECT_EQ(first->color(), Color::rgb(255, 59, 48));
  EXPECT_EQ(swatchCentre(), (std::array<int, 4>{255, 59, 48, 255}));
  driver.setDarkMode(true);
  EXPECT_EQ(first->color(), Color::rgb(255, 69, 58));
  EXPECT_EQ(swatchCentre(), (std::array<int, 4>{255, 69, 58, 255}));
}

}  // namespace
