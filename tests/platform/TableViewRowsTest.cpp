#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using namespace platform;

namespace {

class TableViewRowsTest : public testsupport::WorldTest {};

// Rows of 30 points; every cell it hands out is labelled with its row.
class LongList : public TableViewDelegate {
 public:
  explicit LongList(int count) : count(count) {}
  int count;
  int made = 0;
  std::set<int> asked;
  int numberOfRows(TableView&) override { return count; }
  std::unique_ptr<View> viewForRow(TableView& table, int row) override {
    asked.insert(row);
    std::unique_ptr<View> cell = table.makeView("cell");
    if (!cell) {
      ++made;
      cell = std::make_unique<View>();
      cell->setIdentifier("cell");
    }
    cell->setToolTip(std::to_string(row));
    return cell;
  }
};

std::string labelOf(const TableView& table, int row) {
  const View* cell = table.viewAtRow(row);
  return cell ? cell->toolTip() : "-";
}

// A table of `list` in `scroll`, rows 30 points tall and touching, loaded.
TableView& loadedTable(ScrollView& scroll, LongList& list) {
  auto& table = scroll.setDocumentView(std::make_unique<TableView>());
  table.setRowHeight(30);
  table.setIntercellSpacing(Size{0, 0});
  table.setDelegate(&list);
  table.reloadData();
  return table;
}

TEST_F(TableViewRowsTest, ALongTableMakesOnlyTheRowsInViewAndReusesTheirCellsAsItScrolls) {
  LongList list(10000);
  ScrollView scroll(Rect::make(0, 0, 360, 300));
  TableView& table = loadedTable(scroll, list);

  // Every row is measured; only the ten that show have views.
  EXPECT_EQ(table.numberOfRows(), 10000);
  EXPECT_EQ(table.frame().height(), 300000);
  EXPECT_EQ(list.made, 10);
  EXPECT_EQ(list.asked.size(), 10u);
  EXPECT_EQ(table.subviews().size(), 10u);
  EXPECT_EQ(table.rowsInView(), (std::pair{0, 10}));
  EXPECT_EQ(labelOf(table, 9), "9");
  EXPECT_EQ(table.viewAtRow(10), nullptr);
  EXPECT_EQ(table.rowViewAtRow(5000), nullptr);
  // Rows out of view still have their place and take clicks there.
  EXPECT_EQ(table.rectOfRow(5000), Rect::make(0, 150000, 360, 30));
  EXPECT_EQ(table.rowAtPoint(Point{5, 150029}), 5000);
  EXPECT_EQ(table.rowAtPoint(Point{5, 300000}), -1);

  // A selected row far below shows selected once it is scrolled to; the cells that left are
  // handed out again, so no new ones are made.
  table.selectRow(5000);
  table.scrollRowToVisible(5000);
  EXPECT_EQ(table.rowsInView(), (std::pair{4991, 5001}));
  EXPECT_EQ(labelOf(table, 5000), "5000");
  EXPECT_TRUE(table.rowViewAtRow(5000)->isSelected());
  EXPECT_EQ(table.viewAtRow(0), nullptr);
  EXPECT_EQ(list.made, 10);

  // Half a row off: both partly shown rows have views, in row order among the subviews.
  scroll.scrollTo(4990 * 30 - 15);
  EXPECT_EQ(table.rowsInView(), (std::pair{4989, 5000}));
  EXPECT_EQ(table.subviews().front().get(), table.rowViewAtRow(4989));
  EXPECT_EQ(table.subviews().back().get(), table.rowViewAtRow(4999));
  EXPECT_EQ(list.made, 11);

  // A taller clip view shows more rows; reloading a shorter list keeps to what is left.
  scroll.setFrameSize(Size{360, 600});
  EXPECT_EQ(table.rowsInView().second - table.rowsInView().first, 21);
  list.count = 3;
  table.reloadData();
  EXPECT_EQ(table.selectedRow(), -1);
  EXPECT_EQ(table.subviews().size(), 3u);
  EXPECT_EQ(labelOf(table, 2), "2");
}

// A table holds every row its owner has, however many: a list of 300,000 (a folder's entries)
// scrolls to its last row, and still only the rows in view have views.
TEST_F(TableViewRowsTest, EveryRowOfAVeryLongListIsThereAndOnlyTheRowsInViewAreMade) {
  constexpr int kRows = 300000;
  LongList list(kRows);
  ScrollView scroll(Rect::make(0, 0, 360, 300));
  TableView& table = loadedTable(scroll, list);

  EXPECT_EQ(table.numberOfRows(), kRows);
  EXPECT_EQ(table.frame().height(), 30.0 * kRows);
  EXPECT_EQ(table.rowAtPoint(Point{5, 30.0 * kRows - 1}), kRows - 1);
  EXPECT_EQ(table.rectOfRow(kRows - 1), Rect::make(0, 30.0 * (kRows - 1), 360, 30));
  table.selectRow(kRows - 1);
  EXPECT_EQ(table.selectedRow(), kRows - 1);
  table.scrollRowToVisible(kRows - 1);
  EXPECT_EQ(table.rowsInView(), (std::pair{kRows - 10, kRows}));
  EXPECT_EQ(labelOf(table, kRows - 1), std::to_string(kRows - 1));
  EXPECT_TRUE(table.rowViewAtRow(kRows - 1)->isSelected());
  EXPECT_EQ(table.subviews().size(), 10u);
  EXPECT_EQ(list.made, 10) << "the cells that left are handed out again";
  EXPECT_EQ(table.viewAtRow(0), nullptr);
}

TEST_F(TableViewRowsTest, ATableOutsideAScrollViewMakesEveryRow) {
  LongList list(40);
  TableView table;
  table.setFrameSize(Size{200, 0});
  table.setDelegate(&list);
  table.reloadData();
  EXPECT_EQ(list.made, 40);
  EXPECT_EQ(table.rowsInView(), (std::pair{0, 40}));
}

}  // namespace
