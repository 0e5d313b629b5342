#include "platform/TableView.h"

#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/ScrollView.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {

double TableViewDelegate::heightOfRow(TableView& table, int) { return table.rowHeight(); }

bool TableRowView::isEmphasized() const {
  const auto* table = dynamic_cast<const TableView*>(superview());
  const Window* owner = window();
  return table && owner && owner->isKeyWindow() && owner->firstResponder() == table;
}

void TableRowView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  setNeedsDisplay();
}

void TableRowView::setContextMenuTarget(bool target) {
  if (target == contextMenuTarget_) return;
  contextMenuTarget_ = target;
  setNeedsDisplay();
}

BackgroundStyle TableRowView::interiorBackgroundStyle() const {
  const auto* table = dynamic_cast<const TableView*>(superview());
  const bool highlights = !table || table->selectionHighlightStyle() != SelectionHighlightStyle::none;
  return selected_ && highlights && isEmphasized() ? BackgroundStyle::emphasized : BackgroundStyle::normal;
}

BackgroundStyle TableRowView::backgroundStyleOf(const View& view) {
  for (const View* up = view.superview(); up; up = up->superview()) {
    if (const auto* row = dynamic_cast<const TableRowView*>(up)) return row->interiorBackgroundStyle();
  }
  return BackgroundStyle::normal;
}

void TableRowView::draw(Canvas& canvas) {
  const auto* table = dynamic_cast<const TableView*>(superview());
  if (!table) return;
  const double radius = table->horizontalInset() > 0 ? 5 : 0;
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  if (selected_ && table->selectionHighlightStyle() != SelectionHighlightStyle::none) {
    const NamedColor color =
        isEmphasized() ? NamedColor::selectedContentBackground : NamedColor::unemphasizedSelectedContentBackground;
    canvas.fillRoundedRect(whole, radius, Appearance::resolve(color, effectiveAppearance()));
  }
  if (!contextMenuTarget_) return;
  // The ring lies inside the row, in the accent colour; on a selected row it shows in white.
  constexpr double kRingWidth = 2;
  const Color ring = selected_ && table->selectionHighlightStyle() != SelectionHighlightStyle::none
                         ? Color::white()
                         : Appearance::resolve(NamedColor::controlAccent, effectiveAppearance());
  canvas.strokeRoundedRect(whole.insetBy(kRingWidth / 2, kRingWidth / 2), std::max(radius, 3.0), ring, kRingWidth);
}

TableView::TableView() { setAutoresizingMask(Autoresizing::widthSizable); }

TableView::~TableView() = default;

double TableView::horizontalInset() const {
  const bool inset = style_ == TableStyle::automatic || style_ == TableStyle::inset || style_ == TableStyle::sourceList;
  return inset ? kInsetStyleMargin : 0;
}

void TableView::reloadData() {
  // Last row first, so each row view leaves the end of the table's subviews.
  while (!made_.empty()) releaseRow(made_.rbegin()->first);
  madeFirst_ = madeLast_ = 0;
  rows_.clear();
  // Every row the owner has: a row keeps only its place, views are made for the rows in view.
  const int count = delegate_ ? std::max(delegate_->numberOfRows(*this), 0) : 0;
  rows_.reserve(static_cast<std::size_t>(count));
  double y = 0;
  for (int i = 0; i < count; ++i) {
    double height = delegate_->heightOfRow(*this, i);
    if (!std::isfinite(height) || height < 0) height = rowHeight_;
    rows_.push_back(Row{y, height});
    y += height + intercellSpacing_.height;
  }
  if (selected_ >= count) selected_ = -1;
  if (contextRow_ >= count) contextRow_ = -1;
  // A change of height makes the rows in view already (through didResize).
  const Size before = frame().size;
  setFrameSize(Size{frame().width(), y});
  if (frame().size == before) tile();
  // A shorter table may leave the scroll position past its end, as a clip view would not.
  if (ScrollView* scroll = enclosingScrollView(); scroll && scroll->scrollOffset() > scroll->maxScrollOffset()) {
    scroll->scrollTo(scroll->maxScrollOffset());
  }
}

ScrollView* TableView::enclosingScrollView() const {
  View* clip = superview();
  return clip ? dynamic_cast<ScrollView*>(clip->superview()) : nullptr;
}

std::pair<int, int> TableView::visibleRowRange() const {
  const int count = numberOfRows();
  const auto* clip = dynamic_cast<const ScrollView::ClipView*>(superview());
  if (!clip) return {0, count};
  // The clip view's bounds in the table's space: both are flipped, the table placed in the clip.
  const double top = clip->bounds().minY() - frame().minY();
  const double bottom = top + clip->bounds().height();
  if (count == 0 || bottom <= top) return {0, 0};
  int first = std::max(0, rowAtOrBelow(top));
  if (rectOfRow(first).maxY() <= top) ++first;
  int last = first;
  while (last < count && rows_[static_cast<std::size_t>(last)].y < bottom) ++last;
  return {first, last};
}

int TableView::rowAtOrBelow(double y) const {
  // The last row that starts at or above `y`; rows stack without gaps or overlaps.
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), y, [](double at, const Row& row) { return at < row.y; });
  return static_cast<int>(after - rows_.begin()) - 1;
}

void TableView::tile() {
  if (tiling_) {
    // A delegate moved the table while it was making a row: go round once more.
    retile_ = true;
    return;
  }
  tiling_ = true;
  do {
    retile_ = false;
    const auto [first, last] = visibleRowRange();
    for (int row = madeLast_ - 1; row >= madeFirst_; --row) {
      if (row < first || row >= last) releaseRow(row);
    }
    const int keptFirst = std::max(first, madeFirst_);
    const int keptLast = std::min(last, madeLast_);
    madeFirst_ = first;
    madeLast_ = last;
    if (keptFirst >= keptLast) {
      for (int row = first; row < last; ++row) makeRow(row, false);
    } else {
      // Rows above those kept go behind them, rows below in front, so subviews stay in row order.
      for (int row = keptFirst - 1; row >= first; --row) makeRow(row, true);
      for (int row = keptLast; row < last; ++row) makeRow(row, false);
    }
    for (int row = madeFirst_; row < madeLast_; ++row) placeRow(row);
  } while (retile_);
  tiling_ = false;
}

void TableView::makeRow(int row, bool atBack) {
  if (!delegate_ || row < 0 || row >= numberOfRows()) return;
  std::unique_ptr<TableRowView> made = delegate_->rowViewForRow(*this, row);
  if (!made) made = std::make_unique<TableRowView>();
  TableRowView& placed = atBack ? addSubviewAtBack(std::move(made)) : addSubview(std::move(made));
  made_[row] = Made{&placed, nullptr};
  std::unique_ptr<View> cell = delegate_->viewForRow(*this, row);
  // The owner may have reloaded the table while it made the cell, letting go of this row.
  const auto kept = made_.find(row);
  if (!cell || kept == made_.end() || kept->second.rowView != &placed) return;
  kept->second.cell = &placed.addSubview(std::move(cell));
}

void TableView::releaseRow(int row) {
  const auto found = made_.find(row);
  if (found == made_.end()) return;
  const Made made = found->second;
  made_.erase(found);
  if (made.cell) {
    auto cell = made.cell->removeFromSuperview();
    if (cell && !cell->identifier().empty()) reusePool_[cell->identifier()].push_back(std::move(cell));
  }
  if (made.rowView) (void)made.rowView->removeFromSuperview();
}

void TableView::placeRow(int row) {
  const auto found = made_.find(row);
  if (found == made_.end() || !found->second.rowView || row < 0 || row >= numberOfRows()) return;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  const Made& made = found->second;
  const double inset = horizontalInset();
  const double width = std::max(0.0, frame().width() - 2 * inset);
  made.rowView->setFrame(Rect::make(inset, r.y, width, r.height + intercellSpacing_.height));
  made.rowView->setSelected(row == selected_);
  made.rowView->setContextMenuTarget(row == contextRow_);
  if (made.cell) made.cell->setFrame(Rect::make(0, 0, width, r.height));
}

void TableView::didResize(Size oldSize) {
  View::didResize(oldSize);
  tile();
}

Rect TableView::rectOfRow(int row) const {
  if (row < 0 || row >= numberOfRows()) return Rect{};
  const Row& r = rows_[static_cast<std::size_t>(row)];
  return Rect::make(0, r.y, frame().width(), r.height + intercellSpacing_.height);
}

int TableView::rowAtPoint(Point inTable) const {
  if (inTable.x < 0 || inTable.x >= frame().width()) return -1;
  const int row = rowAtOrBelow(inTable.y);
  if (row < 0 || inTable.y >= rectOfRow(row).maxY()) return -1;
  return row;
}

void TableView::selectRow(int row) {
  const int next = row >= 0 && row < numberOfRows() ? row : -1;
  if (next == selected_) return;
  selected_ = next;
  for (const auto& [i, made] : made_) {
    if (made.rowView) made.rowView->setSelected(i == selected_);
  }
  if (delegate_) delegate_->selectionDidChange(*this);
}

View* TableView::viewAtRow(int row) const {
  const auto found = made_.find(row);
  return found == made_.end() ? nullptr : found->second.cell;
}

bool TableView::acceptsFirstMouse(const Event& event) const {
  View* cell = viewAtRow(rowAtPoint(convertFromWindow(event.locationInWindow)));
  View* holder = cell ? cell->superview() : nullptr;
  if (!holder) return false;
  View* under = cell->hitTest(holder->convertFromWindow(event.locationInWindow));
  return under && under->acceptsFirstMouse(event);
}

TableRowView* TableView::rowViewAtRow(int row) const {
  const auto found = made_.find(row);
  return found == made_.end() ? nullptr : found->second.rowView;
}

std::unique_ptr<View> TableView::makeView(const std::string& identifier) {
  auto found = reusePool_.find(identifier);
  if (found == reusePool_.end() || found->second.empty()) return nullptr;
  std::unique_ptr<View> view = std::move(found->second.back());
  found->second.pop_back();
  return view;
}

void TableView::scrollRowToVisible(int row) {
  if (row < 0 || row >= numberOfRows()) return;
  if (ScrollView* scroll = enclosingScrollView()) scroll->scrollRectToVisible(rectOfRow(row));
}

std::optional<PasteboardItem> TableView::beginDraggingRow(int row, Point screenPoint) {
  if (!delegate_ || row < 0 || row >= numberOfRows()) return std::nullopt;
  auto item = delegate_->pasteboardWriterForRow(*this, row);
  if (!item) return std::nullopt;
  delegate_->draggingSessionWillBegin(*this, screenPoint, {row});
  return item;
}

int TableView::endDraggingRow(Point screenPoint, bool local, bool taken) {
  const int offered = local ? dragLocalMask_ : dragExternalMask_;
  const int operation = taken && (offered & DragOperation::copy) ? DragOperation::copy : DragOperation::none;
  if (delegate_) delegate_->draggingSessionEnded(*this, screenPoint, operation);
  return operation;
}

void TableView::mouseDown(const Event& event) {
  if (menu() && (event.modifierFlags & ModifierFlag::control)) {
    rightMouseDown(event);
    return;
  }
  const int row = rowAtPoint(convertFromWindow(event.locationInWindow));
  pressedRow_ = row;
  // A table that draws no highlight still selects the clicked row, so the arrows go on from it.
  const bool selectable = row >= 0 && (!delegate_ || delegate_->shouldSelectRow(*this, row));
  if (selectable) selectRow(row);
}

void TableView::mouseUp(const Event& event) {
  if (menu() && (event.modifierFlags & ModifierFlag::control)) return;
  clicked_ = pressedRow_;
  pressedRow_ = -1;
  if (action_) {
    const auto action = action_;
    action();
  }
  if (event.clickCount >= 2 && doubleAction_ && clicked_ >= 0) {
    const auto action = doubleAction_;
    action();
  }
  clicked_ = -1;
}

void TableView::rightMouseDown(const Event& event) {
  if (!menu()) {
    View::rightMouseDown(event);
    return;
  }
  clicked_ = rowAtPoint(convertFromWindow(event.locationInWindow));
  // The owner fills the menu for the clicked row; nothing shows when it stays empty.
  Menu& shown = *menu();
  MenuDelegate* owner = shown.delegate();
  if (owner) owner->menuNeedsUpdate(shown);
  if (shown.numberOfItems() > 0 && window()) {
    // The owner heard the update once; while the menu shows it hears the rest.
    struct AfterUpdate : MenuDelegate {
      MenuDelegate* owner = nullptr;
      void menuWillOpen(Menu& menu) override {
        if (owner) owner->menuWillOpen(menu);
      }
      void menuDidClose(Menu& menu) override {
        if (owner) owner->menuDidClose(menu);
      }
      void willHighlight(Menu& menu, MenuItem* item) override {
        if (owner) owner->willHighlight(menu, item);
      }
    } forwarder;
    forwarder.owner = owner;
    shown.setDelegate(&forwarder);
    popUpContextMenu(shown, event);
    if (menu()) menu()->setDelegate(owner);
  }
  clicked_ = -1;
}

void TableView::popUpContextMenu(Menu& menu, const Event& event) {
  Window* owner = window();
  if (!owner) return;
  const int row = rowAtPoint(convertFromWindow(event.locationInWindow));
  const int clickedBefore = clicked_;
  clicked_ = row;
  setContextRow(row);
  // The menu tracks until it closes; a chosen item may reload the table, so the ring is taken
  // off whichever row holds it then.
  const WeakRef<TableView> weak = this;
  (void)menu.popUp(nullptr, owner->convertPointToScreen(event.locationInWindow));
  TableView* self = weak.get();
  if (!self) return;
  self->setContextRow(-1);
  self->clicked_ = clickedBefore;
}

void TableView::setContextRow(int row) {
  contextRow_ = row >= 0 && row < numberOfRows() ? row : -1;
  for (const auto& [i, made] : made_) {
    if (made.rowView) made.rowView->setContextMenuTarget(i == contextRow_);
  }
}

void TableView::rightMouseUp(const Event& event) {
  if (!menu()) View::rightMouseUp(event);
}

bool TableView::keyDown(const Event& event) {
  const int step = event.keyCode == KeyCode::downArrow ? 1 : event.keyCode == KeyCode::upArrow ? -1 : 0;
  if (step == 0 || (event.modifierFlags & (ModifierFlag::command | ModifierFlag::option | ModifierFlag::control))) {
    return View::keyDown(event);
  }
  const int count = numberOfRows();
  int row = selected_ < 0 ? (step > 0 ? 0 : count - 1) : selected_ + step;
  while (row >= 0 && row < count && delegate_ && !delegate_->shouldSelectRow(*this, row)) row += step;
  if (row >= 0 && row < count) {
    selectRow(row);
    scrollRowToVisible(row);
  }
  return true;
}

void TableView::draw(Canvas& canvas) {
  const Color color = background_.resolve(effectiveAppearance());
  if (color.alpha > 0) canvas.fillRect(Rect::make(0, 0, frame().width(), frame().height()), color);
}

std::string TableView::describe() const {
  std::ostringstream out;
  out << View::describe() << " rows=" << numberOfRows() << " selected=" << selected_;
  return out.str();
}

}  // namespace platform
