/*
 * Checks a row of icon cells: its geometry, hit testing, hover reports and clicks. The first tests
 * build the view alone and compare rectangles; later ones put it in a panel or a menu and drive it
 * with simulated pointer events. In the panel, a move sets the hovered cell and hands its screen
 * rectangle and name to a callback, and a press acts on release. In the menu, a cell's action is
 * expected to run once the menu has begun to close.
 */
#include "menu-bar/chevron/HiddenIconStripView.h"

#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kPrimaryHeight = 900;

std::vector<HiddenIconStripView::Cell> cellsNamed(const std::vector<std::string>& names, std::vector<std::string>* log) {
  std::vector<HiddenIconStripView::Cell> cells;
  for (const auto& name : names) {
    cells.push_back({BarRowIcon::symbol("wifi"), name, [log, name] {
                       if (log) log->push_back(name);
                     }});
  }
  return cells;
}

TEST(HiddenIconStripViewTest, SizesAndCellGeometry) {
  struct Case {
    std::size_t cells;
    bool caption;
    Size size;
  };
  // The width is 10 on both sides plus 30 per cell, so five cells give 20 + 150 = 170; an empty
  // row keeps the width of one cell, 50. The height is 6 + 30 + 6 = 42, and a caption adds 15.
  for (const Case& c : std::vector<Case>{{0, false, {50, 42}}, {0, true, {50, 57}}, {1, false, {50, 42}},
                                         {5, true, {170, 57}}}) {
    const HiddenIconStripView view(cellsNamed(std::vector<std::string>(c.cells, "x"), nullptr), false, c.caption);
    EXPECT_EQ(view.intrinsicContentSize(), c.size) << c.cells << " " << c.caption;
    EXPECT_EQ(view.frame(), (Rect{Point{0, 0}, c.size}));
  }

  HiddenIconStripView plain(cellsNamed({"a", "b", "c"}, nullptr), true, false);
  EXPECT_EQ(plain.cellRect(0), Rect::make(10, 6, 30, 30));
  // Inside its 30 point cell the highlight is inset by 1 and the icon by 5: the second cell starts
  // at 40, so its highlight starts at 41, and the third at 70, so its icon starts at 75.
  EXPECT_EQ(plain.highlightRect(1), Rect::make(41, 7, 28, 28));
  EXPECT_EQ(plain.iconRect(2), Rect::make(75, 11, 20, 20));
  HiddenIconStripView captioned(cellsNamed({"a"}, nullptr), false, true);
  EXPECT_EQ(captioned.cellRect(0), Rect::make(10, 21, 30, 30));
  EXPECT_EQ(captioned.captionBand(), Rect::make(0, 6, 50, 15));

  // Wider than the row: centred; narrower: the 10 pt margin holds and the row runs past.
  plain.setFrameSize(Size{300, 42});
  // The row is 90 wide, so the margin is (300 - 90) / 2 = 105. At a width of 40 the same sum gives
  // -25, and the minimum of 10 takes over.
  EXPECT_EQ(plain.leftMargin(), 105);
  plain.setFrameSize(Size{40, 42});
  EXPECT_EQ(plain.leftMargin(), 10);
  EXPECT_EQ(plain.cellRect(2).maxX(), 100);
}

TEST(HiddenIconStripViewTest, ASharedEdgeBelongsToTheRightHandCellAndMarginsHitNothing) {
  const HiddenIconStripView view(cellsNamed({"a", "b", "c"}, nullptr), true, false);
  struct Case {
    Point point;
    std::optional<std::size_t> cell;
  };
  // Cells include their left and bottom edges and exclude their right and top ones, so no point
  // belongs to two cells.
  for (const Case& c : std::vector<Case>{{{10, 20}, 0},
                                         {{39.99, 20}, 0},
                                         {{40, 20}, 1},  // shared edge
                                         {{70, 6}, 2},   // bottom edge is in
                                         {{70, 36}, std::nullopt},  // top edge is out
                                         {{100, 20}, std::nullopt},  // right edge of the row
                                         {{5, 20}, std::nullopt}}) {
    EXPECT_EQ(view.cellAt(c.point), c.cell) << c.point.x << "," << c.point.y;
  }
}

TEST(HiddenIconStripViewTest, ACaptionIsCentredUnderItsCellEvenPastTheViewsEdge) {
  // The last argument starts the view with its first cell hovered, which gives it a caption
  // without any pointer event. The caption's middle is 6 + 15 / 2 = 13.5.
  HiddenIconStripView view(cellsNamed({"A very long name for a small strip", "b"}, nullptr), false, true, 0);
  const auto caption = view.captionRect();
  ASSERT_TRUE(caption);
  EXPECT_LT(caption->minX(), 0);
  EXPECT_DOUBLE_EQ(caption->midX(), view.cellRect(0).midX());
  EXPECT_DOUBLE_EQ(caption->midY(), 13.5);
  HiddenIconStripView bare(cellsNamed({"a"}, nullptr), true, false, 0);
  EXPECT_FALSE(bare.captionRect());
}

TEST(HiddenIconStripViewDeathTest, ThereIsNoArchivedForm) {
  // The message is matched as a regular expression, so the parentheses are escaped. The call must
  // end the process, which the death test runs in a child.
  EXPECT_DEATH((void)HiddenIconStripView::fromArchive(), "init\\(coder:\\) has not been implemented");
}

// The view in a panel on the default display, hovered and clicked by the pointer.
class HiddenIconStripPanelHostTest : public testsupport::WorldTest {
 protected:
  // The panel owns the view, so the returned reference is good while the panel lives. The origin
  // (100, 500) is repeated in global() and the two must change together.
  HiddenIconStripView& host(std::vector<HiddenIconStripView::Cell> cells) {
    auto view = std::make_unique<HiddenIconStripView>(std::move(cells), true, false);
    const Size size = view->frame().size;
    panel = std::make_unique<Panel>(Rect::make(100, 500, size.width, size.height), WindowStyle::nonactivatingPanel);
    auto& made = static_cast<HiddenIconStripView&>(panel->setContentView(std::move(view)));
    made.onHoverIconScreenRect = [this](std::optional<Rect> rect, std::optional<std::string> name) {
      reports.push_back({rect, name});
    };
    panel->orderFrontRegardless();
    driver.runUntilIdle();
    return made;
  }
  // A point in the view (y up) as a global pointer position.
  static Point global(Point inView) { return Point{100 + inView.x, kPrimaryHeight - (500 + inView.y)}; }

  struct Report {
    std::optional<Rect> rect;
    std::optional<std::string> name;
  };
  std::unique_ptr<Panel> panel;
  std::vector<Report> reports;
  std::vector<std::string> clicks;
};

TEST_F(HiddenIconStripPanelHostTest, TheHostHearsOncePerCellAndOnceWhenTheHoverEnds) {
  HiddenIconStripView& view = host(cellsNamed({"Wi-Fi", "Clock"}, &clicks));
  // Reports follow changes of the hovered cell, not moves: entering the first cell, the second and
  // then the margin makes three, and coming back and leaving the view makes five.
  driver.postMouseMove(global({15, 20}));
  driver.postMouseMove(global({30, 25}));  // same cell
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rect, Rect::make(110, 506, 30, 30));
  EXPECT_EQ(reports[0].name, "Wi-Fi");
  EXPECT_EQ(view.hovered(), 0);

  driver.postMouseMove(global({45, 20}));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].name, "Clock");
  driver.postMouseMove(global({5, 20}));  // the margin
  driver.postMouseMove(global({4, 20}));
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_FALSE(reports[2].rect);
  EXPECT_FALSE(reports[2].name);

  driver.postMouseMove(global({15, 20}));
  driver.postMouseMove(Point{600, 600});  // out of the view
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_FALSE(reports[4].rect);
  EXPECT_EQ(view.hovered(), std::nullopt);
}

TEST_F(HiddenIconStripPanelHostTest, ACellActsOnReleaseAndAnUnknownSymbolStillHighlightsAndActs) {
  auto cells = cellsNamed({"Wi-Fi"}, &clicks);
  cells.push_back({BarRowIcon::symbol("no.such.symbol"), "Ghost", [this] { clicks.push_back("Ghost"); }});
  cells.push_back({BarRowIcon::app(nullptr), "Blank", [this] { clicks.push_back("Blank"); }});
  HiddenIconStripView& view = host(std::move(cells));
  driver.postMouseMove(global({45, 20}));
  EXPECT_EQ(view.hovered(), 1);
  const auto lit = view.renderToImage(1);
  // The pixel lies in the second cell's highlight, x 41 to 69, but outside its icon square, x 45
  // to 65 and y 11 to 31, whichever way up the rows are counted.
  EXPECT_GT(lit->pixel(55, 10).a, 100);  // the highlight behind the blank icon

  driver.postMouseDown(global({45, 20}));
  EXPECT_TRUE(clicks.empty());
  driver.postMouseUp(global({45, 20}));
  driver.postClick(global({75, 20}));
  driver.postClick(global({5, 20}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Ghost", "Blank"}));
}

TEST_F(HiddenIconStripPanelHostTest, AnEmptyStripPaintsNothingActsOnNothingAndNeverReportsACell) {
  // With no cells the view is still 50 wide, so the pointer does land on it, just where a first
  // cell would be.
  HiddenIconStripView& view = host({});
  driver.postMouseMove(global({25, 20}));
  driver.postClick(global({25, 20}));
  EXPECT_TRUE(reports.empty());
  const auto picture = view.renderToImage(1);
  for (int y = 0; y < picture->height(); ++y) {
    for (int x = 0; x < picture->width(); ++x) ASSERT_EQ(picture->pixel(x, y).a, 0);
  }
}

// In the chevron's menu: a cell closes the menu before it acts; a margin click leaves it open.
class HiddenIconStripMenuTest : public testsupport::WorldTest {};

TEST_F(HiddenIconStripMenuTest, ACellClickClosesTheMenuFirstAndAMarginClickLeavesItOpen) {
  Menu menu;
  std::vector<std::string> log;
  auto cells = cellsNamed({"Wi-Fi", "Clock"}, nullptr);
  for (auto& cell : cells) {
    // The name is copied into the action, since the cells are moved into the view below. The
    // suffix records the menu's state at the moment the action runs.
    cell.onClick = [&menu, &log, name = cell.name] { log.push_back(name + (menu.trackingWillEnd() ? " closing" : " open")); };
  }
  auto item = std::make_unique<MenuItem>("");
  item->setView(std::make_unique<HiddenIconStripView>(std::move(cells), false, true));
  menu.addItem(std::move(item));
  menu.addItem("Quit Quorvel");

  bool openAfterMargin = false;
  // popUp does not return until tracking ends, so the clicks have to be queued before it. The flag
  // starts as false and fails the test if this block never runs.
  MainQueue::asyncAfter(0.1, [&] {
    const Rect frame = menu.window()->frame();
    const double top = kPrimaryHeight - frame.maxY() + Menu::kVerticalPadding;
    // top is the upper edge of the strip in pointer space. 20 below it is level with the cells,
    // which cover 6 to 36 from the top, and x = 4 is inside the margin of at least 10.
    driver.postClick(Point{frame.minX() + 4, top + 20});
    openAfterMargin = menu.isTracking() && !menu.trackingWillEnd();
    // The strip takes the menu's width and centres its cells: the second one holds x = 75.
    driver.postClick(Point{frame.minX() + 75, top + 20});
  });
  menu.popUp(nullptr, Point{100, 700});
  EXPECT_TRUE(openAfterMargin);
  EXPECT_EQ(log, std::vector<std::string>{"Clock closing"});
}

}  // namespace
