/*
 * Builds a modal panel that browses folders on disk and ends with chosen paths or a cancel. One
 * folder at a time is loaded into a listing, and table rows are plain indices into it, so a change
 * of folder replaces the listing, the picks and the button states together. Mouse, keyboard and
 * button actions all end in either a move to another folder or a finish. The same selection rules
 * decide which rows can be selected, which are dimmed and when the default button is enabled, so
 * these must change together. The views have to exist before the first folder is loaded.
 */
#include "platform/sim/SimFilePanelWindow.h"

#include "platform/Alert.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/Paths.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/TypeRegistry.h"
#include "platform/sim/AlertLayoutMath.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace sim {
namespace {

constexpr platform::Size kFilePanelSize{560, 420};
// The vertical layout below counts down from the window's top edge, since y grows upwards here.
constexpr double kFilePanelMargin = 20;
// Used for the table's rows and again for the label inside each row, so the two stay in step.
constexpr double kFilePanelRowHeight = 20;
constexpr double kFilePanelFieldHeight = 24;

// The folder as the panel names it: the home as "~".
std::string shownPath(const std::string& folder) {
  // Standardised so that it compares equal to folder paths that went through the same call.
  const std::string home = FolderListing::standardised(platform::Paths::home());
  if (folder == home) return "~";
  // The added "/" stops a sibling from matching: with home "/home/u", "/home/u/docs" becomes
  // "~/docs" while "/home/u2" stays whole. Cutting only the home's length keeps the slash after
  // "~".
  if (home != "/" && folder.starts_with(home + "/")) return "~" + folder.substr(home.size());
  return folder;
}

// Empty text counts as blank too, because all_of is true for an empty range.
bool isBlank(const std::string& text) {
  return std::ranges::all_of(text, [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

// The order matters: goTo writes to the path label, the up button, the table and the default
// button, which are null until build has made them.
FilePanelWindow::FilePanelWindow(FilePanelOptions options) : ModalWindow(kFilePanelSize), options_(std::move(options)) {
  build();
  goTo(options_.folder.empty() ? platform::Paths::home() : options_.folder);
}

FilePanelWindow::~FilePanelWindow() {
  // The table belongs to the view tree held by the base window, which is destroyed after this
  // class's own members, so it must not be left pointing at a delegate that is already gone.
  if (table_) table_->setDelegate(nullptr);
}

void FilePanelWindow::build() {
  auto& ground = setContentView(std::make_unique<ModalGround>());
  const double width = kFilePanelSize.width;
  const double column = width - 2 * kFilePanelMargin;
  // Each block placed from the top lowers this by its height plus a gap. Without a name field or
  // message it goes from 404 to 375 after the path row; a name field takes off another 34, a
  // message 24.
  double top = kFilePanelSize.height - 16;

  if (options_.saving) {
    auto label = platform::TextField::label("Save As:");
    const double labelWidth = label->frame().width();
    label->setFrameOrigin({kFilePanelMargin, top - kFilePanelFieldHeight + 4});
    ground.addSubview(std::move(label));
    auto field = platform::TextField::field(options_.name);
    field->setFrame(platform::Rect::make(kFilePanelMargin + labelWidth + 8, top - kFilePanelFieldHeight,
                                         column - labelWidth - 8, kFilePanelFieldHeight));
    // The callback reaches defaultButton_, which is made further down, so the text must not change
    // through it before build is done.
    field->setOnTextChange([this] { refreshButtons(); });
    nameField_ = &ground.addSubview(std::move(field));
    top -= kFilePanelFieldHeight + 10;
  }
  if (!options_.message.empty()) {
    auto message = platform::TextField::label(options_.message);
    message->setFrame(platform::Rect::make(kFilePanelMargin, top - 16, column, 16));
    ground.addSubview(std::move(message));
    top -= 16 + 8;
  }

  auto up = std::make_unique<platform::Button>("\u2039", [this] { goUp(); });
  up->setFrame(platform::Rect::make(kFilePanelMargin, top - 21, 32, 21));
  up->setToolTip("Enclosing Folder");
  upButton_ = &ground.addSubview(std::move(up));
  auto path = platform::TextField::label("");
  path->setFont(platform::Font{13, platform::FontWeight::bold});
  path->setLineBreakMode(platform::LineBreakMode::truncatingMiddle);
  path->setFrame(platform::Rect::make(kFilePanelMargin + 40, top - 19, column - 40, 17));
  pathLabel_ = &ground.addSubview(std::move(path));
  top -= 21 + 8;

  const double buttonsTop = kFilePanelMargin + AlertLayoutMath::kButtonHeight;
  // The list takes whatever is left: it starts 16 above the bottom buttons and its upper edge
  // lands exactly on top.
  auto scroll = std::make_unique<platform::ScrollView>(
      platform::Rect::make(kFilePanelMargin, buttonsTop + 16, column, top - buttonsTop - 16));
  scroll->setHasVerticalScroller(true);
  auto table = std::make_unique<platform::TableView>();
  table->setStyle(platform::TableStyle::fullWidth);
  table->setRowHeight(kFilePanelRowHeight);
  table->setColumnIdentifier("entry");
  table->setFrameSize({column, 0});
  table->setDelegate(this);
  table->setAction([this] { rowClicked(); });
  // The lambda reads table_ when the click comes, by which time the next statement has set it.
  table->setDoubleAction([this] { openRow(table_->clickedRow()); });
  table_ = &scroll->setDocumentView(std::move(table));
  ground.addSubview(std::move(scroll));

  const std::string prompt = !options_.prompt.empty() ? options_.prompt : options_.saving ? "Save" : "Open";
  auto confirmButton = std::make_unique<platform::Button>(prompt, [this] { confirm(); });
  confirmButton->setKeyEquivalent("\r");
  auto cancel = std::make_unique<platform::Button>("Cancel", [this] { finish(kCancelled); });
  cancel->setKeyEquivalent("\x1b");
  // The widths go in as default button first, then Cancel, and the frames come back in that order.
  const auto row = AlertLayoutMath::flushRightRow(
      width, {AlertLayoutMath::buttonWidth(confirmButton->intrinsicContentSize().width),
              AlertLayoutMath::buttonWidth(cancel->intrinsicContentSize().width)});
  confirmButton->setFrame(row[0]);
  cancel->setFrame(row[1]);
  defaultButton_ = &ground.addSubview(std::move(confirmButton));
  cancelButton_ = &ground.addSubview(std::move(cancel));
  if (options_.saving && options_.canCreateDirectories) {
    auto newFolder = std::make_unique<platform::Button>("New Folder", [this] { makeFolder(); });
    newFolder->setFrame(platform::Rect::make(
        kFilePanelMargin, kFilePanelMargin,
        AlertLayoutMath::buttonWidth(newFolder->intrinsicContentSize().width), AlertLayoutMath::kButtonHeight));
    newFolderButton_ = &ground.addSubview(std::move(newFolder));
  }

  // When saving, the proposed name is selected so that typing replaces it. Otherwise the table
  // takes the focus, which leaves the plain arrow keys to move through the rows.
  if (nameField_) {
    makeFirstResponder(nameField_);
    nameField_->selectText();
  } else {
    makeFirstResponder(table_);
  }
}

// The new listing must be in place before reloadData, as the delegate methods answer from it.
// Picks are row numbers of the old folder and would point at unrelated entries, so they are
// cleared. Pointers got from entry() earlier are dead after this call.
void FilePanelWindow::goTo(const std::string& folder) {
  folder_ = FolderListing::standardised(folder);
  listing_ = FolderListing::list(folder_);
  pathLabel_->setStringValue(shownPath(folder_));
  upButton_->setEnabled(folder_ != "/");
  table_->deselectAll();
  picked_.clear();
  table_->reloadData();
  refreshButtons();
}

void FilePanelWindow::goUp() {
  if (folder_ != "/") goTo(FolderListing::enclosingFolder(folder_));
}

const std::string& FilePanelWindow::pathShown() const { return pathLabel_->stringValue(); }

std::optional<int> FilePanelWindow::rowNamed(const std::string& name) const {
  for (std::size_t i = 0; i < listing_.entries.size(); ++i) {
    if (listing_.entries[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Gives null for -1 (no selection) and for the row that shows a read error when there is no entry
// behind it. The pointer refers into listing_ and lasts only until the next goTo.
const FolderListing::Entry* FilePanelWindow::entry(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= listing_.entries.size()) return nullptr;
  return &listing_.entries[static_cast<std::size_t>(row)];
}

// A save panel's answer comes from the name field, so no listed entry can be chosen there,
// whatever the other options say.
bool FilePanelWindow::canChoose(const FolderListing::Entry& entry) const {
  if (options_.saving) return false;
  return entry.isFolder ? options_.canChooseDirectories : options_.canChooseFiles;
}

void FilePanelWindow::choose(std::vector<std::string> paths) {
  for (auto& path : paths) path = FolderListing::standardised(path);
  // Stored before finish, so that the paths are already there for whoever reacts to the panel
  // ending.
  chosen_ = std::move(paths);
  finish(kChosen);
}

void FilePanelWindow::confirm() {
  const FolderListing::Entry* selected = entry(table_->selectedRow());
  if (options_.saving) {
    // Checked again here, so a refused name cannot get through even if confirm is reached by a way
    // other than the enabled button.
    if (!nameAccepted()) return;
    return choose({FolderListing::child(folder_, savedName())});
  }
  // Only rowClicked can leave more than one pick, and it drops rows without a choosable entry,
  // which is why entry(row) is used without a null check. The set is ordered, so paths come out in
  // list order, not click order.
  if (picked_.size() > 1) {
    std::vector<std::string> paths;
    for (const int row : picked_) paths.push_back(FolderListing::child(folder_, entry(row)->name));
    return choose(std::move(paths));
  }
  if (!selected) {
    // With nothing selected, a panel for folders answers with the folder being shown.
    if (options_.canChooseDirectories) choose({folder_});
    return;
  }
  if (canChoose(*selected)) return choose({FolderListing::child(folder_, selected->name)});
  if (selected->isFolder) goTo(FolderListing::child(folder_, selected->name));
}

// A typed name saves into the folder shown and nowhere else: a "/" (so "../x" and "a/b"), "."
// and ".." are refused, as the system's panel refuses them.
bool FilePanelWindow::nameAccepted() const {
  // The raw text is tested for blanks, because savedName could turn "  " into "  .txt", which is
  // no longer blank. The null check must also come first, as savedName uses the field unchecked.
  if (!nameField_ || isBlank(nameField_->stringValue())) return false;
  return FolderListing::isPlainName(savedName());
}

std::string FilePanelWindow::savedName() const {
  std::string name = nameField_->stringValue();
  // Any dot counts as an extension, so "notes.v2" and ".profile" stay as typed. "report" becomes
  // "report.txt" if "txt" is the first extension found; with no such type it stays bare.
  if (name.find('.') != std::string::npos) return name;
  for (const std::string& type : options_.allowedContentTypes) {
    if (const auto extension = platform::TypeRegistry::preferredExtension(type)) return name + "." + *extension;
  }
  return name;
}

void FilePanelWindow::makeFolder() {
  // Shared with the alert as its accessory view, and held here so the text can still be read after
  // the alert has closed.
  auto field = std::shared_ptr<platform::TextField>(platform::TextField::field("untitled folder"));
  field->setFrame(platform::Rect::make(0, 0, 260, 24));
  platform::Alert ask;
  ask.messageText = "New Folder";
  ask.informativeText = "Name of new folder inside \u201C" + pathLabel_->stringValue() + "\u201D:";
  ask.accessoryView = field;
  ask.buttons = {"Create", "Cancel"};
  // The result is compared with the position in the buttons list: 0 is "Create".
  if (ask.runModal() != 0) return;
  const std::string name = field->stringValue();
  std::string problem;
  if (isBlank(name) || name == "." || name == ".." || name.find('/') != std::string::npos) {
    problem = "The name \u201C" + name + "\u201D can\u2019t be used.";
  } else {
    std::error_code error;
    // False comes back both on failure and when the directory already exists. Only a failure sets
    // the error code, which is how the two messages are told apart.
    if (!std::filesystem::create_directory(FolderListing::child(folder_, name), error)) {
      problem = error ? error.message() : "A folder named \u201C" + name + "\u201D already exists.";
    }
  }
  if (!problem.empty()) {
    platform::Alert failed;
    failed.messageText = "The folder couldn\u2019t be made.";
    failed.informativeText = problem;
    failed.buttons = {"OK"};
    (void)failed.runModal();
    return;
  }
  goTo(FolderListing::child(folder_, name));
}

// Folders are entered even where they could be chosen; choosing one takes the default button. A
// row of -1 does nothing, so callers may pass the selected or clicked row unchecked.
void FilePanelWindow::openRow(int row) {
  const FolderListing::Entry* clicked = entry(row);
  if (!clicked) return;
  if (clicked->isFolder) return goTo(FolderListing::child(folder_, clicked->name));
  if (canChoose(*clicked)) choose({FolderListing::child(folder_, clicked->name)});
}

void FilePanelWindow::refreshButtons() {
  if (options_.saving) {
    defaultButton_->setEnabled(nameAccepted());
    return;
  }
  const FolderListing::Entry* selected = entry(table_->selectedRow());
  // Mirrors confirm: a folder enables the button even when it can't be chosen, since confirm then
  // goes into it.
  defaultButton_->setEnabled(selected ? selected->isFolder || canChoose(*selected) : options_.canChooseDirectories);
}

bool FilePanelWindow::performKeyEquivalent(const platform::Event& event) {
  const std::uint64_t held = event.modifierFlags & platform::ModifierFlag::shiftControlOptionCommand;
  // While a text field has the focus, plain arrows are left to the base class, but the Command
  // shortcuts still work.
  const bool typing = dynamic_cast<platform::TextField*>(firstResponder()) != nullptr;
  if (held == platform::ModifierFlag::command && event.keyCode == platform::KeyCode::upArrow) {
    goUp();
    return true;
  }
  if (held == platform::ModifierFlag::command && event.keyCode == platform::KeyCode::downArrow) {
    openRow(table_->selectedRow());
    return true;
  }
  if (held == 0 && !typing && (event.keyCode == platform::KeyCode::upArrow || event.keyCode == platform::KeyCode::downArrow)) {
    const int rows = static_cast<int>(listing_.entries.size());
    if (rows == 0) return true;
    const int current = table_->selectedRow();
    const int step = event.keyCode == platform::KeyCode::downArrow ? 1 : -1;
    // With no selection, Down starts at the first row and Up at the last. The loop then skips rows
    // that can't be selected: from row 2 of 5 with row 3 refused, Down lands on 4. If 4 is refused
    // too, next becomes 5 and the selection stays on 2.
    int next = current < 0 ? (step > 0 ? 0 : rows - 1) : std::clamp(current + step, 0, rows - 1);
    while (next >= 0 && next < rows && !shouldSelectRow(*table_, next)) next += step;
    if (next >= 0 && next < rows) {
      table_->selectRow(next);
      table_->scrollRowToVisible(next);
    }
    return true;
  }
  return ModalWindow::performKeyEquivalent(event);
}

// Every entry has a row; only the rows in view are made (the table asks for those alone).
int FilePanelWindow::numberOfRows(platform::TableView&) {
  if (listing_.error) return 1;
  return static_cast<int>(listing_.entries.size());
}

// Folders stay selectable in every mode, as they are the way further down; files only where they
// can be chosen.
bool FilePanelWindow::shouldSelectRow(platform::TableView&, int row) {
  const FolderListing::Entry* candidate = entry(row);
  return candidate && (candidate->isFolder || canChoose(*candidate));
}

std::unique_ptr<platform::View> FilePanelWindow::viewForRow(platform::TableView&, int row) {
  std::string text;
  bool dimmed = false;
  if (listing_.error) {
    text = "\u26A0 This folder can\u2019t be read: " + *listing_.error;
    dimmed = true;
  } else if (const FolderListing::Entry* shown = entry(row)) {
    text = std::string(shown->isFolder ? "\U0001F4C1  " : "\U0001F4C4  ") + shown->name;
    dimmed = !shown->isFolder && !canChoose(*shown);
  }
  auto label = platform::TextField::label(text);
  label->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  if (dimmed) label->setTextColor(platform::DynamicColor{platform::NamedColor::tertiaryLabel});
  label->setFrame(platform::Rect::make(6, 2, table_->frame().width() - 12, kFilePanelRowHeight - 4));
  return label;
}

// Depends on the event the desktop is handling at this moment, so it has meaning only inside that
// event's callbacks. Selection changes from keys count as plain.
bool FilePanelWindow::commandClicking() const {
  const auto& event = Desktop::shared().currentEvent();
  return options_.allowsMultipleSelection && event && event->isMouseButtonEvent() &&
         (event->modifierFlags & platform::ModifierFlag::command) != 0;
}

void FilePanelWindow::selectionDidChange(platform::TableView&) {
  // A plain pick (a click, the arrow keys) leaves the selected row picked alone; what a
  // Command-click picks is decided once its click is handled.
  if (!commandClicking()) {
    picked_.clear();
    if (table_->selectedRow() >= 0) picked_.insert(table_->selectedRow());
  }
  refreshButtons();
}

void FilePanelWindow::rowClicked() {
  const int row = table_->clickedRow();
  const FolderListing::Entry* clicked = entry(row);
  if (!commandClicking() || !clicked || !canChoose(*clicked)) return;
  // From {2}, Command-clicking row 5 gives {2, 5}; Command-clicking 2 then leaves {5}. The last
  // pick can't be removed this way. A folder picked by a plain click drops out below if it can't
  // be chosen.
  if (picked_.contains(row) && picked_.size() > 1) {
    picked_.erase(row);
  } else {
    picked_.insert(row);
  }
  // Only entries that can be chosen are picked together.
  std::erase_if(picked_, [this](int picked) { return !entry(picked) || !canChoose(*entry(picked)); });
  // The click may have put the table's selection on the row just taken out, so it moves to the
  // lowest remaining pick. confirm relies on this when a single pick is left.
  if (!picked_.empty() && !picked_.contains(table_->selectedRow())) table_->selectRow(*picked_.begin());
  refreshButtons();
}

// A row that draws the selection's colour while it is one of several picks.
class PickedRowView final : public platform::TableRowView {
 public:
  explicit PickedRowView(std::function<bool()> picked) : picked_(std::move(picked)) {}

 protected:
  void draw(platform::Canvas& canvas) override {
    // Filled before the base class draws, so its drawing comes on top. A selected row is left to
    // the base class.
    if (!isSelected() && picked_()) {
      canvas.fillRect(platform::Rect::make(0, 0, frame().width(), frame().height()),
                      platform::Appearance::resolve(platform::NamedColor::selectedContentBackground, effectiveAppearance()));
    }
    platform::TableRowView::draw(canvas);
  }

 private:
  std::function<bool()> picked_;
};

std::unique_ptr<platform::TableRowView> FilePanelWindow::rowViewForRow(platform::TableView&, int row) {
  // The picks are looked up at each draw, so a row view needn't be rebuilt when they change. A
  // lone pick gets no extra fill, as the table's own selection shows it.
  return std::make_unique<PickedRowView>([this, row] { return picked_.size() > 1 && picked_.contains(row); });
}

}  // namespace sim
