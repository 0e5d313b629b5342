/*
 * Shows one level of rows at a time in a floating list and turns clicks, hovering and keys into
 * picks. open() fills levelStack from rowsProvider, rebuild() flattens the top of that stack into
 * displayRows, and the table callbacks and the measuring code read displayRows. position()
 * measures through panelSize() and then places the window, so it has to follow rebuild(). Picks
 * meet in activate(), which changes level, refreshes in place, or closes the panel and calls
 * onSelect. levelStack and levelParents grow and shrink together, and the event monitors live from
 * open() to close().
 */
#include "app/RowsPanelController.h"

#include "app/AppsPanelEmphasizedRowView.h"
#include "app/AppsPanelRowCell.h"
#include "app/DodiRerDiag.h"
#include "app/DodiRerDiagLook.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/FloatingPanelStyle.h"
#include "app/PanelSolidBase.h"
#include "app/RowsPanel.h"
#include "app/RowsPanelMath.h"
#include "app/RowsPanelTableView.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Timer.h"
#include "platform/View.h"
#include "platform/VisualEffectView.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr double kCornerRadius = 12;
constexpr double kMaskPicture = 25;
constexpr double kScreenSlack = 16;
constexpr double kLookDelay = 0.3;
constexpr double kIconPointSize = 14;

// The way the diagnostics write a number: "20.0", "12.5".
std::string decimal(double value) {
  std::ostringstream out;
  out << value;
  std::string text = out.str();
  // A whole number such as 20 streams as "20" and gains ".0"; 12.5 already has its point, and
  // exponent forms, inf and nan stay as they are.
  if (text.find_first_of(".eE") == std::string::npos && text.find("inf") == std::string::npos &&
      text.find("nan") == std::string::npos) {
    text += ".0";
  }
  return text;
}

// One of the four keys is enough. Arrow keys carry function and keypad flags of their own on
// macOS, so a test of the whole flag word would reject plain arrows.
bool holdsModifiers(const platform::Event& event) {
  return (event.modifierFlags & platform::ModifierFlag::shiftControlOptionCommand) != 0;
}

}  // namespace

// Builds the table and its scroll view but no window; ensureContent() adds that at the first
// opening.
RowsPanelController::RowsPanelController() {
  auto table = std::make_unique<RowsPanelTableView>();
  table->setColumnIdentifier("row");
  table->setRowHeight(rowHeight);
  table->setBackgroundColor(platform::Color::clear());
  table->setSelectionHighlightStyle(platform::SelectionHighlightStyle::regular);
  table->setIntercellSpacing(platform::Size{0, 0});
  table->setDelegate(this);
  // Keys are meant to go through handleKey(), so the table does not take the keyboard focus
  // itself.
  table->setRefusesFirstResponder(true);
  // The callbacks hold a weak reference, so one that runs after the controller is gone does
  // nothing.
  const platform::WeakRef<RowsPanelController> weak = this;
  table->setAction([weak] {
    if (RowsPanelController* self = weak.get()) self->rowClicked();
  });
  table->onHoverRow = [weak](int row) {
    if (RowsPanelController* self = weak.get()) self->hoverRow(row);
  };
  table->onHoverExit = [weak] {
    if (RowsPanelController* self = weak.get()) self->hoverExit();
  };
  auto scroll = std::make_unique<platform::ScrollView>(platform::Rect::make(0, 0, currentWidth, tableHeight_));
  scroll->setHasVerticalScroller(true);
  scroll->setDrawsBackground(false);
  scroll->setAutomaticallyAdjustsContentInsets(false);
  // The scroll view owns the table from here on; table_ is only a pointer to it.
  table_ = &scroll->setDocumentView(std::move(table));
  scroll_ = scroll.get();
  // Ownership waits here until ensureContent() hands the scroll view to the content view. Moving
  // the unique_ptr does not move the object, so scroll_ stays valid.
  pendingScroll_ = std::move(scroll);
}

// Stops what could still call back before the members go; the panel outlives this body, so its
// delegate pointer is cleared too.
RowsPanelController::~RowsPanelController() {
  removeMonitors();
  cancelHoverDwell();
  for (const auto& item : lookItems_) item->cancel();
  if (panel_) panel_->setDelegate(nullptr);
}

// Runs its body once, with content_ as the mark, because pendingScroll_ can be moved out only
// once.
void RowsPanelController::ensureContent() {
  if (content_) return;
  auto content = std::make_unique<platform::VisualEffectView>(platform::Rect::make(0, 0, currentWidth, tableHeight_ + 2 * vInset));
  content->setMaterial(platform::VisualMaterial::popover);
  content->setBlendingMode(platform::BlendingMode::behindWindow);
  content->setState(platform::VisualEffectState::active);
  content->setWantsLayer(true);
  content->layer().cornerRadius = kCornerRadius;
  content->layer().masksToBounds = true;
  content->setMaskImage(platform::VisualEffectView::RoundedMask{kMaskPicture, kCornerRadius, kCornerRadius});
  // The base goes behind the list, so the rows draw over it.
  content->addSubviewAtBack(std::make_unique<PanelSolidBase>(content->bounds()));
  content->addSubview(std::move(pendingScroll_));

  // This frame is a placeholder; position() sets the real one before the panel is ordered front.
  panel_ = std::make_unique<RowsPanel>(
      platform::Rect::make(0, 0, currentWidth, 200),
      platform::WindowStyle::nonactivatingPanel | platform::WindowStyle::fullSizeContentView);
  panel_->controllerRef = this;
  panel_->setDelegate(this);
  FloatingPanelStyle::apply(*panel_, false);
  // The pointer is taken before the move below, after which the panel owns the view.
  content_ = content.get();
  panel_->setContentView(std::move(content));
  layoutContent();
}

void RowsPanelController::layoutContent() {
  if (!content_) return;
  // The content is as wide as the width constraint and as tall as the table plus the insets;
  // the panel's frame follows it at placement.
  content_->setFrameSize(platform::Size{currentWidth, tableHeight_ + 2 * vInset});
  // With vInset 6, a table 240 high gives a content 252 high and leaves 6 free at either end.
  scroll_->setFrame(platform::Rect::make(0, vInset, currentWidth, tableHeight_));
}

// The edge is in table coordinates, so it includes the rows above. The table must have been
// reloaded with the current displayRows, and the callers pass an index from 0 to count - 1.
double RowsPanelController::bottomOfRow(int index) const { return table_->rectOfRow(index).maxY(); }

std::vector<RowsPanelRow> RowsPanelController::currentRows() const {
  if (levelStack.empty()) return {};
  std::vector<RowsPanelRow> rows;
  // The Back row exists only in the displayed list, not in levelStack. In a submenu, display index
  // 1 is therefore item 0 of the level.
  if (levelStack.size() > 1) rows.push_back(RowsPanelRow::back());
  rows.insert(rows.end(), levelStack.back().begin(), levelStack.back().end());
  return rows;
}

void RowsPanelController::rebuild() {
  std::vector<RowsDisplayRow> rows;
  for (auto& row : currentRows()) {
    // The owner's icon wins; the row's symbol key is tried only when the owner gives none. Both
    // are read before the row is moved away below.
    std::optional<platform::Icon> icon = iconProvider ? iconProvider(row) : std::nullopt;
    if (!icon && row.iconKey) icon = platform::SymbolCatalogue::symbol(*row.iconKey, kIconPointSize);
    rows.push_back(RowsDisplayRow{std::move(row), std::move(icon)});
  }
  displayRows = std::move(rows);
  applyWidth();
  table_->reloadData();
  // During open() the flag is still false and panelSize() sets the height. refreshCurrentLevel()
  // does not call position(), so for it the height is set here.
  if (!shown) return;
  const int count = static_cast<int>(displayRows.size());
  // With 50 rows and a limit of 12, the list is as high as the bottom of row 11 requires, and the
  // rest scrolls.
  const int visible = std::min(count, effectiveMaxRows);
  setTableHeight(RowsPanelMath::listHeight(visible, visible > 0 ? bottomOfRow(visible - 1) : 0));
}

void RowsPanelController::applyWidth() {
  std::vector<RowsPanelRow> rows;
  rows.reserve(displayRows.size());
  for (const auto& display : displayRows) rows.push_back(display.row);
  currentWidth = RowsPanelMath::contentWidth(rows, minWidth, maxWidth, sideInsets);
  layoutContent();
  // Without content, layoutContent() has returned at once, so the scroll view takes the new width
  // here.
  if (!content_) scroll_->setFrameSize(platform::Size{currentWidth, scroll_->frame().height()});
}

void RowsPanelController::setTableHeight(double height) {
  tableHeight_ = height;
  const int count = static_cast<int>(displayRows.size());
  const double full = RowsPanelMath::listHeight(count, count > 0 ? bottomOfRow(count - 1) : 0);
  // The scroller appears only when rows are cut off. Half a point absorbs rounding: for a full
  // height of 240, 239.7 shows none and 216 shows one.
  scroll_->setHasVerticalScroller(height + 0.5 < full);
  layoutContent();
}

int RowsPanelController::rowsFitting(double budget) const {
  std::vector<double> bottoms;
  for (int i = 0; i < static_cast<int>(displayRows.size()); ++i) bottoms.push_back(bottomOfRow(i));
  return RowsPanelMath::rowsFitting(budget, bottoms);
}

// Without an anchor in a window there is no answer, and panelSize() goes by the pointer's screen.
std::optional<platform::Screen> RowsPanelController::anchorWindowScreen(platform::View* anchor) const {
  if (!anchor || !anchor->window()) return std::nullopt;
  return anchor->window()->screen();
}

// Measures in passes and changes state on the way: a provisional height, then the cell inset and
// the width that depends on it, then the row limit of the screen. The result is the size of the
// whole content, insets included.
platform::Size RowsPanelController::panelSize() {
  ensureContent();
  applyWidth();
  const int count = static_cast<int>(displayRows.size());
  // An empty list gets 1 here, but the zero checks below keep bottomOfRow() from being asked about
  // a row that does not exist. 60 rows give 40 with the default maximum.
  const int c = count == 0 ? 1 : std::min(count, maxVisibleRows);
  setTableHeight(RowsPanelMath::listHeight(count == 0 ? 0 : c, count == 0 ? 0 : bottomOfRow(c - 1)));

  // The table's own horizontal inset, learned from the first cell.
  if (count > 0) {
    // The first cell may be missing or not laid out yet; the inset then keeps its last value.
    if (const platform::View* cell = table_->viewAtRow(0); cell && cell->frame().width() > 0) {
      const platform::Rect inContent = cell->convertToWindow(cell->bounds());
      const double inset = std::max(0.0, currentWidth - inContent.width());
      // A cell 200 wide in a width of 220 teaches an inset of 20, and the width is worked out
      // again with it. Smaller differences than half a point are ignored, so rounding does not
      // cause a new measurement.
      if (std::abs(inset - sideInsets) > 0.5) {
        sideInsets = inset;
        DodiRerDiag::line("ROWS side inset learned " + decimal(inset));
        applyWidth();
      }
    }
  }

  auto screen = anchorWindowScreen(anchorButton.get());
  if (!screen) {
    screen = RowsPanelMath::screenForPointer(platform::Screens::all(), platform::Screens::main(),
                                             platform::InputState::mouseLocation());
  }
  if (screen) {
    const double chrome = (tableHeight_ + 2 * vInset) - tableHeight_;
    // A visible height of 900 leaves 900 - 16 - 12 = 872 for rows with the default insets.
    const double budget = screen->visibleFrame.height() - kScreenSlack - chrome;
    // At least one row remains even on a tiny screen. maxVisibleRows must be 1 or more, since
    // std::clamp needs its bounds in order. With no screen found, the earlier limit stays.
    effectiveMaxRows = std::clamp(rowsFitting(budget), 1, maxVisibleRows);
  }
  const int visible = std::min({count, effectiveMaxRows, c});
  setTableHeight(RowsPanelMath::listHeight(visible, visible > 0 ? bottomOfRow(visible - 1) : 0));
  return platform::Size{currentWidth, tableHeight_ + 2 * vInset};
}

void RowsPanelController::position(platform::View* anchor) {
  RowsPanelMath::PlacementInput input;
  // This comes first because it creates the panel if needed and settles the size that the
  // placement works with.
  input.size = panelSize();
  input.screens = platform::Screens::all();
  input.mainScreen = platform::Screens::main();
  input.pointer = platform::InputState::mouseLocation();
  if (anchor && anchor->window()) {
    // The owner's rectangle first, then where the packed cover draws the button, then the button.
    input.anchorRect = anchorRect ? *anchorRect
                                  : DodiRerDrawnAnchor::openRect(anchor).value_or(anchor->convertToScreen(anchor->bounds()));
    input.anchorWindowScreen = anchor->window()->screen();
  }
  input.statusBarThickness = platform::StatusBar::system().thickness();
  panel_->setFrame(RowsPanelMath::panelFrame(input), true);
}

void RowsPanelController::open(platform::View* anchor, std::optional<platform::Rect> rect) {
  // Read before the panel takes the keyboard, so that close(true) can bring this application back.
  const auto front = platform::Workspace::frontmostApplication();
  previousApp = front ? std::optional<pid_t>(front->processIdentifier) : std::nullopt;
  anchorButton = anchor;
  anchorRect = rect;
  ensureContent();
  // Each opening starts again with a single level, whatever depth the last one ended at. Without a
  // provider that level is empty.
  levelStack = {rowsProvider ? rowsProvider() : std::vector<RowsPanelRow>{}};
  levelParents = {std::nullopt};
  rebuild();
  position(anchor);
  panel_->makeKeyAndOrderFront();
  panel_->orderFrontRegardless();
  table_->deselectAll();
  // Set only after the panel is in front: until then rebuild() leaves the height to panelSize(),
  // and a loss of key status does not close the panel.
  shown = true;
  installMonitors();
  scheduleDiagnosticsLook();
}

void RowsPanelController::installMonitors() {
  // Clearing first keeps a second installation from leaving a set of monitors that nothing could
  // remove.
  removeMonitors();
  const platform::WeakRef<RowsPanelController> weak = this;
  const platform::EventMask clicks =
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
  // A global monitor reports clicks that go to other applications, the local one below those in
  // this program; both are needed to notice a click anywhere.
  clickOutsideMonitor = platform::EventMonitor::addGlobal(clicks, [weak](const platform::Event& event) {
    if (RowsPanelController* self = weak.get()) self->handleClickOutside(event.timestamp);
  });
  localClickMonitor = platform::EventMonitor::addLocal(clicks, [weak](const platform::Event& event) -> std::optional<platform::Event> {
    // The event is passed on unchanged, so the click still reaches the view it was meant for.
    if (RowsPanelController* self = weak.get()) self->handleClickOutside(event.timestamp);
    return event;
  });
  keyMonitor = platform::EventMonitor::addLocal(platform::eventMask(platform::EventType::keyDown),
                                                [weak](const platform::Event& event) -> std::optional<platform::Event> {
                                                  RowsPanelController* self = weak.get();
                                                  if (!self || !self->shown || !self->panel_) return event;
                                                  // The local monitor hears key presses for the
                                                  // program's other windows too; those pass through
                                                  // untouched.
                                                  if (static_cast<std::uint32_t>(event.windowNumber) != self->panel_->windowNumber()) {
                                                    return event;
                                                  }
                                                  // An empty answer swallows the key, so a used key
                                                  // goes no further.
                                                  if (self->handleKey(event)) return std::nullopt;
                                                  return event;
                                                });
}

void RowsPanelController::removeMonitors() {
  for (auto* token : {&clickOutsideMonitor, &localClickMonitor, &keyMonitor}) {
    if (*token) platform::EventMonitor::remove(**token);
    token->reset();
  }
}

void RowsPanelController::scheduleDiagnosticsLook() {
  // A look still waiting from an earlier opening is dropped, so it cannot act on this one.
  for (const auto& item : lookItems_) item->cancel();
  lookItems_.clear();
  const platform::WeakRef<RowsPanelController> weak = this;
  lookItems_.push_back(platform::MainQueue::asyncAfter(kLookDelay, [weak] {
    RowsPanelController* self = weak.get();
    if (!self || !self->shown) return;
    // A copy, because pushLevel() below adds to levelStack and could move the rows that the
    // iterator points at.
    const std::vector<RowsPanelRow> top = self->levelStack.empty() ? std::vector<RowsPanelRow>{} : self->levelStack.front();
    const bool drill = DodiRerDiagLook::takeDrillFlag();
    const auto submenu =
        drill ? std::find_if(top.begin(), top.end(), [](const RowsPanelRow& row) { return row.kind.isSubmenu(); }) : top.end();
    // Without a level to open, the top level is looked at as it stands, without waiting.
    if (submenu == top.end()) {
      DodiRerDiagLook::renderPanelIfAsked(self->content_, top);
      return;
    }
    self->pushLevel(*submenu);
    // The second wait gives the opened level time to appear before it is looked at. If the row had
    // no children, the level is unchanged and is looked at as it is.
    self->lookItems_.push_back(platform::MainQueue::asyncAfter(kLookDelay, [weak] {
      RowsPanelController* again = weak.get();
      if (!again || !again->shown) return;
      std::vector<RowsPanelRow> level;
      // Taken from displayRows, so the Back row is included here.
      for (const auto& display : again->displayRows) level.push_back(display.row);
      DodiRerDiagLook::renderPanelIfAsked(again->content_, level);
    }));
  }));
}

void RowsPanelController::toggle(platform::View* anchor) {
  if (shown) {
    close(true);
  } else if (!dismissGuard.shouldSwallowOpen()) {
    open(anchor);
  }
}

void RowsPanelController::close(bool restoreFocus) {
  if (!shown) return;
  // Cleared before orderOut(), which can make the panel lose key status: windowDidResignKey() and
  // a nested close() then find nothing to do.
  shown = false;
  isClosing = true;
  cancelHoverDwell();
  removeMonitors();
  if (panel_) panel_->orderOut();
  if (restoreFocus && previousApp) platform::Workspace::activate(*previousApp);
  isClosing = false;
}

// The order of the tests matters: Back and submenu rows only move between levels and do not reach
// onSelect. The row must not be a reference into displayRows, because changing level replaces that
// vector.
void RowsPanelController::activate(const RowsPanelRow& row) {
  if (row.id == RowsPanelRow::kBackId) {
    popLevel();
    return;
  }
  if (row.kind.isSubmenu()) {
    pushLevel(row);
    return;
  }
  if (staysOpenOnSelect && staysOpenOnSelect(row)) {
    if (onSelect) onSelect(row);
    // The owner acts first, so the rows fetched here can show the result, such as a changed check
    // mark.
    refreshCurrentLevel();
    return;
  }
  // The panel is gone before the owner acts, and the earlier application is not brought back over
  // what the pick may open.
  close(false);
  if (onSelect) onSelect(row);
}

void RowsPanelController::activateSelected() {
  const int index = table_->selectedRow();
  if (!RowsPanelMath::isSelectable(displayRows, index)) return;
  // The copy outlives the rebuild that activate() may cause; the index is used only after
  // isSelectable() has accepted it.
  activate(RowsPanelRow(displayRows[static_cast<std::size_t>(index)].row));
}

void RowsPanelController::rowClicked() {
  const int index = table_->clickedRow();
  if (!RowsPanelMath::isSelectable(displayRows, index)) return;
  activate(RowsPanelRow(displayRows[static_cast<std::size_t>(index)].row));
}

void RowsPanelController::pushLevel(const RowsPanelRow& row) {
  if (!childrenProvider) return;
  auto children = childrenProvider(row);
  // A row without children leaves the panel, its stacks and a waiting hover timer as they were.
  if (!children || children->empty()) return;
  cancelHoverDwell();
  levelStack.push_back(std::move(*children));
  // Pushed together with the level above, so levelParents.back() names the row that
  // refreshCurrentLevel() asks about again.
  levelParents.push_back(row);
  rebuild();
  // The old selection is an index into the previous level and would mark an unrelated row here.
  table_->deselectAll();
  position(anchorButton.get());
}

void RowsPanelController::popLevel() {
  // The top level stays, so the stack is not emptied by going back.
  if (levelStack.size() <= 1) return;
  cancelHoverDwell();
  levelStack.pop_back();
  levelParents.pop_back();
  rebuild();
  table_->deselectAll();
  position(anchorButton.get());
}

// Asks the owner again for the level on display, without changing depth or moving the window.
void RowsPanelController::refreshCurrentLevel() {
  if (levelStack.empty()) return;
  const int selected = table_->selectedRow();
  std::optional<std::vector<RowsPanelRow>> fresh;
  if (levelStack.size() > 1) {
    const auto& parent = levelParents.back();
    if (!parent || !childrenProvider) return;
    fresh = childrenProvider(*parent);
  } else {
    if (!rowsProvider) return;
    fresh = rowsProvider();
  }
  // An empty answer leaves the level as it was.
  if (!fresh || fresh->empty()) return;
  levelStack.back() = std::move(*fresh);
  rebuild();
  // The selection returns by position, not by row id. If row 3 was selected and only 3 rows
  // remain, nothing is selected again.
  if (selected >= 0 && selected < static_cast<int>(displayRows.size())) table_->selectRow(selected);
}

void RowsPanelController::hoverRow(int row) {
  if (!shown) return;
  // Over a row that cannot be picked, the highlight goes and no timer keeps running for the row
  // left behind.
  if (!RowsPanelMath::isSelectable(displayRows, row)) {
    table_->deselectAll();
    cancelHoverDwell();
    return;
  }
  if (table_->selectedRow() != row) table_->selectRow(row);
  armHoverDwell(row);
}

void RowsPanelController::hoverExit() {
  cancelHoverDwell();
  if (!panel_) return;
  const platform::Point mouse = platform::InputState::mouseLocation();
  // Leaving the table for the panel's own margin keeps the highlight; only a pointer outside the
  // frame clears it.
  if (!panel_->frame().contains(mouse)) table_->deselectAll();
}

void RowsPanelController::armHoverDwell(int row) {
  // Movement within one row does not restart the timer, so the wait counts from the moment the
  // pointer entered it.
  if (row == hoverDwellRow) return;
  cancelHoverDwell();
  // Recorded even if no timer follows, so further movement on this row ends at the first test.
  hoverDwellRow = row;
  if (!RowsPanelMath::isSelectable(displayRows, row)) return;
  const RowsPanelRow& target = displayRows[static_cast<std::size_t>(row)].row;
  if (!hoverOpensRow || !hoverOpensRow(target)) return;
  const platform::WeakRef<RowsPanelController> weak = this;
  hoverTimer = platform::Timer::scheduled(hoverDwellSeconds, false, [weak](platform::Timer&) {
    if (RowsPanelController* self = weak.get()) self->hoverDwellFired();
  });
}

void RowsPanelController::hoverDwellFired() {
  // The row is saved and the hover state cleared before activate(), which may show a new level
  // where the same index can be armed afresh.
  const int row = hoverDwellRow;
  hoverTimer.reset();
  hoverDwellRow = -1;
  // The rows may have been refreshed during the wait, so the index is checked again.
  if (!shown || !RowsPanelMath::isSelectable(displayRows, row)) return;
  activate(RowsPanelRow(displayRows[static_cast<std::size_t>(row)].row));
}

void RowsPanelController::cancelHoverDwell() {
  if (hoverTimer) hoverTimer->invalidate();
  hoverTimer.reset();
  // With -1 here, the same row can be armed again later.
  hoverDwellRow = -1;
}

// Serves both the key monitor and the panel's key equivalents. False lets the key travel on, as
// with Shift-Return, because combinations with a modifier are not handled here.
bool RowsPanelController::handleKey(const platform::Event& event) {
  if (!shown || event.type != platform::EventType::keyDown || holdsModifiers(event)) return false;
  switch (event.keyCode) {
    case platform::KeyCode::returnKey:
    case platform::KeyCode::keypadEnter:
      // Return counts as used even when no row can be activated.
      activateSelected();
      return true;
    case platform::KeyCode::escape:
      close(true);
      return true;
    case platform::KeyCode::downArrow:
    case platform::KeyCode::upArrow: {
      const int step = event.keyCode == platform::KeyCode::downArrow ? 1 : -1;
      // When there is no further row to select, the selection stays, and the arrow is still used
      // up.
      if (const auto next = RowsPanelMath::nextSelectable(displayRows, table_->selectedRow(), step)) {
        table_->selectRow(*next);
        table_->scrollRowToVisible(*next);
      }
      return true;
    }
    default:
      return false;
  }
}

void RowsPanelController::handleClickOutside(double timestamp) {
  if (!shown || isClosing || !panel_) return;
  const platform::Point mouse = platform::InputState::mouseLocation();
  // Both points are in screen coordinates. Clicks inside the panel are left to the table.
  if (panel_->frame().contains(mouse)) return;
  // Without a rectangle of its own the guard takes the button where it is drawn.
  dismissGuard.recordDismiss(anchorButton.get(), anchorRect, mouse, timestamp);
  close(true);
}

int RowsPanelController::numberOfRows(platform::TableView&) { return static_cast<int>(displayRows.size()); }

double RowsPanelController::heightOfRow(platform::TableView&, int row) { return RowsPanelMath::rowHeight(displayRows, row); }

// The same test as for hovering, clicking and Return, so the table cannot select a row that those
// would refuse.
bool RowsPanelController::shouldSelectRow(platform::TableView&, int row) {
  return RowsPanelMath::isSelectable(displayRows, row);
}

std::unique_ptr<platform::View> RowsPanelController::viewForRow(platform::TableView& table, int row) {
  std::unique_ptr<platform::View> reused = table.makeView(AppsPanelRowCell::kReuseIdentifier);
  // For a moment two owners hold the same cell; the release below ends that before either can
  // delete it. If the cast fails, the reused view is freed by its first owner and a new cell is
  // made.
  std::unique_ptr<AppsPanelRowCell> cell(dynamic_cast<AppsPanelRowCell*>(reused.get()));
  if (cell) {
    (void)reused.release();
  } else {
    cell = std::make_unique<AppsPanelRowCell>();
  }
  // An index outside the rows gets a cell that is not filled in.
  if (row < 0 || row >= static_cast<int>(displayRows.size())) return cell;
  const RowsDisplayRow& display = displayRows[static_cast<std::size_t>(row)];
  // A reused cell still carries the values of its former row, so fields that do not vary in this
  // list are set as well.
  cell->title = display.row.title;
  cell->icon = display.icon;
  cell->isRunning = false;
  cell->isFolder = false;
  cell->isBack = false;
  cell->isHeader = false;
  cell->shortcut.reset();
  // An empty subtitle counts as none.
  cell->subtitle = display.row.subtitle && !display.row.subtitle->empty() ? display.row.subtitle : std::nullopt;
  cell->brightSubtitle = true;
  cell->isSeparator = display.row.isSeparator;
  cell->isDisabled = display.row.isDisabled;
  cell->tintsTemplateIcon = true;
  cell->isChecked = display.row.isChecked;
  cell->showsChevron = display.row.kind.isSubmenu();
  return cell;
}

std::unique_ptr<platform::TableRowView> RowsPanelController::rowViewForRow(platform::TableView&, int) {
  return std::make_unique<AppsPanelEmphasizedRowView>();
}

void RowsPanelController::windowDidResignKey(platform::Window&) {
  // Covers a loss of the keyboard without a click, such as a switch to another application; during
  // close() the test fails.
  if (shown && !isClosing) close(true);
}
