/*
 * Runs the quick search from opening to dismissal. An opening fetches the sources, rebuilds the
 * rows, places and shows the panel, and then arms the event monitors. Typing, escape and scope
 * changes repeat one cycle: rebuild the rows from the field's text and the active scope, select
 * the first item, and place the panel again at its new height. The table callbacks, the selection
 * and the number picks read the row list, the item-row indices and the items by source, which a
 * rebuild replaces together.
 */
#include "search/QuickSearchPanelController.h"

#include "app/DodiRerDrawnAnchor.h"
#include "app/FloatingPanelStyle.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/InputState.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"
#include "platform/Workspace.h"
#include "search/QuickSearchEmphasizedRowView.h"
#include "search/QuickSearchPanel.h"
#include "search/QuickSearchRowCell.h"
#include "search/QuickSearchSectionHeaderCell.h"
#include "search/ScopeChipView.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr double kFieldHeight = 28;
constexpr double kChipGap = 8;
constexpr double kAnchorGap = 4;
// Distance from the top of the visible screen to the panel's top when there is no anchor to hang
// from.
constexpr double kHotKeyDrop = 120;
constexpr double kScreenMargin = 8;
// Upper limit of the list's height; it counts the list alone, without the field and footer around
// it.
constexpr double kMaxBodyHeight = 404;
// Highest number that Command picks, and the last one shown on a row; both uses must agree.
constexpr int kPickable = 9;


// Accepts text that is a number from end to end: "7" gives 7, while "7a", an empty text and a
// value too large for int give nothing.
std::optional<int> wholeNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Prefers the screen under the pointer, then the main screen, then the first listed; gives nothing
// when there is no screen.
std::optional<platform::Screen> screenForPointer() {
  const auto screens = platform::Screens::all();
  const platform::Point pointer = platform::InputState::mouseLocation();
  for (const auto& screen : screens) {
    if (screen.frame.contains(pointer)) return screen;
  }
  if (auto main = platform::Screens::main()) return main;
  if (!screens.empty()) return screens.front();
  return std::nullopt;
}

// Candidate i describes item i. The order must be kept, because item() uses a row's index to look
// up the item in the source's list.
std::vector<SearchCandidate> candidatesOf(const std::vector<QuickSearchItem>& items) {
  std::vector<SearchCandidate> out;
  out.reserve(items.size());
  for (const auto& item : items) out.emplace_back(item.title, item.subtitle, item.frecency);
  return out;
}

}  // namespace

QuickSearchPanelController::QuickSearchPanelController()
    : chrome_(FloatingListChrome::Parts{panelWidth, kFieldHeight, tableHeight_, nullptr, nullptr, "No Results", kFooter}) {
  // The handlers hold a weak reference, so one that runs after the controller is gone finds null
  // and does nothing.
  const platform::WeakRef<QuickSearchPanelController> weak = this;
  searchField().setCommandHandler([weak](platform::SearchFieldCommand command) {
    QuickSearchPanelController* self = weak.get();
    return self && self->doCommand(command);
  });
  pendingChip_ = std::make_unique<ScopeChipView>();
  pendingChip_->setHidden(true);
  // The raw pointer stays usable after buildContent() hands the chip's ownership to the content
  // view.
  chip_ = pendingChip_.get();
}

// The panel and the table were given this object as delegate, so both are detached before the
// members are torn down.
QuickSearchPanelController::~QuickSearchPanelController() {
  removeMonitors();
  if (panel_) panel_->setDelegate(nullptr);
  tableView().setDelegate(nullptr);
}

// --- Views ---

platform::VisualEffectView& QuickSearchPanelController::content() {
  if (!content_) buildContent();
  return *content_;
}

void QuickSearchPanelController::buildContent() {
  const platform::WeakRef<QuickSearchPanelController> weak = this;
  platform::SearchField& field = searchField();
  field.setPlaceholderString(kPlaceholder);
  field.setEditable(true);
  field.setFont(platform::TextLayout::systemFont(15));
  field.setFocusRingType(platform::FocusRingType::none);
  field.setOnTextChange([weak] {
    if (QuickSearchPanelController* self = weak.get()) self->controlTextDidChange();
  });

  chrome_.styleList("result", rowHeight, *this);
  tableView().setDoubleAction([weak] {
    if (QuickSearchPanelController* self = weak.get()) self->rowDoubleClicked();
  });
  footer().setLineBreakMode(platform::LineBreakMode::truncatingTail);

  // The scope chip stands after the field, in front of the separators.
  pendingContent_ = chrome_.makeContent(std::move(pendingChip_));
  // Taken while the controller still owns the view. panel() later moves that ownership into the
  // window, and this pointer goes on naming the same view.
  content_ = pendingContent_.get();
  layoutContent();
}

void QuickSearchPanelController::layoutContent() {
  if (!content_) return;
  // Vertical positions grow upwards, so the top of the field is measured down from the full
  // height.
  const double top = chrome_.height(tableHeight_) - FloatingListChrome::kFieldTop;
  // Centres the chip on the field: half the field height, 14, leads from its top to its middle,
  // and half the chip's height from there to the chip's origin.
  chip_->setFrameOrigin(
      platform::Point{FloatingListChrome::kSideInset, top - kFieldHeight / 2 - ScopeChipView::kHeight / 2});
  // The chip must have its current width by now, since the field begins 8 past its right edge when
  // a scope is shown.
  const double fieldLeft = scopedLook_ ? chip_->frame().maxX() + kChipGap : FloatingListChrome::kSideInset;
  chrome_.layout(tableHeight_, fieldLeft);
  tableView().setFrameSize(platform::Size{panelWidth, tableView().frame().height()});
}

// Creates the window on first use and keeps it for later openings. The content has to be built
// first, because its ownership moves into the window here.
QuickSearchPanel& QuickSearchPanelController::panel() {
  if (panel_) return *panel_;
  (void)content();
  // The origin and the height of 320 are provisional; position() sets the real frame.
  panel_ = std::make_unique<QuickSearchPanel>(platform::Rect::make(0, 0, panelWidth, 320),
                                              platform::WindowStyle::nonactivatingPanel | platform::WindowStyle::fullSizeContentView);
  panel_->controllerRef = this;
  panel_->setDelegate(this);
  FloatingPanelStyle::apply(*panel_, true);
  panel_->setContentView(std::move(pendingContent_));
  return *panel_;
}

// --- Opening, placing, closing ---

void QuickSearchPanelController::open(platform::View* anchor) {
  // Read before the panel takes the keyboard, so that closing can bring this application back.
  const auto front = platform::Workspace::frontmostApplication();
  previousApp = front ? std::optional<pid_t>(front->processIdentifier) : std::nullopt;
  sources = sourcesProvider ? sourcesProvider() : std::vector<SearchSource>{};
  // Dropping both the candidates and the items makes the snapshot sources fetch again in this
  // opening.
  snapshotCandidates_.clear();
  sourceItems.clear();
  (void)content();
  // The field and the scope are reset before the rebuild, which reads both.
  searchField().setStringValue("");
  activeScopeID.reset();
  rebuildRows();
  currentAnchor = anchor;
  // Placed before it is ordered front, so the window does not appear at the frame of its previous
  // opening.
  position(anchor);
  QuickSearchPanel& window = panel();
  window.makeKeyAndOrderFront();
  window.orderFrontRegardless();
  (void)window.makeFirstResponder(&searchField());
  selectFirstItemRow();
  // Set once the window is up. Until then a loss of key status does not close the panel, and
  // rebuildRows() leaves the height to position().
  shown = true;
  armMonitors();
}

// Sums the row heights plus the table's top inset counted twice, for top and bottom, and keeps the
// result between one row and the maximum. An empty list still gets one row's height, where the
// empty label can stand. The table must have been reloaded first, since it is asked where row 0
// lies.
double QuickSearchPanelController::desiredBodyHeight() const {
  if (displayRows.empty()) return rowHeight;
  const double inset = 2 * std::max(0.0, tableView().rectOfRow(0).minY());
  double sum = 0;
  for (const auto& row : displayRows) {
    sum += std::holds_alternative<UnifiedSearchRow::Header>(row.row) ? headerHeight : rowHeight;
  }
  return std::max(std::min(inset + sum, kMaxBodyHeight), rowHeight);
}

void QuickSearchPanelController::position(platform::View* anchor) {
  (void)content();
  // The order matters: the list height feeds the layout, and the layout gives the content height
  // used below.
  tableHeight_ = desiredBodyHeight();
  layoutContent();
  const double h = content_->frame().height();
  const double w = panelWidth;
  platform::Point origin;
  if (anchor && anchor->window()) {
    const platform::Rect rect = DodiRerDrawnAnchor::openRect(anchor).value_or(anchor->convertToScreen(anchor->bounds()));
    // Hangs the panel under the anchor. With the anchor's bottom at 500 and a panel 300 high, the
    // origin is 196 and the panel's top 496, leaving the gap of 4.
    origin = {rect.midX() - w / 2, rect.minY() - kAnchorGap - h};
  } else if (const auto screen = screenForPointer()) {
    const platform::Rect visible = screen->visibleFrame;
    // With the visible top at 900 and a height of 300, the origin is 480, so the panel's top lies
    // at 780.
    origin = {visible.midX() - w / 2, visible.maxY() - kHotKeyDrop - h};
  }
  std::optional<platform::Screen> bounding = DodiRerDrawnAnchor::screen(anchor);
  if (!bounding) bounding = screenForPointer();
  if (bounding) {
    // The upper limits last: on a screen too small for the panel it keeps to the top right.
    const platform::Rect v = bounding->visibleFrame;
    // On a visible width from 0 to 1000, a panel 600 wide is held between 8 and 392, so an origin
    // of 500 becomes 392.
    origin.x = std::min(std::max(origin.x, v.minX() + kScreenMargin), v.maxX() - w - kScreenMargin);
    origin.y = std::min(std::max(origin.y, v.minY() + kScreenMargin), v.maxY() - h - kScreenMargin);
  }
  panel().setFrame(platform::Rect{origin, platform::Size{w, h}}, true);
}

// A second call returns at once. Both flags are set before the window is ordered out, because
// losing key status on the way calls windowDidResignKey(), which would otherwise start another
// close.
void QuickSearchPanelController::close(bool restoreFocus) {
  if (!shown) return;
  shown = false;
  isClosing = true;
  removeMonitors();
  if (panel_) panel_->orderOut();
  if (restoreFocus && previousApp) platform::Workspace::activate(*previousApp, platform::Workspace::ActivationOptions::none);
  isClosing = false;
}

// Removes any earlier pair first, so that opening the panel again while it is shown does not leave
// two sets of monitors running.
void QuickSearchPanelController::armMonitors() {
  removeMonitors();
  const platform::WeakRef<QuickSearchPanelController> weak = this;
  const platform::EventMask clicks =
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
  clickOutsideMonitor = platform::EventMonitor::addGlobal(clicks, [weak](const platform::Event& event) {
    QuickSearchPanelController* self = weak.get();
    if (!self || !self->shown || self->isClosing || !self->panel_) return;
    const platform::Point pointer = platform::InputState::mouseLocation();
    // Clicks within the panel's frame are left alone.
    if (self->panel_->frame().contains(pointer)) return;
    self->dismissGuard.recordDismiss(self->currentAnchor.get(), std::nullopt, pointer, event.timestamp);
    self->close(true);
  });
  // Returning nothing consumes the key, and returning the event passes it on. Keys meant for other
  // windows are passed on untouched.
  keyMonitor = platform::EventMonitor::addLocal(
      platform::eventMask(platform::EventType::keyDown), [weak](const platform::Event& event) -> std::optional<platform::Event> {
        QuickSearchPanelController* self = weak.get();
        if (!self || !self->shown || !self->panel_ || event.windowNumber != static_cast<int>(self->panel_->windowNumber())) {
          return event;
        }
        if (self->handleNavKey(event.keyCode, event.modifierFlags, event.charactersIgnoringModifiers)) return std::nullopt;
        return event;
      });
}

// Resetting the handles makes repeated calls harmless, which close(), armMonitors() and the
// destructor rely on.
void QuickSearchPanelController::removeMonitors() {
  if (clickOutsideMonitor) platform::EventMonitor::remove(*clickOutsideMonitor);
  clickOutsideMonitor.reset();
  if (keyMonitor) platform::EventMonitor::remove(*keyMonitor);
  keyMonitor.reset();
}

void QuickSearchPanelController::windowDidResignKey(platform::Window&) {
  if (shown && !isClosing) close(true);
}

// --- Rows ---

void QuickSearchPanelController::rebuildRows() {
  // Scope and query are read once here, so callers must have updated the field and the scope
  // beforehand.
  const std::optional<std::string> scope = activeScopeID;
  const std::string query = searchField().stringValue();
  // Snapshot sources keep their items and candidates for the whole opening.
  for (auto it = sourceItems.begin(); it != sourceItems.end();) {
    it = snapshotCandidates_.contains(it->first) ? std::next(it) : sourceItems.erase(it);
  }
  // Candidates of query-dependent sources live for this rebuild; snapshot ones for the opening.
  std::vector<std::vector<SearchCandidate>> fresh;
  // At most one list is added per source, so this reserve keeps the lists from moving, and
  // references to them stay valid while the rows are built.
  fresh.reserve(sources.size());
  std::vector<SearchSection> sections;
  sections.reserve(sources.size());
  for (const SearchSource& source : sources) {
    if (source.snapshotPerOpening) {
      // A source is asked for its items when its id is first met in an opening; later keystrokes
      // reuse the held candidates and only match them anew.
      auto [held, made] = snapshotCandidates_.try_emplace(source.spec.id);
      if (made) {
        std::vector<QuickSearchItem> items = source.items ? source.items(query) : std::vector<QuickSearchItem>{};
        held->second = candidatesOf(items);
        sourceItems[source.spec.id] = std::move(items);
      }
      sections.push_back(SearchSection{source.spec, held->second});
      continue;
    }
    std::vector<QuickSearchItem> items = source.items ? source.items(query) : std::vector<QuickSearchItem>{};
    // The candidates are made before the items are moved away; the other way round they would come
    // from a moved-from list.
    fresh.push_back(candidatesOf(items));
    sourceItems[source.spec.id] = std::move(items);
    sections.push_back(SearchSection{source.spec, fresh.back()});
  }
  displayRows = unifiedSearchRows(query, sections, true, scope);
  // Keeps the rows that hold items. Header, item, item, header, item gives 1, 2, 4.
  itemRowIndices.clear();
  for (int i = 0; i < static_cast<int>(displayRows.size()); ++i) {
    if (std::holds_alternative<UnifiedSearchRow::Item>(displayRows[static_cast<std::size_t>(i)].row)) {
      itemRowIndices.push_back(i);
    }
  }
  emptyLabel().setHidden(!itemRowIndices.empty());
  emptyLabel().setStringValue(query.empty() ? "No Results" : "No Matches");
  updateScopeUI();
  tableView().reloadData();
  // The callers place the panel afterwards, which lays the content out.
  if (shown) tableHeight_ = desiredBodyHeight();
}

// Gives null for a header, for a row out of range, such as -1 for no selection, and for an item
// its source no longer has. The pointer leads into sourceItems, so it must not be kept across a
// rebuild.
const QuickSearchItem* QuickSearchPanelController::item(int row) const {
  if (row < 0 || row >= static_cast<int>(displayRows.size())) return nullptr;
  const auto* entry = std::get_if<UnifiedSearchRow::Item>(&displayRows[static_cast<std::size_t>(row)].row);
  if (!entry) return nullptr;
  const auto found = sourceItems.find(entry->sourceID);
  if (found == sourceItems.end() || entry->index < 0 || entry->index >= static_cast<int>(found->second.size())) {
    return nullptr;
  }
  return &found->second[static_cast<std::size_t>(entry->index)];
}

// A row without an item clears the selection, which is how -1 from selectFirstItemRow() is
// handled.
void QuickSearchPanelController::selectRow(int row) {
  if (!item(row)) {
    tableView().deselectAll();
    return;
  }
  tableView().selectRow(row);
  tableView().scrollRowToVisible(row);
}

void QuickSearchPanelController::selectFirstItemRow() { selectRow(itemRowIndices.empty() ? -1 : itemRowIndices.front()); }

// Steps through the item rows, so headers are skipped, and stops at both ends. With item rows 1,
// 2, 4 and row 2 selected, one step down selects row 4 and another stays there.
void QuickSearchPanelController::moveSelection(int step) {
  if (itemRowIndices.empty()) return;
  const int count = static_cast<int>(itemRowIndices.size());
  const auto at = std::find(itemRowIndices.begin(), itemRowIndices.end(), tableView().selectedRow());
  int next = 0;
  if (at != itemRowIndices.end()) {
    next = std::clamp(static_cast<int>(at - itemRowIndices.begin()) + step, 0, count - 1);
  } else {
    // With no item selected, down starts at the first item and up at the last.
    next = step >= 1 ? 0 : count - 1;
  }
  selectRow(itemRowIndices[static_cast<std::size_t>(next)]);
}

// Works on a copy of the item, because the action may open the panel again and so clear the list
// that the found pointer leads into.
void QuickSearchPanelController::openItem(int row) {
  const QuickSearchItem* found = item(row);
  if (!found) return;
  // The panel closes first, and may re-activate the previous application, before the action runs.
  const QuickSearchItem chosen = *found;
  close(chosen.restoresFocus);
  if (chosen.activate) chosen.activate();
}

void QuickSearchPanelController::rowDoubleClicked() { openItem(tableView().clickedRow()); }

// --- Keys and scopes ---

bool QuickSearchPanelController::handleNavKey(std::uint16_t keyCode, std::uint64_t modifiers, const std::string& characters) {
  // Other flag bits, such as caps lock, are masked off so that they do not stop the plain keys
  // from working.
  const std::uint64_t held = modifiers & platform::ModifierFlag::shiftControlOptionCommand;
  if (held != 0) {
    if (held != platform::ModifierFlag::command) return false;
    const auto n = wholeNumber(characters);
    if (!n || *n < 1 || *n > kPickable) return false;
    // A number beyond the list is still consumed: with three items, Command-5 opens nothing but
    // does not travel on to other handlers.
    if (static_cast<int>(itemRowIndices.size()) >= *n) openItem(itemRowIndices[static_cast<std::size_t>(*n - 1)]);
    return true;
  }
  switch (keyCode) {
    case platform::KeyCode::returnKey:
    case platform::KeyCode::keypadEnter: openItem(tableView().selectedRow()); return true;
    case platform::KeyCode::deleteKey:
      // Delete leaves the scope once there is no text left to erase; otherwise it is declined, so
      // the field can edit its text.
      if (activeScopeID && searchField().stringValue().empty()) {
        clearScope();
        return true;
      }
      return false;
    case platform::KeyCode::escape: handleEscape(); return true;
    case platform::KeyCode::downArrow: moveSelection(1); return true;
    case platform::KeyCode::upArrow: moveSelection(-1); return true;
    default: return false;
  }
}

// The field's own editing commands lead to the same actions as the plain keys in handleNavKey();
// true reports the command as handled.
bool QuickSearchPanelController::doCommand(platform::SearchFieldCommand command) {
  switch (command) {
    case platform::SearchFieldCommand::moveDown: moveSelection(1); return true;
    case platform::SearchFieldCommand::moveUp: moveSelection(-1); return true;
    case platform::SearchFieldCommand::insertNewline: openItem(tableView().selectedRow()); return true;
    case platform::SearchFieldCommand::cancelOperation: handleEscape(); return true;
  }
  return false;
}

// Undoes one layer per press: the text, then the scope, then the panel itself. With a scope and
// some text, closing takes three presses.
void QuickSearchPanelController::handleEscape() {
  if (!searchField().stringValue().empty()) {
    searchField().setStringValue("");
    rebuildRows();
    selectFirstItemRow();
    if (shown) position(currentAnchor.get());
  } else if (activeScopeID) {
    clearScope();
  } else {
    close(true);
  }
}

void QuickSearchPanelController::controlTextDidChange() {
  // Comes before the rebuild because it may set the scope and shorten the text, and the rebuild
  // reads both.
  promoteScopeIfNeeded();
  rebuildRows();
  selectFirstItemRow();
  if (shown) position(currentAnchor.get());
}

// Turns a scope typed in the text into the active scope and leaves the rest as the query. Nothing
// changes when a scope is already active, when parsing removed nothing from the text, or when no
// current source has that id.
void QuickSearchPanelController::promoteScopeIfNeeded() {
  if (activeScopeID) return;
  const std::string text = searchField().stringValue();
  const QuickSearchScope parsed = parseQuickSearchScope(text);
  if (!parsed.scopeID || parsed.query == text) return;
  const bool offered = std::any_of(sources.begin(), sources.end(),
                                   [&](const SearchSource& source) { return source.spec.id == *parsed.scopeID; });
  if (!offered) return;
  activeScopeID = parsed.scopeID;
  searchField().setStringValue(parsed.query);
}

// The typed text stays and is matched again without the scope.
void QuickSearchPanelController::clearScope() {
  activeScopeID.reset();
  rebuildRows();
  selectFirstItemRow();
  if (shown) position(currentAnchor.get());
}

void QuickSearchPanelController::updateScopeUI() {
  const SearchSource* scoped = nullptr;
  if (activeScopeID) {
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [&](const SearchSource& source) { return source.spec.id == *activeScopeID; });
    // An active scope whose source is absent keeps the unscoped look.
    if (found != sources.end()) scoped = &*found;
  }
  // A scoped look counts as changed each time, since another title can alter the chip's width;
  // going from unscoped to unscoped needs no layout.
  const bool lookChanged = scopedLook_ != (scoped != nullptr) || scoped;
  // Must be set before layoutContent() runs, which reads it to place the field.
  scopedLook_ = scoped != nullptr;
  if (scoped) {
    chip_->label().setStringValue(scoped->spec.title);
    chip_->invalidateIntrinsicContentSize();
    chip_->setHidden(false);
    footer().setStringValue("\u2937 " + scoped->spec.title +
                            " - \u232B or esc to clear   \u00B7   \u21A9 open   \u23181\u20139 pick");
    searchField().setPlaceholderString("Search " + scoped->spec.title);
  } else {
    chip_->setHidden(true);
    footer().setStringValue(kFooter);
    searchField().setPlaceholderString(kPlaceholder);
  }
  if (lookChanged) layoutContent();
}

// --- Table ---

int QuickSearchPanelController::numberOfRows(platform::TableView&) { return static_cast<int>(displayRows.size()); }

// Must agree with the heights summed in desiredBodyHeight(), or the panel would not fit its rows.
double QuickSearchPanelController::heightOfRow(platform::TableView&, int row) {
  if (row >= 0 && row < static_cast<int>(displayRows.size()) &&
      std::holds_alternative<UnifiedSearchRow::Header>(displayRows[static_cast<std::size_t>(row)].row)) {
    return headerHeight;
  }
  return rowHeight;
}

// Refuses headers, and rows whose item can no longer be found.
bool QuickSearchPanelController::shouldSelectRow(platform::TableView&, int row) { return item(row) != nullptr; }

std::unique_ptr<platform::TableRowView> QuickSearchPanelController::rowViewForRow(platform::TableView&, int) {
  return std::make_unique<QuickSearchEmphasizedRowView>();
}

std::unique_ptr<platform::View> QuickSearchPanelController::viewForRow(platform::TableView& table, int row) {
  if (row < 0 || row >= static_cast<int>(displayRows.size())) return nullptr;
  const UnifiedSearchRow& shownRow = displayRows[static_cast<std::size_t>(row)];
  if (const auto* header = std::get_if<UnifiedSearchRow::Header>(&shownRow.row)) {
    std::unique_ptr<platform::View> reused = table.makeView(QuickSearchSectionHeaderCell::reuseID);
    // For a moment both pointers own the same view, so a successful cast must be followed by the
    // release, or the view would be deleted twice. When the cast fails, the first pointer still
    // frees the view and a new cell is made.
    std::unique_ptr<QuickSearchSectionHeaderCell> cell(dynamic_cast<QuickSearchSectionHeaderCell*>(reused.get()));
    if (cell) {
      (void)reused.release();
    } else {
      cell = std::make_unique<QuickSearchSectionHeaderCell>();
    }
    cell->titleText = header->title;
    cell->setNeedsDisplay();
    return cell;
  }
  const auto& entry = std::get<UnifiedSearchRow::Item>(shownRow.row);
  std::unique_ptr<platform::View> reused = table.makeView(QuickSearchRowCell::reuseID);
  // Ownership passes over in the same way as for the header cell.
  std::unique_ptr<QuickSearchRowCell> cell(dynamic_cast<QuickSearchRowCell*>(reused.get()));
  if (cell) {
    (void)reused.release();
  } else {
    cell = std::make_unique<QuickSearchRowCell>();
  }
  // A reused cell still holds another row's values, so the fields are overwritten here, including
  // the icon and the shortcut when this row has none.
  cell->title = entry.title;
  cell->subtitle = entry.subtitle;
  const QuickSearchItem* found = item(row);
  cell->icon = found && found->iconProvider ? found->iconProvider() : nullptr;
  const auto position = std::find(itemRowIndices.begin(), itemRowIndices.end(), row);
  // Numbers count items, not rows: with item rows 1, 2, 4, row 4 is number 3, the one Command-3
  // opens. The tenth item and those after it show no number.
  const int number = static_cast<int>(position - itemRowIndices.begin()) + 1;
  cell->shortcut = position != itemRowIndices.end() && number <= kPickable ? std::optional<int>(number) : std::nullopt;
  cell->setNeedsDisplay();
  return cell;
}
