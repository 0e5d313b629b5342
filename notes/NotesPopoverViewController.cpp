// The popover's construction, root view and list screen; the editor screen is in
// NotesPopoverEditor.cpp.
#include "notes/NotesPopoverViewController.h"

#include "app/AppsPanelEmphasizedRowView.h"
#include "app/FirstMouseButton.h"
#include "app/PanelSolidBase.h"
#include "notes/NotesAccessOffView.h"
#include "notes/NotesListRowCell.h"
#include "notes/NotesPreviewTextView.h"
#include "notes/NotesText.h"
#include "platform/Button.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/SeparatorBox.h"
#include "platform/TextField.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <any>

namespace {

// Rows 0 to 8 show the numbers 1 to 9, and later rows show none. This limits only the label;
// openShortcut accepts any number up to the row count.
constexpr int kShortcutRows = 9;
constexpr double kSearchTop = 10;
constexpr double kSearchSide = 12;
constexpr double kSearchHeight = 28;
constexpr double kSeparatorGap = 9;
constexpr double kButtonInset = 10;
constexpr double kButtonGap = 8;
constexpr double kLabelSide = 16;
constexpr double kSmallButtonFont = 11;

}  // namespace

// The font is set before the size is read, because the intrinsic size depends on it.
std::unique_ptr<platform::Button> NotesPopoverViewController::smallPushButton(std::string title) {
  auto button = std::make_unique<FirstMouseButton>(std::move(title));
  button->setBezelStyle(platform::BezelStyle::rounded);
  button->setFont(platform::Font{kSmallButtonFont});
  button->setFrameSize(button->intrinsicContentSize());
  return button;
}

// The root must exist before either screen is built, since both add their container to it. The
// editor is added second and so lies over the list; loadView hides it.
NotesPopoverViewController::NotesPopoverViewController() {
  root_ = std::make_unique<platform::VisualEffectView>(platform::Rect::make(0, 0, width, height));
  buildListScreen();
  buildEditorScreen();
}

// The table holds this controller as its delegate and belongs to a view tree that was given away,
// so it could otherwise call back into a destroyed object.
NotesPopoverViewController::~NotesPopoverViewController() {
  if (tableView_) tableView_->setDelegate(nullptr);
}

// Creates the list screen's views and wires them to this controller. Layout is left to
// layoutListScreen and content to reloadRows.
void NotesPopoverViewController::buildListScreen() {
  // As on the editor screen, handlers go through a weak reference because the views can outlast
  // the controller.
  const platform::WeakRef<platform::ViewController> weakSelf = this;
  auto weak = [weakSelf]() { return static_cast<NotesPopoverViewController*>(weakSelf.get()); };

  auto container = std::make_unique<platform::View>(platform::Rect::make(0, 0, width, height));

  auto search = std::make_unique<platform::SearchField>();
  search->setPlaceholderString("Search Notes");
  search->setFont(platform::Font{15});
  search->setFocusRingType(platform::FocusRingType::none);
  search->setOnTextChange([weak] {
    if (auto* self = weak()) self->controlTextDidChange();
  });
  search->setCommandHandler([weak](platform::SearchFieldCommand command) {
    auto* self = weak();
    return self && self->searchFieldCommand(command);
  });
  searchField_ = &container->addSubview(std::move(search));
  topSeparator_ = &container->addSubview(std::make_unique<platform::SeparatorBox>());

  auto table = std::make_unique<platform::TableView>();
  table->setColumnIdentifier("note");
  table->setBackgroundColor(platform::Color::clear());
  table->setRowHeight(rowHeight);
  table->setIntercellSpacing(platform::Size{0, 0});
  table->setSelectionHighlightStyle(platform::SelectionHighlightStyle::regular);
  // Keeps the keyboard in the search field while rows are clicked. Arrow keys and Return therefore
  // reach the list through searchFieldCommand.
  table->setRefusesFirstResponder(true);
  table->setDelegate(this);
  table->setAction([weak] {
    if (auto* self = weak()) self->rowClicked();
  });
  auto menu = std::make_unique<platform::Menu>();
  // The menu has no items of its own; menuNeedsUpdate fills it for the row that was clicked.
  menu->setDelegate(this);
  table->setMenu(std::move(menu));
  auto scroll = std::make_unique<platform::ScrollView>(platform::Rect::make(0, 0, width, 200));
  scroll->setHasVerticalScroller(true);
  scroll->setDrawsBackground(false);
  tableView_ = &scroll->setDocumentView(std::move(table));
  scrollView_ = &container->addSubview(std::move(scroll));
  bottomSeparator_ = &container->addSubview(std::make_unique<platform::SeparatorBox>());

  auto empty = platform::TextField::label("");
  empty->setFont(platform::Font{13});
  empty->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  empty->setAlignment(platform::TextAlignment::center);
  // The label and the access-off view share the same spot, and reloadRows decides which of them
  // shows.
  empty->setHidden(true);
  emptyLabel_ = &container->addSubview(std::move(empty));

  auto accessOff = std::make_unique<NotesAccessOffView>(13);
  accessOff->onOpenSettings = [weak] {
    auto* self = weak();
    if (self && self->onRequestClose) self->onRequestClose();
  };
  accessOff_ = &container->addSubview(std::move(accessOff));

  auto newNote = smallPushButton(kNewNoteTitle);
  newNote->setAction([weak] {
    if (auto* self = weak()) self->newNote();
  });
  newNoteButton_ = &container->addSubview(std::move(newNote));
  auto openNotes = smallPushButton("Open Notes");
  openNotes->setAction([weak] {
    if (auto* self = weak()) self->openNotesApp();
  });
  openNotesButton_ = &container->addSubview(std::move(openNotes));

  listContainer_ = &root_->addSubview(std::move(container));
}

// Finishes the root, places both screens and hands the tree to the caller. The plain pointers stay
// valid because the views only change owner. root_ is empty afterwards, so this can run only once.
std::unique_ptr<platform::View> NotesPopoverViewController::loadView() {
  // The constructor always makes the root a visual effect view, which is what makes this cast
  // valid.
  auto* effect = static_cast<platform::VisualEffectView*>(root_.get());
  effect->setMaterial(platform::VisualMaterial::popover);
  effect->setBlendingMode(platform::BlendingMode::behindWindow);
  effect->setState(platform::VisualEffectState::active);
  // Goes in at the back so that it lies beneath the two screens already added.
  effect->addSubviewAtBack(std::make_unique<PanelSolidBase>(effect->bounds()));
  layoutListScreen();
  layoutEditorScreen();
  editorContainer_->setHidden(true);
  // A member is not moved by a plain return, so the move has to be written out.
  return std::move(root_);
}

// The frames the list screen's constraints give, measured from the bottom (not flipped).
void NotesPopoverViewController::layoutListScreen() {
  listContainer_->setFrame(platform::Rect::make(0, 0, width, height));
  // With a height of 360 the search field starts at 360 - 10 - 28 = 322, and the separator below
  // it lies at 322 - 9 - 1 = 312.
  const double searchY = height - kSearchTop - kSearchHeight;
  searchField_->setFrame(platform::Rect::make(kSearchSide, searchY, width - 2 * kSearchSide, kSearchHeight));
  const double topSeparatorY = searchY - kSeparatorGap - 1;
  topSeparator_->setFrame(platform::Rect::make(0, topSeparatorY, width, 1));

  const platform::Size newSize = newNoteButton_->intrinsicContentSize();
  const platform::Size openSize = openNotesButton_->intrinsicContentSize();
  newNoteButton_->setFrame(platform::Rect::make(kButtonInset, kButtonInset, newSize.width, newSize.height));
  // Open Notes is centred on the middle of New Note, so the two line up even if their heights
  // differ.
  const double buttonMidY = kButtonInset + newSize.height / 2;
  openNotesButton_->setFrame(
      platform::Rect::make(width - kButtonInset - openSize.width, buttonMidY - openSize.height / 2, openSize.width, openSize.height));
  const double bottomSeparatorY = kButtonInset + newSize.height + kButtonGap;
  bottomSeparator_->setFrame(platform::Rect::make(0, bottomSeparatorY, width, 1));

  const double scrollY = bottomSeparatorY + 1;
  // The list fills the space between the separators. With 20 point buttons the lower separator is
  // at 38, the list starts at 39 and is 312 - 39 = 273 high, just under six rows of 46.
  const double scrollHeight = topSeparatorY - scrollY;
  scrollView_->setFrame(platform::Rect::make(0, scrollY, width, scrollHeight));
  const double midY = scrollY + scrollHeight / 2;
  const double innerWidth = width - 2 * kLabelSide;
  const double labelHeight = emptyLabel_->intrinsicContentSize().height;
  emptyLabel_->setFrame(platform::Rect::make(kLabelSide, midY - labelHeight / 2, innerWidth, labelHeight));
  // The width is set and laid out first so that the fitting height is measured for that width. The
  // second layout then arranges the content in the final frame.
  accessOff_->setFrameSize(platform::Size{innerWidth, accessOff_->frame().height()});
  accessOff_->layout();
  const double offHeight = accessOff_->fittingSize().height;
  accessOff_->setFrame(platform::Rect::make(kLabelSide, midY - offHeight / 2, innerWidth, offHeight));
  accessOff_->layout();
}

// Does nothing for a null view or one not yet in a window, so callers may ask for focus before the
// popover is on screen.
void NotesPopoverViewController::focus(platform::View* view) {
  if (platform::Window* window = view ? view->window() : nullptr) (void)window->makeFirstResponder(view);
}

// Fetches the rows for a query and decides what stands in for an empty list. It is the only place
// that replaces rows, and the selection goes back to the top each time.
void NotesPopoverViewController::reloadRows(const std::string& query) {
  lastQuery = query;
  // The rows are replaced before the table reloads, because the table's delegate calls read their
  // count and content from here.
  rows = rowsProvider ? rowsProvider(query) : std::vector<NotesRow>{};
  tableView_->reloadData();
  if (!rows.empty()) {
    emptyLabel_->setHidden(true);
    accessOff_->setHidden(true);
    // Selecting the first row lets Return open the top match straight after typing.
    selectRow(0);
    return;
  }
  // Loading wins over denied, so the access-off view waits until loading has ended. Neither flag
  // matters when there are rows to show.
  const bool accessOffCase = !loading && denied;
  emptyLabel_->setHidden(accessOffCase);
  accessOff_->setHidden(!accessOffCase);
  if (loading) {
    emptyLabel_->setStringValue("Loading Your Notes\u2026");
  } else if (accessOffCase) {
    emptyLabel_->setStringValue("");
  } else if (!NotesText::trimHorizontal(query).empty()) {
    // Only spaces and tabs make a query blank here; a pasted line break still counts as typed.
    emptyLabel_->setStringValue("No Matching Notes");
  } else {
    emptyLabel_->setStringValue("No Notes Found In Apple Notes");
  }
}

// An index outside the rows is ignored, so the selection stays where it was.
void NotesPopoverViewController::selectRow(int index) {
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  tableView_->selectRow(index);
  tableView_->scrollRowToVisible(index);
}

// Returns to an unfiltered list without saving: it clears currentNoteID and never calls
// leaveOpenNote. A caller that wants unsaved text kept must call that first. With the id gone, a
// load still under way is ignored when it arrives.
void NotesPopoverViewController::resetToList() {
  currentNoteID.reset();
  searchField_->setStringValue("");
  editorContainer_->setHidden(true);
  listContainer_->setHidden(false);
  reloadRows("");
}

bool NotesPopoverViewController::openShortcut(int n) {
  // The number keys refer to the list, so they do nothing while a note is open.
  if (!editorContainer_->isHidden()) return false;
  if (n < 1 || n > static_cast<int>(rows.size())) return false;
  // Shortcuts count from 1 and rows from 0, so shortcut 3 opens rows[2].
  openNote(rows[static_cast<std::size_t>(n - 1)].id);
  return true;
}

void NotesPopoverViewController::rowClicked() {
  const int row = tableView_->clickedRow();
  // A click below the last row gives no valid index and is ignored.
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  openNote(rows[static_cast<std::size_t>(row)].id);
}

// Asks the owner for a new note and opens it. When no id comes back, the list stays as it is.
void NotesPopoverViewController::newNote() {
  if (!onNew) return;
  const std::optional<std::string> id = onNew();
  if (!id) return;
  // An old query could hide the new note on the way back; backToList reads this field and reloads
  // with the empty text.
  searchField_->setStringValue("");
  openNote(*id);
  // Must follow openNote, which clears the mark. leaveOpenNote needs it to recognise a new note
  // left blank.
  createdViaNewNoteID = *id;
}

// Asks for the popover to close even when the application cannot be found; in that case nothing
// more happens.
void NotesPopoverViewController::openNotesApp() {
  if (onRequestClose) onRequestClose();
  const std::optional<std::string> url = platform::Workspace::urlForApplication(kNotesBundleID);
  if (!url) return;
  platform::Workspace::openApplication(*url, platform::OpenConfiguration{}, {});
}

void NotesPopoverViewController::openClickedRow(const platform::MenuItem& item) {
  // The id comes from the item, not from the clicked row, so a list reloaded while the menu is
  // open cannot redirect the action. The pointer form of any_cast gives null for another type
  // where the other form would throw.
  const auto* id = std::any_cast<std::string>(&item.representedObject());
  if (id && onOpenInNotes) onOpenInNotes(*id);
}

// Only passes the id on. The row stays in the list until reloadRows runs again.
void NotesPopoverViewController::deleteClickedRow(const platform::MenuItem& item) {
  const auto* id = std::any_cast<std::string>(&item.representedObject());
  if (id && onDelete) onDelete(*id);
}

void NotesPopoverViewController::controlTextDidChange() { reloadRows(searchField_->stringValue()); }

// Lets the search field steer the list while it keeps the focus. The commands handled here return
// true even when there is nothing to do, such as Return with no row selected.
bool NotesPopoverViewController::searchFieldCommand(platform::SearchFieldCommand command) {
  const int count = static_cast<int>(rows.size());
  switch (command) {
    case platform::SearchFieldCommand::moveDown:
      if (count > 0) {
        const int selected = std::max(tableView_->selectedRow(), 0);
        // Stops at the end without wrapping: with 5 rows, row 3 moves to 4 and row 4 stays at 4.
        selectRow(std::min(selected + 1, count - 1));
      }
      return true;
    case platform::SearchFieldCommand::moveUp:
      if (count > 0) {
        // A selection beyond the rows is capped at the count, so the step up lands on the last
        // row: 7 with 3 rows becomes 3, then 2. Row 0 stays at 0.
        const int selected = std::min(std::max(tableView_->selectedRow(), 0), count);
        selectRow(selected == 0 ? 0 : selected - 1);
      }
      return true;
    case platform::SearchFieldCommand::insertNewline: {
      const int selected = tableView_->selectedRow();
      if (selected >= 0 && selected < count) openNote(rows[static_cast<std::size_t>(selected)].id);
      return true;
    }
    case platform::SearchFieldCommand::cancelOperation:
      // Cancelling takes two steps: the first clears a typed query and shows the full list, the
      // next closes the popover.
      if (!searchField_->stringValue().empty()) {
        searchField_->setStringValue("");
        reloadRows("");
      } else if (onRequestClose) {
        onRequestClose();
      }
      return true;
  }
  return false;
}

std::unique_ptr<platform::View> NotesPopoverViewController::viewForRow(platform::TableView& table, int row) {
  std::unique_ptr<platform::View> reused = table.makeView(NotesListRowCell::kReuseIdentifier);
  // Both pointers refer to the same cell until the release below, which prevents a double delete.
  // If the cast fails, the original pointer still owns the view and destroys it on return.
  std::unique_ptr<NotesListRowCell> cell(dynamic_cast<NotesListRowCell*>(reused.get()));
  if (cell) {
    (void)reused.release();
  } else {
    cell = std::make_unique<NotesListRowCell>();
  }
  if (row >= 0 && row < static_cast<int>(rows.size())) {
    const NotesRow& note = rows[static_cast<std::size_t>(row)];
    cell->titleText = note.title;
    cell->previewText = note.preview;
    // Assigned for every row, including none from the tenth on, because a reused cell may still
    // carry another row's number.
    cell->shortcut = row < kShortcutRows ? std::optional<int>(row + 1) : std::nullopt;
  }
  cell->setNeedsDisplay();
  return cell;
}

std::unique_ptr<platform::TableRowView> NotesPopoverViewController::rowViewForRow(platform::TableView&, int) {
  return std::make_unique<AppsPanelEmphasizedRowView>();
}

void NotesPopoverViewController::menuNeedsUpdate(platform::Menu& menu) {
  // The items are rebuilt each time, since the row and its locked state may differ from the last
  // opening. A click outside the rows leaves the menu empty.
  menu.removeAllItems();
  const int row = tableView_->clickedRow();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  const NotesRow& note = rows[static_cast<std::size_t>(row)];
  const platform::WeakRef<platform::ViewController> weakSelf = this;
  auto weak = [weakSelf]() { return static_cast<NotesPopoverViewController*>(weakSelf.get()); };

  platform::MenuItem& open = menu.addItem("Open In Notes", [weak](platform::MenuItem& item) {
    if (auto* self = weak()) self->openClickedRow(item);
  });
  // The id has to be stored as a std::string, the exact type the handlers cast to; with any other
  // type they would do nothing.
  open.setRepresentedObject(note.id);
  menu.addItem(platform::MenuItem::separator());
  // A locked note gets a disabled item without a handler, so no delete can start from here.
  if (note.locked) {
    menu.addItem("Delete - Unlock In Notes First").setEnabled(false);
    return;
  }
  platform::MenuItem& remove = menu.addItem("Delete Note");
  // The delete sits one level down, so it takes a second deliberate choice.
  auto submenu = std::make_unique<platform::Menu>();
  platform::MenuItem& move = submenu->addItem("Move To Recently Deleted", [weak](platform::MenuItem& item) {
    if (auto* self = weak()) self->deleteClickedRow(item);
  });
  move.setRepresentedObject(note.id);
  remove.setSubmenu(std::move(submenu));
}
