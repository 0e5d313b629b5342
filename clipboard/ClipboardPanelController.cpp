/*
 * Runs the floating clipboard panel from opening to closing. The filter turns the store's history
 * into one list, and rows, selection, keys, clicks, drags and menu actions all index or search
 * that list. Opening filters, places and shows the panel in that order, because its height depends
 * on the row count. Closing happens from keys, outside clicks or loss of key status, and several
 * flags suspend the last while a preview, menu or drag is at work. Hover and recheck timers decide
 * when the preview popover appears and goes. Callbacks handed to views, timers and queues hold a
 * weak reference and do nothing once the controller is gone.
 */
#include "clipboard/ClipboardPanelController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/FloatingPanelStyle.h"
#include "clipboard/ClipboardDragSource.h"
#include "clipboard/ClipboardEmphasizedRowView.h"
#include "clipboard/ClipboardHistoryStore.h"
#include "clipboard/ClipboardMerge.h"
#include "clipboard/ClipboardPanel.h"
#include "clipboard/ClipboardPanelRowCell.h"
#include "clipboard/ClipboardPasteAsMenu.h"
#include "clipboard/ClipboardPreviewLayout.h"
#include "clipboard/ClipboardPreviewViewController.h"
#include "clipboard/ClipboardTableView.h"
#include "clipboard/ClipboardTransform.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/Timer.h"
#include "platform/VisualEffectView.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace {

constexpr double kFieldHeight = 24;
// Space between the bottom of the anchor and the top of the panel.
constexpr double kAnchorGap = 4;
// Without an anchor, the panel's top sits this far below the top of the visible screen area.
constexpr double kHotKeyDrop = 60;
// Smallest distance kept between the panel and the edges of the visible screen area.
constexpr double kScreenMargin = 8;

}  // namespace

// The member order in the class matters here: the chrome reads panelWidth and tableHeight_, so
// both must be declared before it, and table_ after it, since it points at the table that the
// chrome now owns. The cast holds because the table passed in is a ClipboardTableView.
ClipboardPanelController::ClipboardPanelController(ClipboardHistoryStore& historyStore)
    : store(historyStore),
      chrome_(FloatingListChrome::Parts{panelWidth, kFieldHeight, tableHeight_, std::make_unique<ClipboardTableView>(),
                                        std::make_unique<platform::Button>(), "No Clipboard History", kFooter}),
      table_(static_cast<ClipboardTableView*>(&chrome_.table())) {
  const platform::WeakRef<ClipboardPanelController> weak = this;
  // Routes the search field's commands to doCommand, so the arrows, Return and Escape act on the
  // list while the typing focus stays in the field. The result is false when the controller is
  // gone or the command is not one of these four.
  searchField().setCommandHandler([weak](platform::SearchFieldCommand command) {
    ClipboardPanelController* self = weak.get();
    if (!self) return false;
    switch (command) {
      case platform::SearchFieldCommand::moveDown: return self->doCommand(FieldCommand::moveDown);
      case platform::SearchFieldCommand::moveUp: return self->doCommand(FieldCommand::moveUp);
      case platform::SearchFieldCommand::insertNewline: return self->doCommand(FieldCommand::insertNewline);
      case platform::SearchFieldCommand::cancelOperation: return self->doCommand(FieldCommand::cancel);
    }
    return false;
  });
  previewVC_ = std::make_unique<ClipboardPreviewViewController>();
}

// Stops whatever could still call back: the event monitor, both timers, the panel's delegate link
// and the open popover.
ClipboardPanelController::~ClipboardPanelController() {
  removeClickOutsideMonitor();
  cancelHoverTimer();
  cancelRecheckTimer();
  if (panel_) panel_->setDelegate(nullptr);
  if (previewPopover_) previewPopover_->close();
}

// --- Views ---

platform::VisualEffectView& ClipboardPanelController::content() {
  if (!content_) buildContent();
  return *content_;
}

// Runs once, from content(), and wires the field, button, table and preview to this controller.
// The finished view waits in pendingContent_ until panel() hands it to the window.
void ClipboardPanelController::buildContent() {
  const platform::WeakRef<ClipboardPanelController> weak = this;
  platform::SearchField& field = searchField();
  field.setPlaceholderString("Search Clipboard");
  field.setEditable(true);
  field.setFocusRingType(platform::FocusRingType::none);
  field.setOnTextChange([weak] {
    if (ClipboardPanelController* self = weak.get()) self->controlTextDidChange();
  });

  platform::Button& button = settingsButton();
  if (auto gear = platform::SymbolCatalogue::symbol("gearshape")) button.setImage(*gear);
  button.setAccessibilityLabel("Clipboard Settings");
  button.setImagePosition(platform::ImagePosition::imageOnly);
  button.setBordered(false);
  button.setToolTip("Clipboard Settings\u2026");
  button.setContentTintColor(platform::NamedColor::secondaryLabel);
  button.setAction([weak] {
    if (ClipboardPanelController* self = weak.get()) self->openSettingsTapped();
  });

  chrome_.styleList("clip", rowHeight, *this);
  ClipboardTableView& table = *table_;
  table.setStyle(platform::TableStyle::plain);
  table.setAction([weak] {
    if (ClipboardPanelController* self = weak.get()) self->rowClicked();
  });
  table.onDoubleClick = [weak](int row) {
    if (ClipboardPanelController* self = weak.get()) self->rowDoubleClicked(row);
  };
  table.onHoverRow = [weak](int row) {
    if (ClipboardPanelController* self = weak.get()) self->hover(row);
  };
  table.onHoverExit = [weak] {
    if (ClipboardPanelController* self = weak.get()) self->handleHoverExit();
  };
  table.contextMenuForRow = [weak](int row) -> std::unique_ptr<platform::Menu> {
    ClipboardPanelController* self = weak.get();
    return self ? self->rowContextMenu(row) : nullptr;
  };
  table.setDraggingSourceOperationMask(platform::DragOperation::copy, false);
  table.setDraggingSourceOperationMask(platform::DragOperation::none, true);
  // Leaving the popover is judged by the same delayed check as leaving the table, so the pointer
  // can travel between them in either direction.
  previewVC_->onMouseExited = [weak] {
    if (ClipboardPanelController* self = weak.get()) self->scheduleHoverExitRecheck();
  };

  pendingContent_ = chrome_.makeContent();
  // content_ must be set before layoutContent(), which returns at once while it is null. It stays
  // a plain pointer to the view after ownership moves on to the panel.
  content_ = pendingContent_.get();
  layoutContent();
  applyFooterState();
}

void ClipboardPanelController::applyFooterState() {
  footer().setStringValue(kFooter);
  footer().setTextColor(platform::NamedColor::secondaryLabel);
}

void ClipboardPanelController::layoutContent() {
  if (!content_) return;
  chrome_.layout(tableHeight_);
  table_->setFrameSize(platform::Size{panelWidth, table_->frame().height()});
}

// Builds the window on first use. The content has to exist first, because its ownership is moved
// into the window here, once. The height of 320 is provisional: position() sets the real frame.
ClipboardPanel& ClipboardPanelController::panel() {
  if (panel_) return *panel_;
  (void)content();
  panel_ = std::make_unique<ClipboardPanel>(platform::Rect::make(0, 0, panelWidth, 320),
                                            platform::WindowStyle::nonactivatingPanel | platform::WindowStyle::fullSizeContentView);
  panel_->controllerRef = this;
  panel_->setDelegate(this);
  FloatingPanelStyle::apply(*panel_, true);
  panel_->setContentView(std::move(pendingContent_));
  return *panel_;
}

platform::Popover& ClipboardPanelController::previewPopover() {
  if (!previewPopover_) {
    previewPopover_ = std::make_unique<platform::Popover>();
    // The popover does not dismiss itself with this behavior; hidePreview() and the destructor
    // close it.
    previewPopover_->setBehavior(platform::PopoverBehavior::applicationDefined);
    // The popover gets a bare pointer, so previewVC_ must outlive it. Its earlier declaration in
    // the class ensures that, as members are destroyed in reverse order.
    previewPopover_->setContentViewController(previewVC_.get());
  }
  return *previewPopover_;
}

// --- Opening, placing, closing ---

void ClipboardPanelController::open(platform::View* anchor) {
  // Taken before the panel comes forward, so that close() can give the focus back to the
  // application that was in front.
  const auto front = platform::Workspace::frontmostApplication();
  previousApp = front ? std::optional<pid_t>(front->processIdentifier) : std::nullopt;
  currentAnchor = anchor;
  (void)content();
  applyFooterState();
  searchField().setStringValue("");
  // Must come before position(), which sizes the panel by the number of listed rows.
  applyFilter();
  position(anchor);
  ClipboardPanel& window = panel();
  window.makeKeyAndOrderFront();
  window.orderFrontRegardless();
  (void)window.makeFirstResponder(&searchField());
  selectRow(filtered.empty() ? -1 : 0);
  // Set only once the panel is up and a row is selected. Until then a loss of key status is
  // ignored and showPreview() refuses to run.
  shown = true;
  armClickOutsideMonitor();
}

// Fits the table to the list, between one row and maxVisibleRows, and returns the size of the
// laid-out content. With the default row height of 30, an empty list still takes 30 and 25 entries
// take 10 * 30 = 300. The offset of the first row counts twice, for top and bottom: if row 0
// starts at 5, the height becomes 310.
platform::Size ClipboardPanelController::panelSize() {
  (void)content();
  const int rows = std::clamp(static_cast<int>(filtered.size()), 1, maxVisibleRows);
  const double inset = table_->numberOfRows() == 0 ? 0 : 2 * std::max(0.0, table_->rectOfRow(0).minY());
  tableHeight_ = rows * rowHeight + inset;
  layoutContent();
  return content_->frame().size;
}

// Prefers the screen under the pointer, then the main screen, then the first one known. The result
// is empty only when there is no screen at all.
std::optional<platform::Screen> ClipboardPanelController::screenForPointer() {
  const auto screens = platform::Screens::all();
  const platform::Point pointer = platform::InputState::mouseLocation();
  for (const auto& screen : screens) {
    if (screen.frame.contains(pointer)) return screen;
  }
  if (auto main = platform::Screens::main()) return main;
  if (!screens.empty()) return screens.front();
  return std::nullopt;
}

void ClipboardPanelController::position(platform::View* anchor) {
  const platform::Size size = panelSize();
  const double w = size.width;
  const double h = size.height;
  platform::Point origin;
  if (anchor && anchor->window()) {
    // The anchor's own bounds on screen serve when no open rectangle is available for it.
    const platform::Rect rect = DodiRerDrawnAnchor::openRect(anchor).value_or(anchor->convertToScreen(anchor->bounds()));
    // Screen y grows upwards, so the origin is the panel's bottom left corner. For a panel 360
    // wide under an anchor centred on x = 1000, x is 1000 - 180 = 820.
    origin = {rect.midX() - w / 2, rect.minY() - h - kAnchorGap};
  } else if (const auto screen = screenForPointer()) {
    const platform::Rect visible = screen->visibleFrame;
    origin = {visible.midX() - w / 2, visible.maxY() - h - kHotKeyDrop};
  }
  std::optional<platform::Screen> clamp = DodiRerDrawnAnchor::screen(anchor);
  if (!clamp) clamp = screenForPointer();
  if (clamp) {
    const platform::Rect v = clamp->visibleFrame;
    // The lower limits come first and the upper ones last, so a panel too large for the screen
    // keeps its top and right edges inside. On a visible area from 0 to 1440, a 360 wide panel at
    // x = 1300 moves to 1440 - 360 - 8 = 1072.
    origin.x = std::max(origin.x, v.minX() + kScreenMargin);
    origin.y = std::max(origin.y, v.minY() + kScreenMargin);
    origin.x = std::min(origin.x, v.maxX() - w - kScreenMargin);
    origin.y = std::min(origin.y, v.maxY() - h - kScreenMargin);
  }
  panel().setFrame(platform::Rect{origin, size}, true);
}

// A second call returns at once, so the paths that close can overlap. With restoreFocus false the
// previous application is not activated, which leaves the focus where the user or the next step
// puts it.
void ClipboardPanelController::close(bool restoreFocus) {
  if (!shown) return;
  // Cleared before orderOut(), because hiding the panel can make it resign key, and
  // windowDidResignKey() would otherwise start another close.
  shown = false;
  isClosing = true;
  keyboardDriving = false;
  // Merge tags last only as long as the panel is open.
  mergeSet.clear();
  cancelHoverTimer();
  // Also cancels the recheck timer, so no timer is left pending after a close.
  hidePreview();
  removeClickOutsideMonitor();
  if (panel_) panel_->orderOut();
  if (restoreFocus && previousApp) platform::Workspace::activate(*previousApp, platform::Workspace::ActivationOptions::none);
  isClosing = false;
}

void ClipboardPanelController::armClickOutsideMonitor() {
  // Removes an earlier monitor first, so that opening twice does not leave one behind without a
  // token to remove it by.
  removeClickOutsideMonitor();
  const platform::WeakRef<ClipboardPanelController> weak = this;
  const platform::EventMask clicks =
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
  // Global monitors are called on the main thread here, so the handler works at once.
  clickOutsideMonitor = platform::EventMonitor::addGlobal(clicks, [weak](const platform::Event& event) {
    ClipboardPanelController* self = weak.get();
    if (!self || !self->shown || self->isDragging || !self->panel_) return;
    const platform::Point pointer = platform::InputState::mouseLocation();
    if (self->panel_->frame().contains(pointer)) return;
    // Recorded before closing, with the anchor, place and time of the click that dismissed the
    // panel.
    self->dismissGuard.recordDismiss(self->currentAnchor.get(), std::nullopt, pointer, event.timestamp);
    self->close(true);
  });
}

void ClipboardPanelController::removeClickOutsideMonitor() {
  if (clickOutsideMonitor) platform::EventMonitor::remove(*clickOutsideMonitor);
  clickOutsideMonitor.reset();
}

// Closes the panel when the keyboard goes elsewhere, except where the panel itself causes the
// loss: while closing, dragging a row, showing a context menu or bringing up the preview. A
// preview that is already visible also keeps the panel open.
void ClipboardPanelController::windowDidResignKey(platform::Window&) {
  if (!shown || isClosing || isDragging || contextMenuActive || presentingPreview_) return;
  if (previewPopover_ && previewPopover_->isShown()) return;
  close(true);
}

// --- Filtering and selection ---

void ClipboardPanelController::applyFilter() {
  (void)content();
  const std::string& query = searchField().stringValue();
  // The same history, query and order give the same list: reopening over a long history then
  // costs nothing per entry.
  const ListedFrom from{store.revision(), query, AppSettings::shared().clipboardSortMode()};
  // The table is reloaded below even when the list is reused, since the rows may still need
  // redrawing. Whatever changes the listing must show in the revision, the query or the sort mode,
  // or the old list stays.
  if (from != listedFrom_) {
    filtered = ClipboardListing(store, store.displayOrder(query, from.sortMode));
    listedFrom_ = from;
  }
  emptyLabel().setHidden(!filtered.empty());
  emptyLabel().setStringValue(query.empty() ? "No Clipboard History" : "No Matches");
  table_->reloadData();
  // During opening this is skipped, because position() computes the same height through
  // panelSize().
  if (shown) {
    const int rows = std::clamp(static_cast<int>(filtered.size()), 1, maxVisibleRows);
    const double inset = table_->numberOfRows() == 0 ? 0 : 2 * std::max(0.0, table_->rectOfRow(0).minY());
    tableHeight_ = rows * rowHeight + inset;
    layoutContent();
  }
}

// An index outside the list, such as -1 for an empty one, clears the selection.
void ClipboardPanelController::selectRow(int row) {
  if (!isValidRow(row)) {
    table_->deselectAll();
    return;
  }
  table_->selectRow(row);
  table_->scrollRowToVisible(row);
}

int ClipboardPanelController::selectedRow() const { return table_->selectedRow(); }

void ClipboardPanelController::refreshKeepingSelection() {
  const int remembered = selectedRow();
  applyFilter();
  // If row 4 of 5 was selected and one entry went, min(3, 4) selects row 3, the new last one. With
  // no selection before, row 0 is chosen, and an empty list gives -1, which deselects.
  selectRow(std::min(static_cast<int>(filtered.size()) - 1, std::max(remembered, 0)));
}

// --- Keys and rows ---

bool ClipboardPanelController::doCommand(FieldCommand command) {
  switch (command) {
    case FieldCommand::moveDown: moveSelection(1); return true;
    case FieldCommand::moveUp: moveSelection(-1); return true;
    case FieldCommand::insertNewline: pasteSelected(false); return true;
    case FieldCommand::cancel: close(true); return true;
  }
  return false;
}

void ClipboardPanelController::controlTextDidChange() {
  keyboardDriving = false;
  cancelHoverTimer();
  // The preview and any pending hover belong to rows of the old list, so they go before the filter
  // runs.
  hidePreview();
  applyFilter();
  selectRow(filtered.empty() ? -1 : 0);
}

void ClipboardPanelController::moveSelection(int step) {
  if (filtered.empty()) return;
  // Keeps hoverExitDecision() from hiding the preview while the user walks the list with the
  // arrows and the pointer rests elsewhere.
  keyboardDriving = true;
  cancelHoverTimer();
  cancelRecheckTimer();
  const int current = std::max(selectedRow(), 0);
  // The selection stops at the ends and does not wrap: from row 2 of 3, a step down gives clamp(3,
  // 0, 2) = 2.
  const int target = std::clamp(current + step, 0, static_cast<int>(filtered.size()) - 1);
  selectRow(target);
  showPreview(target);
}

void ClipboardPanelController::pasteSelected(bool force) {
  const int row = selectedRow();
  if (!isValidRow(row)) return;
  // Copied before the panel closes, so the callback gets an entry that does not depend on the
  // list. Closing comes first so that the focus is on its way back to the previous application
  // when onUse runs.
  const ClipboardEntry entry = filtered[static_cast<std::size_t>(row)];
  close(true);
  if (onUse) onUse(entry, force);
}

void ClipboardPanelController::useRow(int row) {
  if (!isValidRow(row)) return;
  const ClipboardEntry entry = filtered[static_cast<std::size_t>(row)];
  close(true);
  if (onUse) onUse(entry, false);
}

void ClipboardPanelController::rowDoubleClicked(int row) { useRow(row); }

void ClipboardPanelController::deleteSelected() {
  const int row = selectedRow();
  if (!isValidRow(row)) return;
  // A copy: the id must not live in the entry that the store is removing.
  const platform::Uuid id = filtered[static_cast<std::size_t>(row)].id;
  store.deleteEntry(id);
}

void ClipboardPanelController::rowClicked() {
  // A single click only previews the row; a double click uses it.
  const int row = table_->clickedRow();
  if (!isValidRow(row)) return;
  keyboardDriving = false;
  showPreview(row);
}

void ClipboardPanelController::openSettingsTapped() {
  // The focus is not handed back, so the previous application is not brought in front of the
  // settings.
  close(false);
  if (onOpenSettings) onOpenSettings();
}

// --- Hover preview ---

void ClipboardPanelController::cancelHoverTimer() {
  if (hoverTimer) hoverTimer->invalidate();
  hoverTimer.reset();
}

void ClipboardPanelController::cancelRecheckTimer() {
  if (recheckTimer) recheckTimer->invalidate();
  recheckTimer.reset();
}

void ClipboardPanelController::hover(int row) {
  cancelRecheckTimer();
  keyboardDriving = false;
  // Movement within one row must not restart the delay, or the preview would not come up until the
  // pointer rested.
  if (row == hoverRow) return;
  hoverRow = row;
  cancelHoverTimer();
  if (!isValidRow(row)) {
    hidePreview();
    return;
  }
  // The row is selected at once, without scrolling the table under the pointer; only the preview
  // waits for kHoverDelay.
  table_->selectRow(row);
  const platform::WeakRef<ClipboardPanelController> weak = this;
  hoverTimer = platform::Timer::scheduled(kHoverDelay, false, platform::RunLoopMode::defaultMode, [weak, row](platform::Timer&) {
    if (ClipboardPanelController* self = weak.get()) {
      self->hoverTimer.reset();
      self->showPreview(row);
    }
  });
}

void ClipboardPanelController::showPreview(int row) {
  if (!shown || !isValidRow(row)) return;
  const ClipboardEntry& entry = filtered[static_cast<std::size_t>(row)];
  previewVC_->show(entry, image(entry));
  platform::Popover& popover = previewPopover();
  popover.setContentSize(previewVC_->preferredContentSize());
  // Remembered before the popover is shown, because showing it may take key status away, and only
  // a panel that had it should get it back.
  const bool wasKey = panel_ && panel_->isKeyWindow();
  // The popover may take key status as it comes up; that is no reason to close the panel.
  presentingPreview_ = true;
  popover.show(table_->rectOfRow(row), *table_, platform::RectEdge::minX);
  presentingPreview_ = false;
  // The preview only shows: the keyboard stays with the search field.
  if (wasKey) panel_->makeKey();
}

void ClipboardPanelController::hidePreview() {
  // Forgetting the row lets a return to it start a new hover instead of being taken for movement
  // within the same row.
  hoverRow = -1;
  cancelRecheckTimer();
  if (previewPopover_ && previewPopover_->isShown()) previewPopover_->close();
}

// With a preview up, the pointer may be on its way to the popover, so the decision is put off.
// Otherwise only a preview still waiting for its delay has to be dropped.
void ClipboardPanelController::handleHoverExit() {
  if (previewPopover_ && previewPopover_->isShown()) {
    scheduleHoverExitRecheck();
    return;
  }
  cancelHoverTimer();
}

void ClipboardPanelController::scheduleHoverExitRecheck() {
  cancelRecheckTimer();
  const platform::WeakRef<ClipboardPanelController> weak = this;
  // The common modes let this timer fire during tracking loops too, where one in the default mode
  // would wait.
  recheckTimer = platform::Timer::scheduled(kExitRecheck, false, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (ClipboardPanelController* self = weak.get()) self->hoverExitDecision();
  });
}

// Hides the preview unless the pointer is over the popover, the list or the bridge between the
// two. It reads the pointer's position when the timer fires, not where it was at the exit event.
void ClipboardPanelController::hoverExitDecision() {
  recheckTimer.reset();
  if (!previewPopover_ || !previewPopover_->isShown() || keyboardDriving) return;
  std::vector<platform::Rect> zones;
  std::optional<platform::Rect> popoverFrame;
  if (platform::Window* window = previewPopover_->window()) popoverFrame = window->frame();
  if (popoverFrame) zones.push_back(*popoverFrame);
  std::optional<platform::Rect> tableRect;
  if (scrollView().window()) tableRect = scrollView().convertToScreen(scrollView().bounds());
  if (tableRect) zones.push_back(*tableRect);
  if (popoverFrame && tableRect) {
    if (auto bridge = previewKeepZoneBridge(*popoverFrame, *tableRect)) zones.push_back(*bridge);
  }
  const platform::Point pointer = platform::InputState::mouseLocation();
  if (std::ranges::any_of(zones, [&](const platform::Rect& zone) { return zone.contains(pointer); })) return;
  cancelHoverTimer();
  hidePreview();
}

// --- Context menu ---

int ClipboardPanelController::taggedTextCount() const {
  int count = 0;
  for (const std::size_t index : store.displayOrder(std::nullopt, std::nullopt)) {
    const ClipboardEntry& entry = store.entries()[index];
    if (entry.kind == ClipboardKind::text && mergeSet.contains(entry.id)) ++count;
  }
  return count;
}

// Items carry the entry's id, not its row, so an action still finds its entry if the list changes
// while the menu is open. The merge items depend on the entry and on the number k of tagged texts.
// A picture with k = 0 gets none, and with k = 1 only Clear Merge (1); a text with k = 2 gets the
// toggle, Merge 2 Clips and Clear Merge (2).
std::unique_ptr<platform::Menu> ClipboardPanelController::rowContextMenu(int row) {
  if (!isValidRow(row)) return nullptr;
  const ClipboardEntry entry = filtered[static_cast<std::size_t>(row)];
  auto menu = std::make_unique<platform::Menu>();
  menu->setDelegate(this);
  // Holds off windowDidResignKey() until menuDidClose() clears it.
  contextMenuActive = true;
  const platform::WeakRef<ClipboardPanelController> weak = this;
  const auto action = [weak](void (ClipboardPanelController::*member)(const platform::MenuItem&)) {
    return [weak, member](platform::MenuItem& item) {
      if (ClipboardPanelController* self = weak.get()) (self->*member)(item);
    };
  };
  const std::string id = entry.id.uuidString();
  const auto addEntryItem = [&](const std::string& title, void (ClipboardPanelController::*member)(const platform::MenuItem&)) {
    menu->addItem(title, action(member)).setRepresentedObject(id);
  };
  const bool isText = entry.kind == ClipboardKind::text;
  addEntryItem(entry.pinned ? "Unpin" : "Pin", &ClipboardPanelController::pinRow);
  addEntryItem("Delete", &ClipboardPanelController::deleteRow);
  if (isText) addEntryItem(entry.isSnippet ? "Remove Snippet" : "Save As Snippet", &ClipboardPanelController::snippetRow);
  if (auto pasteAs = ClipboardPasteAsMenu::item(entry, action(&ClipboardPanelController::transformRow))) {
    menu->addItem(platform::MenuItem::separator());
    menu->addItem(std::move(pasteAs));
  }
  const int k = taggedTextCount();
  if (!isText && k == 0) return menu;
  menu->addItem(platform::MenuItem::separator());
  if (isText) {
    addEntryItem(mergeSet.contains(entry.id) ? "Remove From Merge" : "Add To Merge", &ClipboardPanelController::toggleMergeRow);
  }
  if (k >= 2) {
    menu->addItem("Merge " + std::to_string(k) + " Clips", [weak](platform::MenuItem&) {
      if (ClipboardPanelController* self = weak.get()) self->mergeTagged();
    });
  }
  if (k == 0) return menu;
  menu->addItem("Clear Merge (" + std::to_string(k) + ")", [weak](platform::MenuItem&) {
    if (ClipboardPanelController* self = weak.get()) self->clearMerge();
  });
  return menu;
}

std::optional<platform::Uuid> ClipboardPanelController::representedId(const platform::MenuItem& item) const {
  // The pointer form of any_cast gives null when the item holds something other than a string, so
  // such an item leads to no action.
  const auto* text = std::any_cast<std::string>(&item.representedObject());
  if (!text) return std::nullopt;
  return platform::Uuid::fromString(*text);
}

// Searches the whole store, not the filtered list, and returns a copy that the caller may change.
std::optional<ClipboardEntry> ClipboardPanelController::storedEntry(const platform::Uuid& id) const {
  for (const ClipboardEntry& entry : store.entries()) {
    if (entry.id == id) return entry;
  }
  return std::nullopt;
}

void ClipboardPanelController::pinRow(const platform::MenuItem& item) {
  if (const auto id = representedId(item)) store.togglePin(*id);
}

void ClipboardPanelController::deleteRow(const platform::MenuItem& item) {
  if (const auto id = representedId(item)) store.deleteEntry(*id);
}

void ClipboardPanelController::snippetRow(const platform::MenuItem& item) {
  if (const auto id = representedId(item)) store.toggleSnippet(*id);
}

void ClipboardPanelController::toggleMergeRow(const platform::MenuItem& item) {
  const auto id = representedId(item);
  if (!id) return;
  // erase() returns 0 when the id was not tagged, and only then is it inserted, so one call
  // toggles the tag.
  if (!mergeSet.erase(*id)) mergeSet.insert(*id);
  const auto listed = std::ranges::find_if(filtered, [&](const ClipboardEntry& entry) { return entry.id == *id; });
  // The tag is kept even when the entry is not listed; there is just no row to redraw.
  if (listed == filtered.end()) return;
  // Only that row's merge dot changes; the table rebuilds its rows, so the selection is kept.
  const int selected = selectedRow();
  table_->reloadData();
  if (isValidRow(selected)) table_->selectRow(selected);
}

void ClipboardPanelController::clearMerge() {
  mergeSet.clear();
  const int selected = selectedRow();
  table_->reloadData();
  if (isValidRow(selected)) table_->selectRow(selected);
}

void ClipboardPanelController::mergeTagged() {
  std::vector<std::string> texts;
  // The texts are gathered in display order, not in the order they were tagged, and include
  // entries that the current search hides.
  for (const std::size_t index : store.displayOrder(std::nullopt, std::nullopt)) {
    const ClipboardEntry& entry = store.entries()[index];
    if (entry.kind == ClipboardKind::text && mergeSet.contains(entry.id)) texts.push_back(entry.text);
  }
  const std::string merged = ClipboardMerge::mergedText(texts, "\n");
  // An empty result leaves the tags as they are and records nothing.
  if (merged.empty()) return;
  mergeSet.clear();
  store.record(merged, platform::Clock::now(), std::nullopt);
  if (!shown) return;
  refreshKeepingSelection();
  selectRow(0);
}

void ClipboardPanelController::transformRow(const platform::MenuItem& item) {
  const auto choice = ClipboardPasteAsMenu::parse(item.representedObject());
  if (!choice) return;
  auto entry = storedEntry(choice->id);
  if (!entry) return;
  // Only the copy is changed; the stored entry keeps its text.
  entry->text = applyTo(choice->transform, entry->text);
  close(true);
  if (onUse) onUse(*entry, false);
}

// The work waits for a later turn of the main queue. The panel takes the keyboard back before the
// flag is cleared, so that a loss of key status around the menu's end does not close it.
void ClipboardPanelController::menuDidClose(platform::Menu&) {
  const platform::WeakRef<ClipboardPanelController> weak = this;
  platform::MainQueue::async([weak] {
    ClipboardPanelController* self = weak.get();
    if (!self) return;
    if (self->shown && self->panel_) self->panel_->makeKey();
    self->contextMenuActive = false;
  });
}

// --- Rows ---

int ClipboardPanelController::numberOfRows(platform::TableView&) { return static_cast<int>(filtered.size()); }

std::unique_ptr<platform::View> ClipboardPanelController::viewForRow(platform::TableView& table, int row) {
  std::unique_ptr<platform::View> reused = table.makeView(ClipboardPanelRowCell::reuseID);
  // Both pointers own the same view for a moment, so reused must release it once the cast has
  // succeeded, or it would be deleted twice. If the cast fails, reused still owns the view and
  // frees it, and a new cell is made.
  std::unique_ptr<ClipboardPanelRowCell> cell(dynamic_cast<ClipboardPanelRowCell*>(reused.get()));
  if (cell) {
    (void)reused.release();
  } else {
    cell = std::make_unique<ClipboardPanelRowCell>();
  }
  if (!isValidRow(row)) return cell;
  // The table asks only for rows in view, so pictures are decoded only as they scroll in.
  const ClipboardEntry& entry = filtered[static_cast<std::size_t>(row)];
  // The first nine rows show the number that picks them with Command: row 0 shows 1, row 8 shows
  // 9, and row 9 shows none.
  cell->configure(entry, row < 9 ? std::optional<int>(row + 1) : std::nullopt, image(entry), mergeSet.contains(entry.id));
  return cell;
}

std::unique_ptr<platform::TableRowView> ClipboardPanelController::rowViewForRow(platform::TableView&, int) {
  return std::make_unique<ClipboardEmphasizedRowView>();
}

// --- Dragging ---

std::optional<platform::PasteboardItem> ClipboardPanelController::pasteboardWriterForRow(platform::TableView&, int row) {
  if (!isValidRow(row)) return std::nullopt;
  return ClipboardDrag::writer(filtered[static_cast<std::size_t>(row)], store);
}

void ClipboardPanelController::draggingSessionWillBegin(platform::TableView&, platform::Point, const std::vector<int>&) {
  // While this is set, outside clicks and the loss of key status do not close the panel, so a drag
  // can end in another application.
  isDragging = true;
  cancelHoverTimer();
  hidePreview();
}

void ClipboardPanelController::draggingSessionEnded(platform::TableView&, platform::Point, int) {
  isDragging = false;
  // A panel that still has the keyboard stays open after the drop.
  if (panel_ && panel_->isKeyWindow()) return;
  const platform::WeakRef<ClipboardPanelController> weak = this;
  platform::MainQueue::async([weak] {
    ClipboardPanelController* self = weak.get();
    // Checked again because the state can change before the block runs: the panel may have closed,
    // become key again or begun another drag.
    if (!self || !self->shown || self->isDragging || !self->panel_ || self->panel_->isKeyWindow()) return;
    // Closes without activating the previous application, so the focus stays where the drop left
    // it.
    self->close(false);
  });
}
