#pragma once

#include "platform/PasteboardItem.h"
#include "platform/ScrollView.h"
#include "platform/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Menu;
class TableView;

// What a row's content draws on: on the emphasized selection, labels in a catalogue colour and
// template pictures shown by image views turn white. A view that draws a picture itself draws
// the picture's own pixels on either style; it reads the style to pick its own colours.
enum class BackgroundStyle { normal, emphasized };

// One row's background: it draws the selection. An emphasized row draws it in the selection
// colour of an active list, others in the unemphasized grey.
class TableRowView : public View {
 public:
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // The row a context menu was opened on: it draws the system's ring round it while the menu
  // shows, over whatever selection it has.
  bool isContextMenuTarget() const { return contextMenuTarget_; }
  void setContextMenuTarget(bool target);
  // Emphasized while the table has the focus in the key window; subclasses may always be.
  virtual bool isEmphasized() const;
  // The style the row's subviews draw on: emphasized while the row is selected and emphasized.
  BackgroundStyle interiorBackgroundStyle() const;
  // The interior style of the row that holds `view` (normal outside every row).
  static BackgroundStyle backgroundStyleOf(const View& view);
  bool isFlipped() const override { return true; }

 protected:
  void draw(Canvas& canvas) override;

 private:
  bool selected_ = false;
  bool contextMenuTarget_ = false;
};

// What a table asks of its owner: rows, heights, whether a row may be selected, and a view
// for each row's one column.
class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual int numberOfRows(TableView& table) = 0;
  virtual double heightOfRow(TableView& table, int row);
  virtual bool shouldSelectRow(TableView&, int) { return true; }
  virtual std::unique_ptr<View> viewForRow(TableView& table, int row) = 0;
  // A row view of the owner's own kind; null for the plain one.
  virtual std::unique_ptr<TableRowView> rowViewForRow(TableView&, int) { return nullptr; }
  virtual void selectionDidChange(TableView&) {}
  // Dragging rows out: what a row carries (none: it does not drag), and the start and end of a
  // drag, with the screen point and the operation the drop took.
  virtual std::optional<PasteboardItem> pasteboardWriterForRow(TableView&, int) { return std::nullopt; }
  virtual void draggingSessionWillBegin(TableView&, Point, const std::vector<int>&) {}
  virtual void draggingSessionEnded(TableView&, Point, int) {}
};

// What a drop did with a dragged item: nothing, or a copy.
namespace DragOperation {
constexpr int none = 0;
constexpr int copy = 1;
}  // namespace DragOperation

enum class TableStyle { automatic, fullWidth, inset, sourceList, plain };
enum class SelectionHighlightStyle { regular, none };

// A one-column table in a flipped space: rows stack from the top, each a row view holding the
// owner's cell view. `reloadData` measures every row the owner has, keeping only each row's
// place, and makes views only for the rows in view:
// those inside the clip view of its scroll view (every row of a table outside one). Scrolling or
// resizing makes the rows that come into view and lets go of those that leave; their cell views
// go back to a reuse pool by identifier, from which `makeView` hands them out again. The inset
// style (what `automatic` gives) and the source-list style (a sidebar's) inset every row by
// `kInsetStyleMargin` at both sides, and round the selection.
class TableView : public View, public ScrollView::Document {
 public:
  static constexpr double kInsetStyleMargin = 10;

  TableView();
  ~TableView() override;

  TableViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height) { rowHeight_ = height; }
  TableStyle style() const { return style_; }
  void setStyle(TableStyle style) { style_ = style; }
  SelectionHighlightStyle selectionHighlightStyle() const { return highlight_; }
  void setSelectionHighlightStyle(SelectionHighlightStyle style) { highlight_ = style; }
  Size intercellSpacing() const { return intercellSpacing_; }
  void setIntercellSpacing(Size spacing) { intercellSpacing_ = spacing; }
  const DynamicColor& backgroundColor() const { return background_; }
  void setBackgroundColor(DynamicColor color) { background_ = color; }
  bool refusesFirstResponder() const { return refusesFirstResponder_; }
  void setRefusesFirstResponder(bool refuses) { refusesFirstResponder_ = refuses; }
  const std::string& columnIdentifier() const { return columnIdentifier_; }
  void setColumnIdentifier(std::string identifier) { columnIdentifier_ = std::move(identifier); }
  bool hasHeader() const { return false; }
  // The single click's action; `clickedRow` is valid while it runs.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // The double click's action; `clickedRow` is valid while it runs.
  void setDoubleAction(std::function<void()> action) { doubleAction_ = std::move(action); }

  // The operations a drag of rows offers inside this program and to other applications.
  void setDraggingSourceOperationMask(int mask, bool forLocal) { (forLocal ? dragLocalMask_ : dragExternalMask_) = mask; }
  int draggingSourceOperationMask(bool forLocal) const { return forLocal ? dragLocalMask_ : dragExternalMask_; }
  // A drag of `row` starting at `screenPoint`: the row's item, after the delegate heard the drag
  // begin; none (and no drag) when the row carries nothing.
  std::optional<PasteboardItem> beginDraggingRow(int row, Point screenPoint);
  // The drag ends at `screenPoint`, over this program (`local`) or another application that
  // takes it (`taken`); answers the operation the delegate hears.
  int endDraggingRow(Point screenPoint, bool local, bool taken);

  void reloadData();
  int numberOfRows() const { return static_cast<int>(rows_.size()); }
  // The row's rectangle in the table's (flipped) space; empty out of range.
  Rect rectOfRow(int row) const;
  int rowAtPoint(Point inTable) const;
  int selectedRow() const { return selected_; }
  // Selects one row (none for an index out of range); the delegate hears of a change.
  void selectRow(int row);
  void deselectAll() { selectRow(-1); }
  int clickedRow() const { return clicked_; }
  // The cell view of a row in view, or null (also for a row out of view, which has none).
  View* viewAtRow(int row) const;
  TableRowView* rowViewAtRow(int row) const;
  // The rows that have views now, first to one past the last (empty when none).
  std::pair<int, int> rowsInView() const { return {madeFirst_, madeLast_}; }
  // A cell view from the reuse pool with that identifier, or null.
  std::unique_ptr<View> makeView(const std::string& identifier);
  void scrollRowToVisible(int row);
  double horizontalInset() const;

  bool isFlipped() const override { return true; }
  void documentVisibleRectDidChange() override { tile(); }
  bool acceptsFirstResponder() const override { return !refusesFirstResponder_; }
  // The table takes every click on its rows itself: cells only draw.
  View* hitTest(Point pointInSuperview) override { return View::hitTest(pointInSuperview) ? this : nullptr; }
  // Standing in for its cells, the table takes a first click where the view of the cell under
  // the pointer would: that view's own answer.
  bool acceptsFirstMouse(const Event& event) const override;
  void mouseDown(const Event& event) override;
  void mouseUp(const Event& event) override;
  // The context menu (`setMenu`): a right click (or Control-click) on the table sets `clickedRow`
  // and pops it up at the pointer after its delegate had `menuNeedsUpdate`; an empty menu is not
  // shown. The selection does not change.
  void rightMouseDown(const Event& event) override;
  void rightMouseUp(const Event& event) override;
  // Pops `menu` up at the event's point as the context menu of the row under it: `clickedRow`
  // is that row while the menu shows, and the row draws the context ring; the selection stays.
  void popUpContextMenu(Menu& menu, const Event& event);
  // The row whose context menu is showing, or -1.
  int contextMenuRow() const { return contextRow_; }
  // Down and Up select the next or previous row that may be selected (the first or last one
  // from no selection), without wrapping, and scroll it into view.
  bool keyDown(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;
  void didResize(Size oldSize) override;

 private:
  // What the table keeps of every row: its place. Views are kept apart, for the rows in view.
  struct Row {
    double y = 0;
    double height = 0;
  };
  struct Made {
    TableRowView* rowView = nullptr;
    View* cell = nullptr;
  };
  ScrollView* enclosingScrollView() const;
  // Makes the rows that came into view and lets go of those that left.
  void tile();
  // The rows inside the visible part of the table, first to one past the last.
  std::pair<int, int> visibleRowRange() const;
  // The last row that starts at or above `y` (-1 above the first).
  int rowAtOrBelow(double y) const;
  void makeRow(int row, bool atBack);
  void releaseRow(int row);
  void placeRow(int row);
  void setContextRow(int row);

  TableViewDelegate* delegate_ = nullptr;
  double rowHeight_ = 24;
  TableStyle style_ = TableStyle::automatic;
  SelectionHighlightStyle highlight_ = SelectionHighlightStyle::regular;
  Size intercellSpacing_{3, 2};
  DynamicColor background_ = NamedColor::controlBackground;
  bool refusesFirstResponder_ = false;
  std::string columnIdentifier_ = "column";
  std::function<void()> action_;
  std::function<void()> doubleAction_;
  std::vector<Row> rows_;
  std::map<int, Made> made_;
  int madeFirst_ = 0;
  int madeLast_ = 0;
  bool tiling_ = false;
  bool retile_ = false;
  std::map<std::string, std::vector<std::unique_ptr<View>>> reusePool_;
  int selected_ = -1;
  int clicked_ = -1;
  int contextRow_ = -1;
  int pressedRow_ = -1;
  int dragLocalMask_ = DragOperation::none;
  int dragExternalMask_ = DragOperation::none;
};

}  // namespace platform
