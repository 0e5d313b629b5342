/*
 * Drives the folder browser: it captures a folder's entries and icons, turns them with the search
 * text into display rows, and acts on keys, clicks and drags over those rows. Every change of
 * folder sets `currentURL`, then runs `captureDirectory`, which asks the providers, then
 * `rebuildRows`, which works from what was captured. Keyboard and mouse meet in `activate`, which
 * enters a folder, opens a file or runs a command row. `navStack` holds the folders to go back to,
 * the latest last. The flags for a drag, a preview or a context menu keep the panel open while
 * another window has the keyboard.
 */
#include "launchers/FoldersPanelController.h"

#include "app/AppSettings.h"
#include "app/AppsPanelRowCell.h"
#include "app/FloatingListPanel.h"
#include "app/TextTrim.h"
#include "app/WorkspaceUtilities.h"
#include "launchers/FoldersPath.h"
#include "launchers/FoldersTableView.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/MetadataQuery.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"
#include "platform/SearchField.h"
#include "platform/SharedApplication.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/Workspace.h"

#include <charconv>
#include <cmath>

namespace {

constexpr const char* kPlaceholder = "Search Files";
constexpr const char* kFooter = "↩ open   space look   ⇧↩ everywhere   ⌘1–9 pick   esc back";
constexpr double kIconSide = 32;

// "1" to "9" as a number; anything else as none.
std::optional<int> pickedNumber(const std::string& characters) {
  int value = 0;
  const char* end = characters.data() + characters.size();
  // The whole text must be one number: "5" gives 5, while "5a" stops before the end and "12" is
  // out of range, so both give none.
  const auto [at, error] = std::from_chars(characters.data(), end, value);
  if (characters.empty() || error != std::errc() || at != end || value < 1 || value > 9) return std::nullopt;
  return value;
}

std::vector<FoldersPanelEntry> entries(const std::vector<FoldersNamedURL>& named) {
  std::vector<FoldersPanelEntry> out;
  out.reserve(named.size());
  for (const auto& entry : named) out.push_back({entry.name, entry.url});
  return out;
}

}  // namespace

FoldersPanelController::FoldersPanelController()
    : LauncherPanelController(Chrome{kPlaceholder, "Folders Settings", "Folders Settings…", kFooter, "Empty Folder", true},
                              std::make_unique<FoldersTableView>()),
      currentURL(platform::Paths::home()) {
  // The cast holds because the table handed to the base just above is a FoldersTableView. The
  // pointer only borrows it.
  foldersTable_ = &static_cast<FoldersTableView&>(tableView());
  // The handlers hold a weak reference and check it on each call, so one that runs after the
  // controller is gone does nothing.
  const platform::WeakRef<FoldersPanelController> weak = this;
  foldersTable_->setAction([weak] {
    if (FoldersPanelController* self = weak.get()) self->rowClicked();
  });
  foldersTable_->onHoverRow = [weak](int row) {
    if (FoldersPanelController* self = weak.get()) self->hoverSelect(row);
  };
  // Files leave as copies; inside this program a drop does nothing.
  foldersTable_->setDraggingSourceOperationMask(platform::DragOperation::copy, false);
  foldersTable_->setDraggingSourceOperationMask(platform::DragOperation::none, true);
  auto menu = std::make_unique<platform::Menu>();
  menu->setDelegate(this);
  foldersTable_->setMenu(std::move(menu));
  // True tells the field that the command was dealt with here. The arrows thus move the selection
  // in the list while the typing stays in the field.
  searchField().setCommandHandler([weak](platform::SearchFieldCommand command) {
    FoldersPanelController* self = weak.get();
    if (!self) return false;
    switch (command) {
      case platform::SearchFieldCommand::moveDown: self->moveSelection(1); return true;
      case platform::SearchFieldCommand::moveUp: self->moveSelection(-1); return true;
      case platform::SearchFieldCommand::insertNewline: self->activateSelected(); return true;
      case platform::SearchFieldCommand::cancelOperation: self->handleEscape(); return true;
    }
    return false;
  });
}

FoldersPanelController::~FoldersPanelController() {
  stopGlobalQuery();
  // The shared preview keeps plain pointers to this controller and its panel: it is handed back
  // while both still live, so it never calls into them once they are gone.
  if (platform::QuickLookPanel::sharedExists()) {
    platform::QuickLookPanel* preview = platform::QuickLookPanel::shared();
    const bool ours = preview->dataSource == this || preview->delegate == this;
    if (ours && preview->isVisible()) preview->orderOut();
    if (preview->dataSource == this) preview->dataSource = nullptr;
    if (preview->delegate == this) preview->delegate = nullptr;
  }
}

// The outer optional says whether the catalogue has been asked, the inner one whether it had the
// symbol. An empty slot leads to a lookup; a slot holding an empty icon does not lead to another.
std::optional<platform::Icon> FoldersPanelController::lazySymbol(std::optional<std::optional<platform::Icon>>& slot,
                                                                 const char* name) {
  // Asked once: a symbol the system lacks stays absent.
  if (!slot) {
    auto icon = platform::SymbolCatalogue::symbol(name, 14);
    if (icon) icon->isTemplate = true;
    slot = icon;
  }
  return *slot;
}

std::string FoldersPanelController::rootURL() const { return rootProvider ? rootProvider() : platform::Paths::home(); }

bool FoldersPanelController::isFilteringNow() const {
  return !TextTrim::whitespace(searchField().stringValue()).empty();
}

// The mode is cleared before the rows are rebuilt, since `rebuildRows` picks the subtitle style
// from it. The search text stays, so the list falls back to the current folder filtered by the
// same text.
void FoldersPanelController::leaveGlobalSearch() {
  globalMode = false;
  resetSearchChrome();
  stopGlobalQuery();
  refreshAfterChange();
  kickRecursiveSearch();
}

void FoldersPanelController::resetSearchChrome() {
  searchField().setPlaceholderString(kPlaceholder);
  footer().setStringValue(kFooter);
}

// --- Opening and closing ---

void FoldersPanelController::open(platform::View* anchor, std::optional<platform::Rect> rect) {
  beginOpening(anchor, rect);
  currentURL = rootURL();
  navStack.clear();
  globalMode = false;
  resetSearchChrome();
  captureDirectory();
  rebuildRows();
  position(anchor);
  presentPanel(initialSelection());
}

void FoldersPanelController::close(bool restoreFocus) {
  // A second call does nothing, so several paths may ask for a close without checking first.
  if (!shown) return;
  cancelRecursiveSearch();
  // A shown preview goes with the panel, also one this panel no longer controls.
  if (platform::QuickLookPanel::sharedExists()) {
    platform::QuickLookPanel* preview = platform::QuickLookPanel::shared();
    if (preview->isVisible()) preview->orderOut();
  }
  quickLookActive = false;
  LauncherPanelController::close(restoreFocus);
}

// --- Listing and rows ---

platform::Icon FoldersPanelController::iconFor(const std::string& path) {
  const platform::ImageRef shared = platform::Workspace::iconForFile(path);
  if (!shared) return platform::Icon{};
  // Keyed by the address of the workspace's picture: files that share one picture share one copy,
  // so a folder of 500 alike files needs a single drawing.
  auto& copy = copiedIcons_[shared.get()];
  if (!copy) {
    constexpr double kScale = 2;
    // The canvas is 64 by 64 pixels at scale 2, and the picture is drawn into it in points, 32 by
    // 32.
    platform::Canvas canvas(static_cast<int>(kIconSide * kScale), static_cast<int>(kIconSide * kScale), kScale);
    canvas.drawImage(*shared, platform::Rect::make(0, 0, kIconSide, kIconSide));
    copy = canvas.finish();
  }
  return platform::Icon{copy, false, {}};
}

// Takes a snapshot that later filtering reuses, so typing does not ask the providers again.
// Without an entries provider the listing is empty. Both icon caches are emptied first and so
// never outlast one listing.
void FoldersPanelController::captureDirectory() {
  Listing listing = entriesProvider ? entriesProvider(currentURL) : Listing{};
  dirFolders = std::move(listing.folders);
  dirFiles = std::move(listing.files);
  iconByPath.clear();
  copiedIcons_.clear();
  for (const auto* list : {&dirFolders, &dirFiles}) {
    for (const auto& entry : *list) iconByPath[entry.url] = iconFor(entry.url);
  }
  if (atRoot() && quickAccessProvider) {
    QuickAccess quick = quickAccessProvider();
    quickFavorites = std::move(quick.favorites);
    quickRecents = std::move(quick.recents);
    for (const auto* list : {&quickFavorites, &quickRecents}) {
      for (const auto& entry : *list) iconByPath[entry.url] = iconFor(entry.url);
    }
  } else {
    // Away from the root the old quick-access lists must go, as `rebuildRows` passes on whatever
    // they hold.
    quickFavorites.clear();
    quickRecents.clear();
  }
}

// Both paths are standardized first, so two spellings of one folder compare equal. With no root
// provider the current folder is compared with itself, and every folder counts as the root.
bool FoldersPanelController::atRoot() const {
  const std::string root = rootProvider ? rootProvider() : currentURL;
  return FoldersPath::standardized(currentURL) == FoldersPath::standardized(root);
}

// Builds the rows from the last capture, the back stack and the search text, so it must run after
// any of these changes. It leaves the selection to the caller.
void FoldersPanelController::rebuildRows() {
  FoldersPanelListing listing;
  listing.folders = entries(dirFolders);
  listing.files = entries(dirFiles);
  // Without a provider, folders come first.
  listing.filesFirst = filesFirstProvider && filesFirstProvider();
  listing.atRoot = atRoot();
  listing.canGoBack = !navStack.empty();
  listing.favorites = entries(quickFavorites);
  listing.recents = entries(quickRecents);
  const std::string& text = searchField().stringValue();
  const auto rows = foldersPanelRows(listing, text);
  emptyLabel().setStringValue(text.empty() ? "Empty Folder" : "No Matches");
  FoldersSubtitleStyle style = FoldersSubtitleStyle::none();
  if (isFilteringNow()) {
    style = globalMode ? FoldersSubtitleStyle::global(platform::Paths::home())
                       : FoldersSubtitleStyle::relative(FoldersPath::standardized(currentURL));
  }
  renderRows(rows, style);
}

void FoldersPanelController::renderRows(const std::vector<FoldersPanelRow>& rows, const FoldersSubtitleStyle& subtitle) {
  displayRows = foldersDisplayRows(rows, subtitle, [this](const FoldersPanelRow& row) -> std::optional<platform::Icon> {
    switch (row.kind) {
      case FoldersPanelRow::Kind::folder:
      case FoldersPanelRow::Kind::file: {
        auto found = iconByPath.find(row.path);
        // A search can bring rows from outside the captured folder. Their icons are fetched on
        // first need and kept until the next capture.
        if (found == iconByPath.end()) found = iconByPath.emplace(row.path, iconFor(row.path)).first;
        if (!found->second.image) return std::nullopt;
        return found->second;
      }
      case FoldersPanelRow::Kind::back: return lazySymbol(backIcon_, "chevron.backward");
      case FoldersPanelRow::Kind::settings: return lazySymbol(settingsIcon_, "gearshape");
      case FoldersPanelRow::Kind::quit: return lazySymbol(quitIcon_, "power");
      case FoldersPanelRow::Kind::header: break;
    }
    return std::nullopt;
  });
  emptyLabel().setHidden(!displayRows.empty());
  rowHeight = isFilteringNow() ? kFilterRowHeight : kBrowseRowHeight;
  // The new row height and the reload come before the table is measured below, because
  // `heightShowingRows` asks the table where its rows lie.
  tableView().setRowHeight(rowHeight);
  tableView().reloadData();
  if (!shown) return;
  const int count = static_cast<int>(displayRows.size());
  // An empty list still gets the height of one row, which leaves room for the empty label.
  setTableHeight(heightShowingRows(std::min(effectiveMaxRows, std::max(count, 1))));
}

// Uses the lower edge of the last row to show, so the table's own layout counts. If the table
// reports no layout yet, rows times height stands in: 3 browse rows give 3 × 24 = 72.
double FoldersPanelController::heightShowingRows(int count) const {
  const int shownRows = std::min(rowCount(), count);
  if (shownRows < 1) return rowHeight;
  const double bottom = tableView().rectOfRow(shownRows - 1).maxY();
  return bottom > 0 ? bottom : shownRows * rowHeight;
}

// Going deeper passes `push` as true; going back passes false, since pushing the folder just left
// would make Back swing between two folders. Entering the current folder again pushes nothing,
// even under another spelling.
void FoldersPanelController::drillTo(const std::string& url, bool push) {
  if (push && FoldersPath::standardized(url) != FoldersPath::standardized(currentURL)) navStack.push_back(currentURL);
  cancelRecursiveSearch();
  if (globalMode) {
    globalMode = false;
    resetSearchChrome();
  }
  currentURL = url;
  // Cleared before the rows are rebuilt, or the new folder would open filtered by the old text.
  searchField().setStringValue("");
  captureDirectory();
  rebuildRows();
  selectRow(initialSelection());
  if (shown) position(anchorButton.get());
}

// Prefers the first row that is neither Back nor a header: for Back, header, folder it gives 2. An
// empty sub-folder falls to Back, so Return still works there; with headers alone or no rows the
// result is -1.
int FoldersPanelController::initialSelection() const {
  for (int i = 0; i < rowCount(); ++i) {
    const FoldersDisplayRow& row = displayRows[static_cast<std::size_t>(i)];
    if (!row.isBack && !row.isHeader) return i;
  }
  for (int i = 0; i < rowCount(); ++i) {
    if (!displayRows[static_cast<std::size_t>(i)].isHeader) return i;
  }
  return -1;
}

// Gives a path only for folder and file rows; Back, headers and commands have none to act on.
std::optional<std::string> FoldersPanelController::selectedRowPath() const {
  const int selected = tableView().selectedRow();
  if (!isValidRow(selected)) return std::nullopt;
  const FoldersPanelRow& row = displayRows[static_cast<std::size_t>(selected)].row;
  if (row.kind != FoldersPanelRow::Kind::folder && row.kind != FoldersPanelRow::Kind::file) return std::nullopt;
  return row.path;
}

void FoldersPanelController::refreshAfterChange() {
  rebuildRows();
  selectRow(initialSelection());
  if (shown) position(anchorButton.get());
}


// --- Keys ---

bool FoldersPanelController::handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) {
  // Keeps just the four modifiers that matter, so other flag bits, such as caps lock, do not stop
  // a plain key from working.
  const std::uint64_t held = modifierFlags & platform::ModifierFlag::shiftControlOptionCommand;
  if (held != 0) {
    if (held == platform::ModifierFlag::shift) {
      if (keyCode != platform::KeyCode::returnKey && keyCode != platform::KeyCode::keypadEnter) return false;
      enterGlobalSearch();
      return true;
    }
    // Command must be held alone: with Shift, Control or Option added, the key is left to others.
    if (held != platform::ModifierFlag::command || characters.empty()) return false;
    if (const auto number = pickedNumber(characters)) {
      // Swallowed even when no row has that number, so it reaches nothing else.
      for (int i = 0; i < rowCount(); ++i) {
        if (displayRows[static_cast<std::size_t>(i)].shortcut == *number) {
          activate(i);
          break;
        }
      }
      return true;
    }
    if (characters == "y" || characters == "Y") {
      toggleQuickLook();
      return true;
    }
    return false;
  }
  switch (keyCode) {
    case platform::KeyCode::returnKey:
    case platform::KeyCode::keypadEnter:
      activateSelected();
      return true;
    case platform::KeyCode::space:
      toggleQuickLook();
      return true;
    case platform::KeyCode::escape:
      handleEscape();
      return true;
    case platform::KeyCode::downArrow:
      moveSelection(1);
      return true;
    case platform::KeyCode::upArrow:
      moveSelection(-1);
      return true;
    default:
      return false;
  }
}

// Steps over headers and stops at the ends without wrapping. With nothing selected, down starts
// from -1 and so tries row 0 first, and up starts from `count` and tries the last row. If only
// headers lie ahead, the selection stays.
void FoldersPanelController::moveSelection(int by) {
  const int count = rowCount();
  if (count == 0 || by == 0) return;
  const int selected = tableView().selectedRow();
  const int step = by > 0 ? 1 : -1;
  int at = isValidRow(selected) ? selected : (step > 0 ? -1 : count);
  for (at += step; at >= 0 && at < count; at += step) {
    if (!displayRows[static_cast<std::size_t>(at)].isHeader) {
      selectRow(at);
      return;
    }
  }
}

void FoldersPanelController::activateSelected() {
  const int selected = tableView().selectedRow();
  if (isValidRow(selected)) activate(selected);
}

void FoldersPanelController::handleEscape() {
  if (globalMode) {
    leaveGlobalSearch();
    return;
  }
  // Tests the untrimmed text, so a field holding only spaces is cleared first as well.
  if (!searchField().stringValue().empty()) {
    searchField().setStringValue("");
    cancelRecursiveSearch();
    refreshAfterChange();
    return;
  }
  if (!navStack.empty()) {
    // Copied before the pop, which destroys the string on the stack.
    const std::string folder = navStack.back();
    navStack.pop_back();
    drillTo(folder, false);
    return;
  }
  close(true);
}

void FoldersPanelController::activate(int index) {
  if (!isValidRow(index)) return;
  // A copy, not a reference: `drillTo` replaces `displayRows` while the row's path is still in
  // use.
  const FoldersPanelRow row = displayRows[static_cast<std::size_t>(index)].row;
  switch (row.kind) {
    case FoldersPanelRow::Kind::header:
      return;
    case FoldersPanelRow::Kind::folder:
      drillTo(row.path, true);
      return;
    case FoldersPanelRow::Kind::file:
      // The panel goes first and does not restore the earlier focus, which would compete with the
      // file being opened.
      close(false);
      WorkspaceUtilities::openAppOrURL(row.path);
      return;
    case FoldersPanelRow::Kind::back:
      if (navStack.empty()) return;
      {
        const std::string folder = navStack.back();
        navStack.pop_back();
        drillTo(folder, false);
      }
      return;
    case FoldersPanelRow::Kind::settings:
      close(false);
      if (onOpenSettings) onOpenSettings();
      return;
    case FoldersPanelRow::Kind::quit:
      platform::SharedApplication::terminate();
      return;
  }
}

// --- Mouse ---

bool FoldersPanelController::shouldSelectRow(platform::TableView&, int row) {
  // Headers are refused here too, so the table's own selection follows the same rule as the arrow
  // keys.
  return isValidRow(row) && !displayRows[static_cast<std::size_t>(row)].isHeader;
}

void FoldersPanelController::hoverSelect(int row) {
  // While a context menu or preview is up, the pointer must not move the selection away from the
  // row it was opened for.
  if (!shown || contextMenuOpen || quickLookActive || !isValidRow(row)) return;
  if (displayRows[static_cast<std::size_t>(row)].isHeader || tableView().selectedRow() == row) return;
  tableView().selectRow(row);
}

void FoldersPanelController::rowClicked() {
  if (!AppSettings::shared().flag("settings.foldersOpenOnSingleClick", true)) return;
  const int clicked = tableView().clickedRow();
  if (!isValidRow(clicked)) return;
  const auto event = platform::InputState::currentEvent();
  // The later clicks of a double click belong to the double action, except on Back, where
  // every click goes up one more folder.
  if (event && event->clickCount > 1 && !displayRows[static_cast<std::size_t>(clicked)].isBack) return;
  activate(clicked);
}

// With single-click opening on, the first click has already acted, so a double click counts only
// on Back. With it off, the double click is what opens a row.
void FoldersPanelController::rowDoubleClicked() {
  const int clicked = tableView().clickedRow();
  if (!isValidRow(clicked)) return;
  if (AppSettings::shared().flag("settings.foldersOpenOnSingleClick", true) &&
      !displayRows[static_cast<std::size_t>(clicked)].isBack) {
    return;
  }
  activate(clicked);
}

// A context menu, a preview or a drag can take the keyboard from the panel without the user having
// left it, so none of them closes it. `isClosing` stops a close from starting another.
void FoldersPanelController::windowDidResignKey(platform::Window&) {
  if (shown && !isClosing && !contextMenuOpen && !quickLookActive && !draggingActive) close(true);
}

// --- Dragging out ---

std::optional<platform::PasteboardItem> FoldersPanelController::pasteboardWriterForRow(platform::TableView&, int row) {
  if (!isValidRow(row)) return std::nullopt;
  const FoldersPanelRow& entry = displayRows[static_cast<std::size_t>(row)].row;
  if (entry.kind != FoldersPanelRow::Kind::folder && entry.kind != FoldersPanelRow::Kind::file) return std::nullopt;
  std::string path = entry.path;
  // The closing slash marks the URL as a folder's: "/a/b" goes out as "/a/b/".
  if (entry.kind == FoldersPanelRow::Kind::folder && !path.ends_with('/')) path += '/';
  platform::PasteboardItem item;
  item.set(std::string(platform::Pasteboard::typeFileURL), platform::fileURLString(path));
  return item;
}

void FoldersPanelController::draggingSessionWillBegin(platform::TableView&, platform::Point, const std::vector<int>&) {
  // Set for the whole drag, so that `windowDidResignKey` does not close the panel when the pointer
  // moves to another window.
  draggingActive = true;
}

void FoldersPanelController::draggingSessionEnded(platform::TableView&, platform::Point, int) {
  draggingActive = false;
  // A loss of the keyboard during the drag was ignored, so it is made up for here. If the panel
  // still has the keyboard, it stays open.
  if (panel().isKeyWindow()) return;
  const platform::WeakRef<FoldersPanelController> weak = this;
  // Waits for a later turn of the main queue and checks everything again, since by then the panel
  // may have the keyboard back, be closed, be gone or have a new drag under way.
  platform::MainQueue::async([weak] {
    FoldersPanelController* self = weak.get();
    if (!self || !self->shown || self->draggingActive || self->panel().isKeyWindow()) return;
    self->close(false);
  });
}

// --- Cells ---

void FoldersPanelController::fillCell(AppsPanelRowCell& cell, int index) {
  // `index` is not checked here and must be a valid row.
  const FoldersDisplayRow& display = displayRows[static_cast<std::size_t>(index)];
  cell.title = display.title;
  cell.icon = display.icon;
  cell.isFolder = display.isFolder;
  cell.isBack = display.isBack;
  cell.isHeader = display.isHeader;
  cell.shortcut = display.shortcut;
  // An empty subtitle becomes none, so the cell has a single way of having no subtitle.
  cell.subtitle = display.subtitle && !display.subtitle->empty() ? display.subtitle : std::nullopt;
  // These fields have no use in this panel but are still set, so a cell filled before keeps
  // nothing from its former row.
  cell.isRunning = false;
  cell.brightSubtitle = false;
  cell.isSeparator = false;
  cell.isDisabled = false;
  cell.tintsTemplateIcon = false;
  cell.isChecked = false;
  cell.showsChevron = false;
}
