#include "launchers/AppsPanelController.h"

#include "app/AppsPanelRowCell.h"
#include "app/WorkspaceUtilities.h"
#include "platform/Event.h"
#include "platform/SearchField.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"

#include <charconv>

namespace {

std::optional<platform::Icon> pictureIcon(const std::map<std::string, platform::ImageRef>& icons, const std::string& key) {
  const auto found = icons.find(key);
  if (found == icons.end() || !found->second) return std::nullopt;
  return platform::Icon{found->second, false, {}};
}

// "1" to "9" as a number; anything else (including "10" or " 1") as none.
std::optional<int> pickedNumber(const std::string& characters) {
  int value = 0;
  const char* end = characters.data() + characters.size();
  const auto [at, error] = std::from_chars(characters.data(), end, value);
  if (characters.empty() || error != std::errc() || at != end || value < 1 || value > 9) return std::nullopt;
  return value;
}

}  // namespace

AppsPanelController::AppsPanelController()
    : LauncherPanelController(Chrome{"Search Apps", "Apps Settings", "Apps Settings…", "↩ open    ⌘1–9 pick    esc back",
                                     "No Apps Found"}) {
  const platform::WeakRef<AppsPanelController> weak = this;
  // The moves that reach the field do what their keys do in the panel.
  searchField().setCommandHandler([weak](platform::SearchFieldCommand command) {
    AppsPanelController* self = weak.get();
    return self && self->doCommand(command);
  });
}

bool AppsPanelController::doCommand(platform::SearchFieldCommand command) {
  switch (command) {
    case platform::SearchFieldCommand::moveDown: moveDown(); return true;
    case platform::SearchFieldCommand::moveUp: moveUp(); return true;
    case platform::SearchFieldCommand::insertNewline: activateSelected(); return true;
    case platform::SearchFieldCommand::cancelOperation: handleEscape(); return true;
  }
  return false;
}

void AppsPanelController::activateSelected() {
  const int selected = tableView().selectedRow();
  if (selected >= 0 && selected < static_cast<int>(displayRows.size())) activate(selected);
}

void AppsPanelController::moveDown() {
  const int count = static_cast<int>(displayRows.size());
  if (count > 0) selectRow(std::min(count - 1, std::max(tableView().selectedRow(), 0) + 1));
}

void AppsPanelController::moveUp() {
  const int count = static_cast<int>(displayRows.size());
  const int selected = tableView().selectedRow();
  if (count > 0) selectRow(std::min(count - 1, selected >= 2 ? selected - 1 : 0));
}

std::optional<platform::Icon> AppsPanelController::backIcon() {
  if (!backIcon_) {
    backIcon_ = platform::SymbolCatalogue::symbol("chevron.backward", 14);
    if (backIcon_) backIcon_->isTemplate = true;
  }
  return backIcon_;
}

void AppsPanelController::open(platform::View* anchor, std::optional<platform::Uuid> folder,
                               std::optional<platform::Rect> rect) {
  beginOpening(anchor, rect);
  snapshot = snapshotProvider ? std::optional<AppsPanelSnapshot>(snapshotProvider()) : std::nullopt;
  currentFolder.reset();
  if (folder && snapshot && std::ranges::find(snapshot->folders, *folder, &AppFolder::id) != snapshot->folders.end()) {
    currentFolder = folder;
  }
  rebuildRows();
  position(anchor);
  presentPanel(initialSelection());
}

void AppsPanelController::rebuildRows() {
  if (!snapshot) {
    displayRows.clear();
    tableView().reloadData();
    return;
  }
  const std::string& query = searchField().stringValue();
  std::vector<AppsDisplayRow> rows;
  for (auto& row : appsPanelRows(snapshot->folders, snapshot->placement, snapshot->apps, snapshot->running,
                                 currentFolder, query)) {
    AppsDisplayRow display;
    switch (row.kind) {
      case AppsPanelRow::Kind::folder: {
        display.title = row.name;
        const auto icon = snapshot->folderIconByID.find(row.folderID);
        if (icon != snapshot->folderIconByID.end() && icon->second) display.icon = platform::Icon{icon->second, false, {}};
        display.isFolder = true;
        break;
      }
      case AppsPanelRow::Kind::app:
        display.title = row.name;
        display.icon = pictureIcon(snapshot->iconByID, row.bundleID);
        display.isRunning = row.isRunning;
        break;
      case AppsPanelRow::Kind::back:
        display.title = "Back";
        display.icon = backIcon();
        display.isBack = true;
        break;
    }
    display.row = std::move(row);
    rows.push_back(std::move(display));
  }
  displayRows = std::move(rows);
  emptyLabel().setHidden(!displayRows.empty());
  emptyLabel().setStringValue(query.empty() ? "No Apps" : "No Matches");
  tableView().reloadData();
  if (!shown) return;
  const int visible = std::min(static_cast<int>(displayRows.size()), effectiveMaxRows);
  if (visible == 0) {
    setTableHeight(rowHeight);
  } else {
    const double bottom = tableView().rectOfRow(visible - 1).maxY();
    setTableHeight(bottom > 0 ? bottom : visible * rowHeight);
  }
}

int AppsPanelController::initialSelection() const {
  if (displayRows.empty()) return -1;
  return displayRows.front().isBack && displayRows.size() > 1 ? 1 : 0;
}

void AppsPanelController::refreshAfterChange() {
  rebuildRows();
  selectRow(initialSelection());
  if (shown) position(anchorButton.get());
}

void AppsPanelController::controlTextDidChange() { refreshAfterChange(); }

void AppsPanelController::handleEscape() {
  if (!searchField().stringValue().empty()) {
    searchField().setStringValue("");
    refreshAfterChange();
    return;
  }
  if (currentFolder) {
    currentFolder.reset();
    refreshAfterChange();
    return;
  }
  close(true);
}

void AppsPanelController::activate(int index) {
  if (index < 0 || index >= static_cast<int>(displayRows.size())) return;
  const AppsPanelRow row = displayRows[static_cast<std::size_t>(index)].row;
  switch (row.kind) {
    case AppsPanelRow::Kind::app: {
      if (!snapshot) return;
      const auto url = snapshot->urlByID.find(row.bundleID);
      if (url == snapshot->urlByID.end()) return;
      const std::string path = url->second;
      close(false);
      WorkspaceUtilities::openAppOrURL(path);
      return;
    }
    case AppsPanelRow::Kind::folder:
      currentFolder = row.folderID;
      refreshAfterChange();
      return;
    case AppsPanelRow::Kind::back:
      currentFolder.reset();
      refreshAfterChange();
      return;
  }
}

bool AppsPanelController::handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) {
  const std::uint64_t held = modifierFlags & platform::ModifierFlag::shiftControlOptionCommand;
  const int count = static_cast<int>(displayRows.size());
  if (held != 0) {
    if (held != platform::ModifierFlag::command) return false;
    const auto number = pickedNumber(characters);
    if (!number) return false;
    // Past the last row the pick is swallowed, so it cannot reach anything else.
    if (*number <= count) activate(*number - 1);
    return true;
  }
  switch (keyCode) {
    case platform::KeyCode::returnKey:
    case platform::KeyCode::keypadEnter:
      activateSelected();
      return true;
    case platform::KeyCode::escape:
      handleEscape();
      return true;
    case platform::KeyCode::downArrow:
      moveDown();
      return true;
    case platform::KeyCode::upArrow:
      moveUp();
      return true;
    default:
      return false;
  }
}

void AppsPanelController::rowDoubleClicked() { activate(tableView().clickedRow()); }

void AppsPanelController::fillCell(AppsPanelRowCell& cell, int index) {
  const AppsDisplayRow& display = displayRows[static_cast<std::size_t>(index)];
  cell.title = display.title;
  cell.icon = display.icon;
  cell.isRunning = display.isRunning;
  cell.isFolder = display.isFolder;
  cell.isBack = display.isBack;
  cell.isHeader = false;
  cell.shortcut = appsPanelShortcut(index, display.row);
  cell.subtitle.reset();
  cell.brightSubtitle = false;
  cell.isSeparator = false;
  cell.isDisabled = false;
  cell.tintsTemplateIcon = false;
  cell.isChecked = false;
  cell.showsChevron = false;
}

void AppsPanelController::menuNeedsUpdate(platform::Menu& menu) {
  menu.removeAllItems();
  const int clicked = tableView().clickedRow();
  if (clicked < 0 || clicked >= static_cast<int>(displayRows.size()) || !snapshot || !appContextMenu) return;
  const AppsPanelRow& row = displayRows[static_cast<std::size_t>(clicked)].row;
  if (row.kind != AppsPanelRow::Kind::app) return;
  const auto url = snapshot->urlByID.find(row.bundleID);
  if (url == snapshot->urlByID.end()) return;
  appContextMenu(menu, row.bundleID, url->second);
}
