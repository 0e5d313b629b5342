/*
 * Keeps a searchable list of notes under keyboard control: rebuildRows asks rowsProvider for the
 * current query's notes and copies them into displayRows, which the table and the key handling
 * both read. Keys arrive through handleSearchCommand or handleNavKey and end in the same
 * selection, opening and escape methods. After the rows change, the callers select a row and place
 * the panel again, because its height follows the row count. Callbacks act on a note by its id,
 * not its row.
 */
#include "notes/NotesPanelController.h"

#include "notes/NotesAccessOffView.h"
#include "notes/NotesPanelRowCell.h"
#include "notes/NotesText.h"
#include "platform/Event.h"
#include "platform/Pasteboard.h"
#include "platform/SearchField.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr double kListInset = 16;
// rebuildRows numbers this many rows and handleNavKey accepts the same range, so the two have to
// agree.
constexpr int kShortcutRows = 9;

// A whole decimal integer with an optional sign ("+5" is 5); none for anything else.
std::optional<int> decimalInteger(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  int value = 0;
  // from_chars takes no plus sign, hence the strip above. It stops at the first character it
  // cannot use, so the end check turns "5a" into none; a number too large for int gives none too.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Spaces of every kind and tabs make no query; a line break does.
bool isBlankQuery(const std::string& query) { return NotesText::isHorizontalSpaceOnly(query); }

}  // namespace

NotesPanelController::NotesPanelController()
    : FloatingListPanelController(Texts{"Search Notes", "Notes Settings", "Notes Settings\u2026", kFooterText, "No Notes"}, 46,
                                  368) {
  const platform::WeakRef<NotesPanelController> weak = this;
  searchField().setCommandHandler([weak](platform::SearchFieldCommand command) {
    NotesPanelController* self = weak.get();
    return self && self->handleSearchCommand(command);
  });
  auto accessOff = std::make_unique<NotesAccessOffView>(platform::TextLayout::kSystemFontSize);
  accessOff->onOpenSettings = [weak] {
    if (NotesPanelController* self = weak.get()) self->close(false);
  };
  accessOff_ = &tableContainer().addSubview(std::move(accessOff));
}

// The label spans the list inside its insets, and the access-off view stands centred in its place.
void NotesPanelController::layoutList() {
  const double innerWidth = panelWidth - 2 * kListInset;
  const platform::Size label = emptyLabel().intrinsicContentSize();
  emptyLabel().setFrame(platform::Rect::make(kListInset, (tableHeight_ - label.height) / 2, innerWidth, label.height));
  // The width goes in first because the fitting height is read from the laid-out view; the second
  // layout uses the final frame. A 90 pt view in a 138 pt list gets y (138 - 90) / 2 = 24.
  accessOff_->setFrameSize(platform::Size{innerWidth, accessOff_->frame().height()});
  accessOff_->layout();
  const double offHeight = accessOff_->fittingSize().height;
  accessOff_->setFrame(platform::Rect::make(kListInset, (tableHeight_ - offHeight) / 2, innerWidth, offHeight));
  accessOff_->layout();
}

void NotesPanelController::rebuildRows() {
  const std::string query = searchField().stringValue();
  const std::vector<NotesRow> rows = rowsProvider ? rowsProvider(query) : std::vector<NotesRow>{};
  displayRows.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NotesRow& row = rows[i];
    displayRows.push_back(NotesPanelDisplayRow{row.id, row.title, row.preview, row.locked,
                                               i < kShortcutRows ? std::optional<int>(static_cast<int>(i) + 1)
                                                                 : std::nullopt});
  }
  const bool loading = loadingProvider && loadingProvider();
  // Loading wins over denied, and any row wins over both, so the access-off view appears only for
  // an empty list that is not loading. A provider that is not set counts as false.
  const bool denied = displayRows.empty() && !loading && deniedProvider && deniedProvider();
  emptyLabel().setHidden(!displayRows.empty() || denied);
  accessOff_->setHidden(!denied);
  emptyLabel().setStringValue(emptyMessage(query));
  tableView().reloadData();
  // listHeight reads the access-off view's hidden state and the table's row count, so this has to
  // follow the setHidden calls and reloadData.
  if (shown) {
    tableHeight_ = listHeight();
    layoutContent();
  }
}

std::string NotesPanelController::emptyMessage(const std::string& query) const {
  if (loadingProvider && loadingProvider()) return "Loading Your Notes\u2026";
  if (isBlankQuery(query)) return "No Notes In Apple Notes";
  return "No Matching Notes";
}

double NotesPanelController::listHeight() const {
  if (!accessOff_->isHidden()) return kAccessOffListHeight;
  const int count = static_cast<int>(displayRows.size());
  // An empty list keeps the height of one row, and a long one stops at maxVisibleRows. Twelve 46
  // pt rows with the first starting at y 5 give 8 * 46 + 2 * 5 = 378.
  const int shownRows = std::min(std::max(count, 1), maxVisibleRows);
  if (tableView().numberOfRows() == 0) return shownRows * rowHeight;
  return shownRows * rowHeight + 2 * std::max(0.0, tableView().rectOfRow(0).minY());
}

void NotesPanelController::reloadRows() {
  if (!shown) return;
  const int selected = tableView().selectedRow();
  std::optional<std::string> remembered;
  if (selected >= 0 && selected < static_cast<int>(displayRows.size())) {
    // The id is kept and not the index, as a refresh can shift rows: a note at row 2 moves to row
    // 3 when a new one is listed above it. If it is gone, the first row is selected.
    remembered = displayRows[static_cast<std::size_t>(selected)].id;
  }
  rebuildRows();
  int target = displayRows.empty() ? -1 : 0;
  if (remembered) {
    const auto found = std::ranges::find(displayRows, *remembered, &NotesPanelDisplayRow::id);
    if (found != displayRows.end()) target = static_cast<int>(found - displayRows.begin());
  }
  selectRow(target);
  position(anchorButton.get());
}

void NotesPanelController::moveSelection(int by) {
  const int count = static_cast<int>(displayRows.size());
  if (count == 0) return;
  int current = tableView().selectedRow();
  // Without a valid selection the start lies just outside the list, so down lands on row 0 and up
  // on the last row. A step past either end is dropped and does not wrap.
  if (current < 0 || current >= count) current = by > 0 ? -1 : count;
  const int next = current + (by < 0 ? -1 : 1);
  if (next >= 0 && next < count) selectRow(next);
}

void NotesPanelController::openRow(int index) {
  if (index < 0 || index >= static_cast<int>(displayRows.size())) return;
  const std::string id = displayRows[static_cast<std::size_t>(index)].id;
  close(false);
  if (onOpenNote) onOpenNote(id);
}

void NotesPanelController::activateSelected() { openRow(tableView().selectedRow()); }

void NotesPanelController::rowDoubleClicked() { openRow(tableView().clickedRow()); }

void NotesPanelController::handleEscape() {
  // Escape works in two steps: text in the field, even just spaces, is cleared and the rows are
  // asked for again; only an empty field closes the panel.
  if (searchField().stringValue().empty()) {
    close(true);
    return;
  }
  searchField().setStringValue("");
  rebuildRows();
  selectRow(displayRows.empty() ? -1 : 0);
  if (shown) position(anchorButton.get());
}

void NotesPanelController::controlTextDidChange() {
  rebuildRows();
  // Unlike reloadRows, an edit drops the old selection for the first result, so Return opens the
  // top match.
  selectRow(displayRows.empty() ? -1 : 0);
  if (shown) position(anchorButton.get());
}

bool NotesPanelController::handleSearchCommand(platform::SearchFieldCommand command) {
  switch (command) {
    case platform::SearchFieldCommand::moveDown:
      moveSelection(1);
      return true;
    case platform::SearchFieldCommand::moveUp:
      moveSelection(-1);
      return true;
    case platform::SearchFieldCommand::insertNewline:
      activateSelected();
      return true;
    case platform::SearchFieldCommand::cancelOperation:
      handleEscape();
      return true;
  }
  return false;
}

bool NotesPanelController::handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags,
                                        const std::optional<std::string>& characters) {
  // Modifier bits outside these four are ignored. Shift with an arrow, or Command and Shift with a
  // digit, is not claimed.
  const std::uint64_t held = modifierFlags & platform::ModifierFlag::shiftControlOptionCommand;
  if (held == 0) {
    switch (keyCode) {
      case platform::KeyCode::returnKey:
      case platform::KeyCode::keypadEnter:
        activateSelected();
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
  if (held != platform::ModifierFlag::command || !characters) return false;
  const std::optional<int> number = decimalInteger(*characters);
  if (!number || *number < 1 || *number > kShortcutRows) return false;
  // A pick past the last row is still taken, so it reaches nothing else.
  const auto row = std::ranges::find(displayRows, std::optional<int>(*number), &NotesPanelDisplayRow::shortcut);
  if (row != displayRows.end()) openRow(static_cast<int>(row - displayRows.begin()));
  return true;
}

bool NotesPanelController::handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) {
  // The explicit optional selects the other overload; passing the plain string would call this one
  // again without end.
  return handleNavKey(keyCode, modifierFlags, std::optional<std::string>(characters));
}

void NotesPanelController::menuNeedsUpdate(platform::Menu& menu) { fillContextMenu(menu, tableView().clickedRow()); }

void NotesPanelController::fillContextMenu(platform::Menu& menu, int row) {
  menu.removeAllItems();
  if (row < 0 || row >= static_cast<int>(displayRows.size())) return;
  // The items capture the id and not the row, so they still act on the clicked note if the rows
  // are rebuilt while the menu is open.
  const std::string id = displayRows[static_cast<std::size_t>(row)].id;
  const bool locked = displayRows[static_cast<std::size_t>(row)].locked;
  const platform::WeakRef<NotesPanelController> weak = this;
  menu.addItem("Open in Notes", [weak, id](platform::MenuItem&) {
    NotesPanelController* self = weak.get();
    if (!self) return;
    self->close(false);
    if (self->onOpenInNotes) self->onOpenInNotes(id);
  });
  platform::MenuItem& copy = menu.addItem("Copy Text", [weak, id](platform::MenuItem&) {
    NotesPanelController* self = weak.get();
    if (!self || !self->noteTextProvider) return;
    const std::optional<std::string> text = self->noteTextProvider(id);
    // Checked before the pasteboard is touched, so a note without text leaves the earlier
    // clipboard contents in place.
    if (!text || text->empty()) return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    (void)pasteboard.clearContents();
    (void)pasteboard.setString(*text);
  });
  copy.setEnabled(!locked);
  menu.addItem(platform::MenuItem::separator());
  platform::MenuItem& remove = menu.addItem("Delete", [weak, id](platform::MenuItem&) {
    NotesPanelController* self = weak.get();
    if (self && self->onDeleteNote) self->onDeleteNote(id);
  });
  remove.setEnabled(!locked);
}

std::unique_ptr<platform::View> NotesPanelController::viewForRow(platform::TableView& table, int row) {
  std::unique_ptr<platform::View> reused = table.makeView(NotesPanelRowCell::kReuseIdentifier);
  // For a moment two unique_ptrs hold the same cell, so reused must be released or the cell is
  // deleted twice. When the cast fails, reused keeps the view and frees it.
  std::unique_ptr<NotesPanelRowCell> cell(dynamic_cast<NotesPanelRowCell*>(reused.get()));
  if (cell) {
    (void)reused.release();
  } else {
    cell = std::make_unique<NotesPanelRowCell>();
  }
  cell->setIdentifier(NotesPanelRowCell::kReuseIdentifier);
  if (row >= 0 && row < static_cast<int>(displayRows.size())) {
    const NotesPanelDisplayRow& display = displayRows[static_cast<std::size_t>(row)];
    cell->titleText = display.title;
    cell->previewText = display.preview;
    // Assigned even when empty, so a reused cell does not keep the number of its former row.
    cell->shortcut = display.shortcut;
  }
  cell->setNeedsDisplay();
  return cell;
}

void NotesPanelController::position(platform::View* anchor) {
  (void)content();
  // The list is laid out with this height, and the panel's size is then read from the laid-out
  // content, so these steps cannot change places.
  tableHeight_ = listHeight();
  layoutContent();
  place(platform::Size{panelWidth, content().frame().height()}, anchor);
}

void NotesPanelController::open(platform::View* anchor) {
  beginOpening(anchor, std::nullopt);
  // Set before rebuildRows, which measures and lays out the list only while shown is true.
  shown = true;
  rebuildRows();
  selectRow(displayRows.empty() ? -1 : 0);
  position(anchor);
  showWindow();
  installMonitors(false);
}

void NotesPanelController::outsideClick(double) {
  if (shown && !contextMenuOpen) close(true);
}
