#include "notes/NotesPanelController.h"

#include "app/AppsPanelEmphasizedRowView.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/FloatingPanelStyle.h"
#include "app/FrostMask.h"
#include "app/PanelSolidBase.h"
#include "launchers/LauncherPanelMath.h"
#include "notes/NotesAccessOffView.h"
#include "notes/NotesPanel.h"
#include "notes/NotesPanelRowCell.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/InputState.h"
#include "platform/Pasteboard.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr double kCornerRadius = 12;
constexpr double kContentHeight = 320;
constexpr double kSearchTop = 10;
constexpr double kSearchHeight = 28;
constexpr double kSideInset = 12;
constexpr double kSettingsSide = 22;
constexpr double kSettingsGap = 6;
constexpr double kSeparatorGap = 9;
constexpr double kFooterGap = 6;
constexpr double kFooterBottom = 8;
constexpr double kListInset = 16;
constexpr int kShortcutRows = 9;

class SeparatorLine : public platform::View {
 public:
  SeparatorLine() : View(platform::Rect::make(0, 0, 360, 1)) { setAutoresizingMask(platform::Autoresizing::widthSizable); }

 protected:
  void draw(platform::Canvas& canvas) override {
    canvas.fillRect(platform::Rect::make(0, 0, frame().width(), 1),
                    platform::DynamicColor(platform::NamedColor::separator).resolve(effectiveAppearance()));
  }
};

// A whole decimal integer with an optional sign ("+5" is 5); none for anything else.
std::optional<int> decimalInteger(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool isBlankQuery(const std::string& query) {
  return query.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

NotesPanelController::NotesPanelController() {
  const platform::WeakRef<NotesPanelController> weak = this;

  auto search = std::make_unique<platform::SearchField>();
  search->setPlaceholderString("Search Notes");
  search->setFont(platform::Font{15});
  search->setOnTextChange([weak] {
    if (NotesPanelController* self = weak.get()) self->controlTextDidChange();
  });
  search->setCommandHandler([weak](platform::SearchFieldCommand command) {
    NotesPanelController* self = weak.get();
    return self && self->handleSearchCommand(command);
  });
  searchField_ = search.get();
  ownedSearchField_ = std::move(search);

  auto settings = std::make_unique<platform::Button>();
  settings->setImage(platform::SymbolCatalogue::symbol("gearshape", 15));
  settings->setAccessibilityLabel("Notes Settings");
  settings->setImagePosition(platform::ImagePosition::imageOnly);
  settings->setBordered(false);
  settings->setBezelStyle(platform::BezelStyle::regularSquare);
  settings->setToolTip("Notes Settings\u2026");
  settings->setContentTintColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  settings->setAction([weak] {
    if (NotesPanelController* self = weak.get()) self->openSettingsTapped();
  });
  settingsButton_ = settings.get();
  ownedSettingsButton_ = std::move(settings);

  auto table = std::make_unique<platform::TableView>();
  table->setColumnIdentifier("row");
  table->setRowHeight(rowHeight);
  table->setBackgroundColor(platform::Color::clear());
  table->setSelectionHighlightStyle(platform::SelectionHighlightStyle::regular);
  table->setIntercellSpacing(platform::Size{0, 0});
  table->setDelegate(this);
  table->setDoubleAction([weak] {
    if (NotesPanelController* self = weak.get()) self->rowDoubleClicked();
  });
  auto menu = std::make_unique<platform::Menu>();
  menu->setDelegate(this);
  table->setMenu(std::move(menu));
  table->setRefusesFirstResponder(true);

  auto scroll = std::make_unique<platform::ScrollView>(platform::Rect::make(0, 0, panelWidth, tableHeight_));
  scroll->setHasVerticalScroller(true);
  scroll->setDrawsBackground(false);
  scroll->setAutomaticallyAdjustsContentInsets(false);
  table_ = &scroll->setDocumentView(std::move(table));
  scroll_ = scroll.get();

  auto empty = platform::TextField::label("No Notes");
  empty->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  empty->setAlignment(platform::TextAlignment::center);
  emptyLabel_ = empty.get();

  auto accessOff = std::make_unique<NotesAccessOffView>(platform::TextLayout::kSystemFontSize);
  accessOff->onOpenSettings = [weak] {
    if (NotesPanelController* self = weak.get()) self->close(false);
  };
  accessOff_ = accessOff.get();

  auto container = std::make_unique<platform::View>(platform::Rect::make(0, 0, panelWidth, tableHeight_));
  container->addSubview(std::move(scroll));
  container->addSubview(std::move(empty));
  container->addSubview(std::move(accessOff));
  container_ = container.get();
  ownedContainer_ = std::move(container);

  auto footer = platform::TextField::label(kFooterText);
  footer->setFont(platform::Font{11});
  footer->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  footer->setAlignment(platform::TextAlignment::center);
  footer_ = footer.get();
  ownedFooter_ = std::move(footer);

  ownedTopLine_ = std::make_unique<SeparatorLine>();
  ownedBottomLine_ = std::make_unique<SeparatorLine>();
}

NotesPanelController::~NotesPanelController() {
  removeMonitors();
  if (panel_) panel_->setDelegate(nullptr);
}

platform::VisualEffectView& NotesPanelController::content() {
  buildContent();
  return *content_;
}

NotesPanel& NotesPanelController::panel() {
  buildContent();
  return *panel_;
}

void NotesPanelController::buildContent() {
  if (content_) return;
  auto content = std::make_unique<platform::VisualEffectView>(platform::Rect::make(0, 0, panelWidth, kContentHeight));
  content->setMaterial(platform::VisualMaterial::popover);
  content->setBlendingMode(platform::BlendingMode::behindWindow);
  content->setState(platform::VisualEffectState::active);
  content->setWantsLayer(true);
  content->layer().cornerRadius = kCornerRadius;
  content->layer().masksToBounds = true;
  content->setMaskImage(FrostMask::image(kCornerRadius).roundedMask());
  content->addSubviewAtBack(std::make_unique<PanelSolidBase>(content->bounds()));
  content->addSubview(std::move(ownedSearchField_));
  content->addSubview(std::move(ownedSettingsButton_));
  topLine_ = &content->addSubview(std::move(ownedTopLine_));
  content->addSubview(std::move(ownedContainer_));
  bottomLine_ = &content->addSubview(std::move(ownedBottomLine_));
  content->addSubview(std::move(ownedFooter_));
  content_ = content.get();

  panel_ = std::make_unique<NotesPanel>(platform::Rect::make(0, 0, panelWidth, kContentHeight),
                                        platform::WindowStyle::nonactivatingPanel |
                                            platform::WindowStyle::fullSizeContentView);
  panel_->controllerRef = this;
  panel_->setDelegate(this);
  FloatingPanelStyle::apply(*panel_, true);
  panel_->setContentView(std::move(content));
  layoutContent();
}

// The frames the layout constraints give, from the top down (the content is not flipped).
void NotesPanelController::layoutContent() {
  if (!content_) return;
  const double footerHeight = footer_->intrinsicContentSize().height;
  const double height =
      kSearchTop + kSearchHeight + kSeparatorGap + 1 + tableHeight_ + 1 + kFooterGap + footerHeight + kFooterBottom;
  content_->setFrameSize(platform::Size{panelWidth, height});
  const double searchY = height - kSearchTop - kSearchHeight;
  const double settingsX = panelWidth - kSideInset - kSettingsSide;
  searchField_->setFrame(platform::Rect::make(kSideInset, searchY, settingsX - kSettingsGap - kSideInset, kSearchHeight));
  settingsButton_->setFrame(
      platform::Rect::make(settingsX, searchY + (kSearchHeight - kSettingsSide) / 2, kSettingsSide, kSettingsSide));
  const double topLineY = searchY - kSeparatorGap - 1;
  topLine_->setFrame(platform::Rect::make(0, topLineY, panelWidth, 1));
  const double containerY = topLineY - tableHeight_;
  container_->setFrame(platform::Rect::make(0, containerY, panelWidth, tableHeight_));
  scroll_->setFrame(platform::Rect::make(0, 0, panelWidth, tableHeight_));
  const double innerWidth = panelWidth - 2 * kListInset;
  const platform::Size label = emptyLabel_->intrinsicContentSize();
  emptyLabel_->setFrame(platform::Rect::make(kListInset, (tableHeight_ - label.height) / 2, innerWidth, label.height));
  accessOff_->setFrameSize(platform::Size{innerWidth, accessOff_->frame().height()});
  accessOff_->layout();
  const double offHeight = accessOff_->fittingSize().height;
  accessOff_->setFrame(platform::Rect::make(kListInset, (tableHeight_ - offHeight) / 2, innerWidth, offHeight));
  accessOff_->layout();
  bottomLine_->setFrame(platform::Rect::make(0, containerY - 1, panelWidth, 1));
  footer_->setFrame(platform::Rect::make(kSideInset, kFooterBottom, panelWidth - 2 * kSideInset, footerHeight));
  if (!content_->subviews().empty()) content_->subviews().front()->setFrame(content_->bounds());
}

void NotesPanelController::rebuildRows() {
  const std::string query = searchField_->stringValue();
  const std::vector<NotesRow> rows = rowsProvider ? rowsProvider(query) : std::vector<NotesRow>{};
  displayRows.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NotesRow& row = rows[i];
    displayRows.push_back(NotesPanelDisplayRow{row.id, row.title, row.preview, row.locked,
                                               i < kShortcutRows ? std::optional<int>(static_cast<int>(i) + 1)
                                                                 : std::nullopt});
  }
  const bool loading = loadingProvider && loadingProvider();
  const bool denied = displayRows.empty() && !loading && deniedProvider && deniedProvider();
  emptyLabel_->setHidden(!displayRows.empty() || denied);
  accessOff_->setHidden(!denied);
  emptyLabel_->setStringValue(emptyMessage(query));
  table_->reloadData();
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
  const int shownRows = std::min(std::max(count, 1), maxVisibleRows);
  if (table_->numberOfRows() == 0) return shownRows * rowHeight;
  return shownRows * rowHeight + 2 * std::max(0.0, table_->rectOfRow(0).minY());
}

void NotesPanelController::reloadRows() {
  if (!shown) return;
  const int selected = table_->selectedRow();
  std::optional<std::string> remembered;
  if (selected >= 0 && selected < static_cast<int>(displayRows.size())) {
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

void NotesPanelController::selectRow(int index) {
  if (index >= 0 && index < static_cast<int>(displayRows.size())) {
    table_->selectRow(index);
    table_->scrollRowToVisible(index);
    return;
  }
  table_->deselectAll();
}

void NotesPanelController::moveSelection(int by) {
  const int count = static_cast<int>(displayRows.size());
  if (count == 0) return;
  int current = table_->selectedRow();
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

void NotesPanelController::activateSelected() { openRow(table_->selectedRow()); }

void NotesPanelController::rowDoubleClicked() { openRow(table_->clickedRow()); }

void NotesPanelController::handleEscape() {
  if (searchField_->stringValue().empty()) {
    close(true);
    return;
  }
  searchField_->setStringValue("");
  rebuildRows();
  selectRow(displayRows.empty() ? -1 : 0);
  if (shown) position(anchorButton.get());
}

void NotesPanelController::controlTextDidChange() {
  rebuildRows();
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
  const std::uint64_t held = modifierFlags & platform::ModifierFlag::deviceIndependent;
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

void NotesPanelController::openSettingsTapped() {
  close(false);
  if (onOpenSettings) onOpenSettings();
}

void NotesPanelController::menuNeedsUpdate(platform::Menu& menu) { fillContextMenu(menu, table_->clickedRow()); }

void NotesPanelController::fillContextMenu(platform::Menu& menu, int row) {
  menu.removeAllItems();
  if (row < 0 || row >= static_cast<int>(displayRows.size())) return;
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

void NotesPanelController::close(bool restoreFocus) {
  if (!shown) return;
  shown = false;
  isClosing = true;
  removeMonitors();
  if (panel_) panel_->orderOut();
  if (restoreFocus && previousApp) platform::Workspace::activate(*previousApp);
  isClosing = false;
}

void NotesPanelController::windowDidResignKey(platform::Window&) {
  if (shown && !isClosing && !contextMenuOpen) close(true);
}

std::unique_ptr<platform::TableRowView> NotesPanelController::rowViewForRow(platform::TableView&, int) {
  return std::make_unique<AppsPanelEmphasizedRowView>();
}

std::unique_ptr<platform::View> NotesPanelController::viewForRow(platform::TableView& table, int row) {
  std::unique_ptr<platform::View> reused = table.makeView(NotesPanelRowCell::kReuseIdentifier);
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
    cell->shortcut = display.shortcut;
  }
  cell->setNeedsDisplay();
  return cell;
}

std::optional<platform::Screen> NotesPanelController::screenForPointer() const {
  return LauncherPanelMath::screenForPointer(platform::Screens::all(), platform::Screens::main(),
                                             platform::InputState::mouseLocation());
}

void NotesPanelController::position(platform::View* anchor) {
  buildContent();
  tableHeight_ = listHeight();
  layoutContent();
  const platform::Size size{panelWidth, content_->frame().height()};
  const std::optional<platform::Screen> pointerScreen = screenForPointer();
  std::optional<platform::Rect> anchorFrame;
  if (anchor && anchor->window()) {
    anchorFrame = DodiRerDrawnAnchor::openRect(anchor).value_or(anchor->convertToScreen(anchor->bounds()));
  }
  const platform::Rect pointerVisible = pointerScreen ? pointerScreen->visibleFrame : platform::Rect{};
  platform::Point origin = LauncherPanelMath::unclampedOrigin(anchorFrame, pointerVisible, size);
  std::optional<platform::Screen> clamping = DodiRerDrawnAnchor::screen(anchor);
  if (!clamping) clamping = pointerScreen;
  if (clamping) origin = LauncherPanelMath::clampedOrigin(origin, size, clamping->visibleFrame);
  panel_->setFrame(platform::Rect{origin, size}, true);
}

void NotesPanelController::open(platform::View* anchor) {
  const auto front = platform::Workspace::frontmostApplication();
  previousApp = front ? std::optional<pid_t>(front->processIdentifier) : std::nullopt;
  anchorButton = anchor;
  buildContent();
  searchField_->setStringValue("");
  shown = true;
  rebuildRows();
  selectRow(displayRows.empty() ? -1 : 0);
  position(anchor);
  panel_->makeKeyAndOrderFront();
  panel_->orderFrontRegardless();
  (void)panel_->makeFirstResponder(searchField_);
  installMonitors();
}

void NotesPanelController::installMonitors() {
  removeMonitors();
  const platform::WeakRef<NotesPanelController> weak = this;
  const platform::EventMask clicks =
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
  // A click in another application closes the panel and gives the focus back.
  clickOutsideMonitor = platform::EventMonitor::addGlobal(clicks, [weak](const platform::Event&) {
    NotesPanelController* self = weak.get();
    if (self && self->shown && !self->contextMenuOpen) self->close(true);
  });
  keyMonitor = platform::EventMonitor::addLocal(
      platform::eventMask(platform::EventType::keyDown), [weak](const platform::Event& event) -> std::optional<platform::Event> {
        NotesPanelController* self = weak.get();
        if (!self || !self->shown || !self->panel_) return event;
        if (static_cast<std::uint32_t>(event.windowNumber) != self->panel_->windowNumber()) return event;
        if (self->handleNavKey(event.keyCode, event.modifierFlags, event.characters)) return std::nullopt;
        return event;
      });
}

void NotesPanelController::removeMonitors() {
  for (auto* token : {&clickOutsideMonitor, &localClickMonitor, &keyMonitor}) {
    if (*token) platform::EventMonitor::remove(**token);
    token->reset();
  }
}
