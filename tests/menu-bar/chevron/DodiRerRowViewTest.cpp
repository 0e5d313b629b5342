#include "menu-bar/chevron/DodiRerRowView.h"

#include "platform/Canvas.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"
#include "platform/SharedApplication.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kPrimaryHeight = 900;

int inkIn(const Image& image, const Rect& points) {
  const double s = image.scale();
  int inked = 0;
  for (int y = static_cast<int>(points.minY() * s); y < static_cast<int>(points.maxY() * s); ++y) {
    for (int x = static_cast<int>(points.minX() * s); x < static_cast<int>(points.maxX() * s); ++x) {
      inked += image.pixel(x, y).a > 0 ? 1 : 0;
    }
  }
  return inked;
}

double textWidth(const std::string& text) {
  return std::ceil(Canvas::measureText(text, TextLayout::menuFont()).width);
}

TEST(DodiRerRowViewTest, WidthIsTheNamePlusTheColumnsClampedTo180And360AndEveryRowIs22High) {
  const std::string medium = "Busy Status Item With A Longer Name";
  const std::string longName(80, 'W');
  struct Case {
    std::string name;
    std::optional<bool> checked;
    double width;
  };
  const std::vector<Case> cases = {
      {"Wi-Fi", std::nullopt, 180},  // short: the floor
      {"Wi-Fi", false, 180},
      {medium, std::nullopt, textWidth(medium) + 47},
      {medium, true, textWidth(medium) + 63},
      {longName, std::nullopt, 360},  // long: the ceiling, never stretched past it
      {longName, true, 360},
  };
  ASSERT_GT(textWidth(medium) + 47, 180);
  ASSERT_LT(textWidth(medium) + 63, 360);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DodiRerRowView row(c.name, BarRowIcon::symbol("wifi"), c.checked, {}, {});
    EXPECT_EQ(row.frame(), Rect::make(0, 0, c.width, 22));
    EXPECT_EQ(row.autoresizingMask(), Autoresizing::widthSizable);
    ASSERT_EQ(row.trackingAreas().size(), 1u);
    EXPECT_TRUE(row.trackingAreas()[0].options & TrackingOption::mouseEnteredAndExited);
  }
}

TEST(DodiRerRowViewTest, TheIconSitsAt10OrAt26WithACheckColumnAndTheLabel23FurtherOn) {
  const DodiRerRowView plain("Clock", BarRowIcon::symbol("clock"), std::nullopt, {}, {});
  const DodiRerRowView off("Clock", BarRowIcon::symbol("clock"), false, {}, {});
  const DodiRerRowView on("Clock", BarRowIcon::symbol("clock"), true, {}, {});
  EXPECT_EQ(plain.iconRect(), Rect::make(10, 3, 16, 16));
  EXPECT_EQ(off.iconRect(), Rect::make(26, 3, 16, 16));
  EXPECT_EQ(on.iconRect(), Rect::make(26, 3, 16, 16));
  EXPECT_EQ(plain.labelX(), 33);
  EXPECT_EQ(off.labelX(), 49);
}

TEST(DodiRerRowViewTest, ABlankIconSquareKeepsTheLabelWhereItWouldBe) {
  auto picture = [](BarRowIcon icon, std::optional<bool> checked) {
    DodiRerRowView row("Busy", std::move(icon), checked, {}, {});
    return row.renderToImage(2);
  };
  const auto missingApp = picture(BarRowIcon::app(nullptr), std::nullopt);
  const auto unknownSymbol = picture(BarRowIcon::symbol("no.such.symbol"), std::nullopt);
  const auto drawn = picture(BarRowIcon::symbol("wifi"), std::nullopt);
  // Canvas space: the icon square is 10...26 across and 3...19 down.
  const Rect square = Rect::make(10, 3, 16, 16);
  EXPECT_EQ(inkIn(*missingApp, square), 0);
  EXPECT_EQ(inkIn(*unknownSymbol, square), 0);
  EXPECT_GT(inkIn(*drawn, square), 20);
  const Rect label = Rect::make(33, 0, 147, 22);
  EXPECT_GT(inkIn(*missingApp, label), 20);
  EXPECT_EQ(inkIn(*missingApp, label), inkIn(*unknownSymbol, label));
  EXPECT_EQ(inkIn(*missingApp, label), inkIn(*drawn, label));

  // A false toggle row leaves its check column blank; a true one ticks it.
  const auto unticked = picture(BarRowIcon::app(nullptr), false);
  const auto ticked = picture(BarRowIcon::app(nullptr), true);
  const Rect check = Rect::make(10, 5, 13, 13);
  EXPECT_EQ(inkIn(*unticked, check), 0);
  EXPECT_GT(inkIn(*ticked, check), 5);
}

TEST(DodiRerRowViewTest, KeyHighlightRedrawsOnlyOnAChangeAndLightsTheRow) {
  DodiRerRowView row("Busy", BarRowIcon::bluetooth(), std::nullopt, {}, {});
  (void)row.renderToImage(1);
  ASSERT_FALSE(row.needsDisplay());
  row.setKeyHighlighted(false);
  EXPECT_FALSE(row.needsDisplay());
  row.setKeyHighlighted(true);
  EXPECT_TRUE(row.needsDisplay());
  const auto lit = row.renderToImage(1);
  EXPECT_FALSE(row.needsDisplay());
  row.setKeyHighlighted(true);
  EXPECT_FALSE(row.needsDisplay());
  // Lit: the whole row is filled; the right margin shows the background.
  EXPECT_EQ(lit->pixel(175, 2).a, 255);
  row.setKeyHighlighted(false);
  EXPECT_EQ(row.renderToImage(1)->pixel(175, 2).a, 0);
}

TEST(DodiRerRowViewTest, TheBluetoothStrokeIsASquareCentredInTheRectWithAFloorOnItsWidth) {
  // One point high: the glyph is a 1 pt square in the middle, stroked 1.2 wide.
  const auto tiny = DodiRerRowView::bluetoothStroke(Rect::make(0, 0, 40, 1), true);
  EXPECT_DOUBLE_EQ(tiny.lineWidth, 1.2);
  ASSERT_EQ(tiny.points.size(), 6u);
  EXPECT_DOUBLE_EQ(tiny.points[0].x, 19.5 + 0.28);
  EXPECT_DOUBLE_EQ(tiny.points[0].y, 0.30);

  const auto square = DodiRerRowView::bluetoothStroke(Rect::make(10, 20, 100, 100), true);
  EXPECT_DOUBLE_EQ(square.lineWidth, 9);
  const std::vector<Point> expected = {{38, 50}, {82, 90}, {60, 108}, {60, 32}, {82, 50}, {38, 90}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(square.points[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(square.points[i].y, expected[i].y, 1e-9) << i;
  }
  // In a top-down space the fractions count from the square's bottom edge.
  const auto down = DodiRerRowView::bluetoothStroke(Rect::make(10, 20, 100, 100), false);
  EXPECT_NEAR(down.points[2].y, 20 + 100 - 88, 1e-9);

  // A wide, low rectangle: a centred square, drawn with ink only inside it.
  Canvas canvas(200, 20, 1);
  DodiRerRowView::drawBluetooth(canvas, Rect::make(0, 0, 200, 20), Color::black());
  const auto image = canvas.finish();
  EXPECT_EQ(inkIn(*image, Rect::make(0, 0, 85, 20)), 0);
  EXPECT_EQ(inkIn(*image, Rect::make(115, 0, 85, 20)), 0);
  EXPECT_GT(image->pixel(100, 10).a, 200);  // the upright
}

TEST(DodiRerRowViewTest, PanelImageForEachCase) {
  auto appImage = Image::make(64, 64, 2);
  appImage->fill(Pixel{0, 0, 255, 255});
  const auto app = BarRowIcon::app(appImage).panelImage(16);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->size(), (Size{16, 16}));
  EXPECT_FALSE(app->isTemplate);
  EXPECT_NE(app->image, appImage);
  EXPECT_EQ(app->image->pixel(10, 10), (Pixel{0, 0, 255, 255}));

  EXPECT_FALSE(BarRowIcon::app(nullptr).panelImage(16));
  EXPECT_FALSE(BarRowIcon::symbol("no.such.symbol").panelImage(16));

  const auto symbol = BarRowIcon::symbol("wifi").panelImage(16);
  ASSERT_TRUE(symbol);
  EXPECT_TRUE(symbol->isTemplate);
  EXPECT_EQ(symbol->symbolName, "wifi");
  EXPECT_EQ(symbol->size(), SymbolCatalogue::symbol("wifi", 14)->size());  // configured at 16 - 2

  const auto bluetooth = BarRowIcon::bluetooth().panelImage(16);
  ASSERT_TRUE(bluetooth);
  EXPECT_TRUE(bluetooth->isTemplate);
  EXPECT_EQ(bluetooth->size(), (Size{16, 16}));
  EXPECT_GT(inkIn(*bluetooth->image, Rect::make(0, 0, 16, 16)), 20);
}

// Rows inside a tracking menu, clicked by the pointer.
class DodiRerRowMenuTest : public testsupport::WorldTest {
 protected:
  void addRow(const std::string& name, std::optional<bool> checked) {
    auto item = std::make_unique<MenuItem>(name);
    auto row = std::make_unique<DodiRerRowView>(
        name, BarRowIcon::symbol("wifi"), checked,
        [this, name] { log.push_back(name + " click" + (menu.trackingWillEnd() ? " closing" : " open")); },
        [this, name] { log.push_back(name + " right" + (menu.trackingWillEnd() ? " closing" : " open")); });
    rows.push_back(row.get());
    item->setView(std::move(row));
    menu.addItem(std::move(item));
  }
  Point rowCentre(std::size_t index) const {
    const Rect frame = menu.window()->frame();
    return Point{frame.minX() + 60, kPrimaryHeight - frame.maxY() + Menu::kVerticalPadding + 22 * index + 11};
  }
  // Pops the menu up and runs `steps` while it tracks; answers whether it was still tracking after them.
  bool track(const std::function<void()>& steps) {
    bool stillOpen = false;
    MainQueue::asyncAfter(0.1, [&] {
      steps();
      stillOpen = menu.isTracking() && !menu.trackingWillEnd();
      if (stillOpen) menu.cancelTracking();
    });
    menu.popUp(nullptr, Point{100, 700});
    return stillOpen;
  }

  Menu menu;
  std::vector<DodiRerRowView*> rows;
  std::vector<std::string> log;
};

TEST_F(DodiRerRowMenuTest, APlainRowClosesTheMenuBeforeItsCallbackAndAToggleRowFlipsAndStaysOpen) {
  addRow("Busy", std::nullopt);
  addRow("Keep", false);
  bringOtherAppForward();  // the chevron's menu opens over another application: its first click acts
  ASSERT_FALSE(platform::SharedApplication::isActive());
  EXPECT_TRUE(track([&] { driver.postClick(rowCentre(1)); }));
  EXPECT_EQ(rows[1]->checked(), true);
  EXPECT_EQ(log, std::vector<std::string>{"Keep click open"});

  log.clear();
  EXPECT_FALSE(track([&] { driver.postClick(rowCentre(0)); }));
  EXPECT_EQ(log, std::vector<std::string>{"Busy click closing"});
}

TEST_F(DodiRerRowMenuTest, ARightClickClosesTheMenuFirstOnEitherKindOfRow) {
  addRow("Busy", std::nullopt);
  addRow("Keep", true);
  for (std::size_t i : {0u, 1u}) {
    log.clear();
    EXPECT_FALSE(track([&] { driver.postClick(rowCentre(i), sim::MouseButton::right); }));
    EXPECT_EQ(log, std::vector<std::string>{rows[i]->name() + " right closing"});
  }
  EXPECT_EQ(rows[1]->checked(), true);  // a right click never flips the check
}

TEST_F(DodiRerRowMenuTest, ThePointerLightsTheRowItIsOver) {
  addRow("Busy", std::nullopt);
  addRow("Keep", false);
  track([&] {
    driver.postMouseMove(rowCentre(0));
    EXPECT_TRUE(rows[0]->isHovered());
    driver.postMouseMove(rowCentre(1));
    EXPECT_FALSE(rows[0]->isHovered());
    EXPECT_TRUE(rows[1]->isHovered());
  });
}

}  // namespace
