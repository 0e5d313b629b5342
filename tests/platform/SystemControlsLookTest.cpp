// The system's own look of popovers, pop-up buttons, source lists and context menus on rows,
// and a window that keeps to the size its content view's layout gives it.

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/DatePicker.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Popover.h"
#include "platform/PopUpButton.h"
#include "platform/Screen.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/View.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "platform/ProcessInfo.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class SystemControlsLookTest : public testsupport::WorldTest {
 protected:
  // The program is in front, as it is while a user works in its windows.
  void SetUp() override {
    WorldTest::SetUp();
    driver.activateApp(ProcessInfo::processIdentifier());
  }
  // The colour of the picture's pixel at a point (points, top-left, y down).
  static Color pixel(const Image& image, Point at) {
    const auto x = static_cast<std::size_t>(std::floor(at.x * image.scale()));
    const auto y = static_cast<std::size_t>(std::floor(at.y * image.scale()));
    const std::uint8_t* p = image.data() + y * image.bytesPerRow() + x * 4;
    const double alpha = p[3] / 255.0;
    if (alpha == 0) return Color::clear();
    return Color{p[2] / 255.0 / alpha, p[1] / 255.0 / alpha, p[0] / 255.0 / alpha, alpha};
  }
  static bool near(Color a, Color b, double tolerance = 2.5 / 255) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
  }
  // The point of the primary display (top-left, y down) at the middle of a view's rectangle.
  static Point globalMiddle(const View& view, const Rect& inView) {
    const double height = Screens::all().front().frame.height();
    const Rect global = ScreenSpace::globalFromAppKit(view.convertToScreen(inView), height);
    return Point{global.midX(), global.midY()};
  }
};

// A content that paints itself white, as the features' bodies lay a solid ground over the
// popover's material.
class WhiteContent : public ViewController {
  class White : public View {
   public:
    using View::View;

   protected:
    void draw(Canvas& canvas) override { canvas.fillRect(Rect::make(0, 0, frame().width(), frame().height()), Color::white()); }
  };

 protected:
  std::unique_ptr<View> loadView() override { return std::make_unique<White>(Rect::make(0, 0, 200, 80)); }
};

TEST_F(SystemControlsLookTest, APopoversArrowIsDrawnInWhatItsBodyShowsWhereItJoinsIt) {
  for (const RectEdge edge : {RectEdge::minY, RectEdge::maxY, RectEdge::minX, RectEdge::maxX}) {
    WhiteContent content;
    Popover popover;
    popover.setContentViewController(&content);
    popover.show(Rect::make(700, 400, 20, 24), edge);
    const ImageRef picture = popover.window()->render(2);
    ASSERT_TRUE(picture);
    const Size size = popover.window()->frame().size;
    const double a = Popover::kArrowHeight;
    // A point inside the arrow, half its height out from the body, on its middle line.
    Point inArrow;
    switch (edge) {
      case RectEdge::minY: inArrow = {size.width / 2, a / 2}; break;
      case RectEdge::maxY: inArrow = {size.width / 2, size.height - a / 2}; break;
      case RectEdge::minX: inArrow = {size.width - a / 2, size.height / 2}; break;
      case RectEdge::maxX: inArrow = {a / 2, size.height / 2}; break;
    }
    EXPECT_TRUE(near(pixel(*picture, inArrow), Color::white())) << "edge " << static_cast<int>(edge);
  }
  // Over a body that draws nothing the arrow keeps the popover's own material, as the body shows.
  class Empty : public ViewController {
   protected:
    std::unique_ptr<View> loadView() override { return std::make_unique<View>(Rect::make(0, 0, 200, 80)); }
  } empty;
  Popover popover;
  popover.setContentViewController(&empty);
  popover.show(Rect::make(700, 400, 20, 24), RectEdge::minY);
  const ImageRef picture = popover.window()->render(2);
  const double a = Popover::kArrowHeight;
  const double middle = popover.window()->frame().width() / 2;
  EXPECT_TRUE(near(pixel(*picture, Point{middle, a / 2}), pixel(*picture, Point{middle, a + 20})));
  EXPECT_GT(pixel(*picture, Point{middle, a / 2}).alpha, 0.9);
}

TEST_F(SystemControlsLookTest, APopUpButtonDrawsItsTitleAtTheLeadingEdgeAndAChevronCapAtTheTrailingOne) {
  Window window(Rect::make(100, 300, 240, 60), WindowStyle::titled);
  auto& popUp = window.contentView()->addSubview(std::make_unique<PopUpButton>(std::vector<std::string>{"MMMM", "Other"}));
  popUp.setFrame(Rect::make(10, 20, 160, PopUpButton::kHeight));
  window.orderFront();
  const ImageRef picture = window.render(2);
  ASSERT_TRUE(picture);
  const double titleBar = window.frame().height() - window.contentRectForFrameRect(window.frame()).height();
  // The button's drawing space within the picture: the content is not flipped.
  const Point origin{10, titleBar + (60 - 20 - PopUpButton::kHeight)};
  const Rect cap = popUp.indicatorRect();
  EXPECT_DOUBLE_EQ(cap.maxX(), 160 - PopUpButton::kIndicatorInset);
  EXPECT_DOUBLE_EQ(cap.midY(), PopUpButton::kHeight / 2);
  const Color accent = Appearance::resolve(NamedColor::controlAccent, window.effectiveAppearance());
  // The cap is the accent colour at its corners' insides and white on the chevrons' points.
  EXPECT_TRUE(near(pixel(*picture, Point{origin.x + cap.minX() + 3, origin.y + cap.minY() + 3}), accent, 0.02));
  const double cx = origin.x + cap.midX();
  const double cy = origin.y + cap.midY();
  const Color upper = pixel(*picture, Point{cx, cy - 1.5 - PopUpButton::kChevronRise + 0.25});
  const Color lower = pixel(*picture, Point{cx, cy + 1.5 + PopUpButton::kChevronRise - 0.25});
  EXPECT_GT(upper.red, 0.8);
  EXPECT_GT(lower.red, 0.8);
  // Between the two chevrons the cap shows through: a pair, not one glyph.
  EXPECT_TRUE(near(pixel(*picture, Point{cx, cy}), accent, 0.05));
  // The title starts at the leading inset: ink there, none before it.
  bool inkBefore = false, inkAtTitle = false;
  const Color ground = pixel(*picture, Point{origin.x + 4, origin.y + PopUpButton::kHeight / 2});
  for (double x = origin.x + 3; x < origin.x + PopUpButton::kTitleInset + 6; x += 0.5) {
    const Color seen = pixel(*picture, Point{x, origin.y + PopUpButton::kHeight / 2});
    const bool ink = !near(seen, ground, 0.1);
    if (x < origin.x + PopUpButton::kTitleInset - 0.5) inkBefore = inkBefore || ink;
    else inkAtTitle = inkAtTitle || ink;
  }
  EXPECT_FALSE(inkBefore);
  EXPECT_TRUE(inkAtTitle);
  // Disabled, the cap greys.
  popUp.setEnabled(false);
  const ImageRef greyed = window.render(2);
  EXPECT_FALSE(near(pixel(*greyed, Point{origin.x + cap.minX() + 3, origin.y + cap.minY() + 3}), accent, 0.1));
}

TEST_F(SystemControlsLookTest, AStepperDrawsTwoArrowsOnItsOwnBezelBesideItsField) {
  Window window(Rect::make(100, 300, 200, 60), WindowStyle::titled);
  auto& picker = window.contentView()->addSubview(std::make_unique<DatePicker>());
  picker.setElements(DatePicker::Elements::hourMinute);
  picker.setFrame(Rect::make(10, 20, picker.intrinsicContentSize().width, DatePicker::kHeight));
  window.orderFront();
  const ImageRef picture = window.render(2);
  ASSERT_TRUE(picture);
  const double titleBar = window.frame().height() - window.contentRectForFrameRect(window.frame()).height();
  const double left = 10;
  const double top = titleBar + (60 - 20 - DatePicker::kHeight);
  const double w = picker.frame().width();
  const double h = DatePicker::kHeight;
  const double cx = left + w - DatePicker::kStepperWidth / 2;
  // Between the field and the stepper the window shows: they are two shapes.
  const Color ground = pixel(*picture, Point{left + w - DatePicker::kStepperWidth - 1.5, top + h / 2});
  const Color bezel = pixel(*picture, Point{cx + 3.5, top + h / 2 - 4});
  EXPECT_FALSE(near(ground, bezel, 0.01));
  // Ink on the upper and the lower arrow, the bezel between them.
  const auto inkAround = [&](double y) {
    double darkest = 1;
    for (double dy = -1.5; dy <= 1.5; dy += 0.5) darkest = std::min(darkest, pixel(*picture, Point{cx, y + dy}).red);
    return darkest;
  };
  const double upper = top + h / 2 - (h - 3) / 4;
  const double lower = top + h / 2 + (h - 3) / 4;
  EXPECT_LT(inkAround(upper), 0.5);
  EXPECT_LT(inkAround(lower), 0.5);
  EXPECT_GT(pixel(*picture, Point{cx, top + h / 2 - 2.5}).red, 0.7);
}

// Rows of one plain cell each, with a context menu of one item for the table.
class MenuRows : public TableViewDelegate {
 public:
  int numberOfRows(TableView&) override { return 4; }
  std::unique_ptr<View> viewForRow(TableView&, int) override { return std::make_unique<View>(); }
};

TEST_F(SystemControlsLookTest, ASourceListInsetsItsRowsAndRoundsTheSelectionAwayFromTheEdges) {
  Window window(Rect::make(100, 300, 214, 140), WindowStyle::titled);
  MenuRows rows;
  auto& table = window.contentView()->addSubview(std::make_unique<TableView>());
  table.setStyle(TableStyle::sourceList);
  table.setBackgroundColor(DynamicColor{});
  table.setFrame(Rect::make(0, 0, 214, 140));
  table.setIntercellSpacing(Size{0, 0});
  table.setRowHeight(28);
  table.setDelegate(&rows);
  table.reloadData();
  window.makeKeyAndOrderFront();
  ASSERT_TRUE(window.makeFirstResponder(&table));
  driver.postClick(globalMiddle(table, table.rectOfRow(1)));
  ASSERT_EQ(table.selectedRow(), 1);
  EXPECT_EQ(table.rowViewAtRow(1)->frame(), Rect::make(TableView::kInsetStyleMargin, 28, 214 - 2 * TableView::kInsetStyleMargin, 28));
  const ImageRef picture = window.render(2);
  const double titleBar = window.frame().height() - window.contentRectForFrameRect(window.frame()).height();
  const Color selection = Appearance::resolve(NamedColor::selectedContentBackground, window.effectiveAppearance());
  const double rowTop = titleBar + 140 - table.frame().height() + 28;
  // The selection stops short of both edges, and its corners are cut round.
  EXPECT_TRUE(near(pixel(*picture, Point{107, rowTop + 14}), selection, 0.02));
  EXPECT_FALSE(near(pixel(*picture, Point{4, rowTop + 14}), selection, 0.2));
  EXPECT_FALSE(near(pixel(*picture, Point{210, rowTop + 14}), selection, 0.2));
  EXPECT_FALSE(near(pixel(*picture, Point{10.25, rowTop + 0.25}), selection, 0.2));
  EXPECT_TRUE(near(pixel(*picture, Point{16, rowTop + 14}), selection, 0.02));
}

TEST_F(SystemControlsLookTest, ARightClickedRowDrawsTheContextRingWhileItsMenuShowsAndTheSelectionStays) {
  for (const TableStyle style : {TableStyle::plain, TableStyle::inset}) {
    Window window(Rect::make(100, 300, 240, 120), WindowStyle::titled);
    MenuRows rows;
    auto& table = window.contentView()->addSubview(std::make_unique<TableView>());
    table.setStyle(style);
    table.setFrame(Rect::make(0, 0, 240, 120));
    table.setIntercellSpacing(Size{0, 0});
    table.setRowHeight(30);
    table.setDelegate(&rows);
    auto menu = std::make_unique<Menu>();
    int acted = 0;
    menu->addItem("Copy", [&acted](MenuItem&) { ++acted; });
    table.setMenu(std::move(menu));
    table.reloadData();
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(window.makeFirstResponder(&table));
    driver.postClick(globalMiddle(table, table.rectOfRow(0)));
    ASSERT_EQ(table.selectedRow(), 0);

    struct Seen {
      int contextRow = -2;
      bool ringOnClicked = false;
      bool ringOnSelected = true;
      bool selectedStill = false;
      Color ringPixel;
      Color selectedPixel;
    } seen;
    const double titleBar = window.frame().height() - window.contentRectForFrameRect(window.frame()).height();
    MainQueue::asyncAfter(0.1, [&] {
      seen.contextRow = table.contextMenuRow();
      seen.ringOnClicked = table.rowViewAtRow(2)->isContextMenuTarget();
      seen.ringOnSelected = table.rowViewAtRow(0)->isContextMenuTarget();
      seen.selectedStill = table.rowViewAtRow(0)->isSelected() && table.selectedRow() == 0;
      const ImageRef picture = window.render(2);
      const double inset = table.horizontalInset();
      // One point in from the row's left edge lies on the ring (2 points wide, inside the row).
      seen.ringPixel = pixel(*picture, Point{inset + 1, titleBar + 60 + 15});
      seen.selectedPixel = pixel(*picture, Point{120, titleBar + 15});
      if (Menu* tracking = Menu::trackingMenu()) tracking->cancelTracking();
    });
    driver.postClick(globalMiddle(table, table.rectOfRow(2)), sim::MouseButton::right);
    driver.runUntilIdle();
    const AppearanceName appearance = window.effectiveAppearance();
    EXPECT_EQ(seen.contextRow, 2);
    EXPECT_TRUE(seen.ringOnClicked);
    EXPECT_FALSE(seen.ringOnSelected);
    EXPECT_TRUE(seen.selectedStill);
    EXPECT_TRUE(near(seen.ringPixel, Appearance::resolve(NamedColor::controlAccent, appearance), 0.05));
    EXPECT_TRUE(near(seen.selectedPixel, Appearance::resolve(NamedColor::selectedContentBackground, appearance), 0.02));
    // Once the menu is gone, so is the ring; the selection never moved.
    EXPECT_EQ(table.contextMenuRow(), -1);
    EXPECT_FALSE(table.rowViewAtRow(2)->isContextMenuTarget());
    EXPECT_EQ(table.selectedRow(), 0);
    EXPECT_EQ(acted, 0);
  }
}

// A content view that lays itself out to a height of its own, as a panel's constraints do when
// its list gets shorter.
class ShrinkingContent : public View {
 public:
  TextField* field = nullptr;
  bool isFlipped() const override { return true; }
  void setListHeight(double height) {
    setFrameSize(Size{frame().width(), 44 + height});
    field->setFrame(Rect::make(10, 10, frame().width() - 20, 24));
  }
};

TEST_F(SystemControlsLookTest, AWindowTakesTheSizeItsContentViewsLayoutGivesItAndClicksLandWhereItIsDrawn) {
  Panel panel(Rect::make(500, 600, 300, 200), WindowStyle::borderless);
  auto& content = static_cast<ShrinkingContent&>(panel.setContentView(std::make_unique<ShrinkingContent>()));
  content.field = &content.addSubview(TextField::field());
  content.setListHeight(156);
  panel.makeKeyAndOrderFront();
  const double screenHeight = Screens::all().front().frame.height();
  const Rect before = ScreenSpace::globalFromAppKit(panel.frame(), screenHeight);
  // The list shrinks by 100: the window follows, its top where it was.
  content.setListHeight(56);
  EXPECT_EQ(panel.frame().size, (Size{300, 100}));
  const Rect after = ScreenSpace::globalFromAppKit(panel.frame(), screenHeight);
  EXPECT_DOUBLE_EQ(after.minY(), before.minY());
  EXPECT_DOUBLE_EQ(after.minX(), before.minX());
  // The field is where the window draws it: 10 points below the window's top.
  const Point middle = globalMiddle(*content.field, content.field->bounds());
  EXPECT_DOUBLE_EQ(middle.y, before.minY() + 10 + 12);
  driver.postClick(middle);
  EXPECT_EQ(panel.firstResponder(), content.field);
}

}  // namespace
