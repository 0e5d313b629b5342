#include "launchers/LauncherPanelController.h"

#include "app/AppsPanelEmphasizedRowView.h"
#include "app/AppsPanelRowCell.h"
#include "app/FloatingPanelStyle.h"
#include "app/FrostMask.h"
#include "app/PanelSolidBase.h"
#include "launchers/LauncherPanel.h"
#include "launchers/LauncherPanelMath.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/InputState.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/VisualEffectView.h"
#include "platform/Workspace.h"
#include "settings/FirstMouseButton.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCornerRadius = 12;
constexpr double kScreenSlack = 16;
constexpr double kSearchTop = 10;
constexpr double kSearchHeight = 28;
constexpr double kSideInset = 12;
constexpr double kSettingsSide = 22;
constexpr double kSettingsGap = 6;
constexpr double kSeparatorGap = 9;
constexpr double kFooterGap = 6;
constexpr double kFooterBottom = 8;

// A one-point horizontal line in the separator colour, as a separator box draws it.
class SeparatorLine : public platform::View {
 public:
  SeparatorLine() : View(platform::Rect::make(0, 0, 360, 1)) { setAutoresizingMask(platform::Autoresizing::widthSizable); }

 protected:
  void draw(platform::Canvas& canvas) override {
    canvas.fillRect(platform::Rect::make(0, 0, frame().width(), 1),
                    platform::DynamicColor(platform::NamedColor::separator).resolve(effectiveAppearance()));
  }
};

}  // namespace

LauncherPanelController::LauncherPanelController(Chrome chrome, std::unique_ptr<platform::TableView> ownTable)
    : chrome_(std::move(chrome)) {
  const platform::WeakRef<LauncherPanelController> weak = this;

  auto search = std::make_unique<platform::SearchField>();
  search->setPlaceholderString(chrome_.placeholder);
  search->setFont(platform::Font{15});
  search->setOnTextChange([weak] {
    if (LauncherPanelController* self = weak.get()) self->controlTextDidChange();
  });
  searchField_ = search.get();
  ownedSearchField_ = std::move(search);

  std::unique_ptr<platform::Button> settings =
      chrome_.settingsActsOnFirstClick ? std::make_unique<FirstMouseButton>() : std::make_unique<platform::Button>();
  settings->setImage(platform::SymbolCatalogue::symbol("gearshape", 15));
  settings->setAccessibilityLabel(chrome_.settingsDescription);
  settings->setImagePosition(platform::ImagePosition::imageOnly);
  settings->setBordered(false);
  settings->setBezelStyle(platform::BezelStyle::regularSquare);
  settings->setToolTip(chrome_.settingsToolTip);
  settings->setContentTintColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  settings->setAction([weak] {
    if (LauncherPanelController* self = weak.get()) self->openSettingsTapped();
  });
  settingsButton_ = settings.get();
  ownedSettingsButton_ = std::move(settings);

  std::unique_ptr<platform::TableView> table = ownTable ? std::move(ownTable) : std::make_unique<platform::TableView>();
  table->setColumnIdentifier("row");
  table->setRowHeight(rowHeight);
  table->setBackgroundColor(platform::Color::clear());
  table->setSelectionHighlightStyle(platform::SelectionHighlightStyle::regular);
  table->setIntercellSpacing(platform::Size{0, 0});
  table->setDelegate(this);
  table->setDoubleAction([weak] {
    if (LauncherPanelController* self = weak.get()) self->rowDoubleClicked();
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

  auto empty = platform::TextField::label(chrome_.emptyText);
  empty->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  empty->setAlignment(platform::TextAlignment::center);
  emptyLabel_ = empty.get();

  auto container = std::make_unique<platform::View>(platform::Rect::make(0, 0, panelWidth, tableHeight_));
  container->addSubview(std::move(scroll));
  container->addSubview(std::move(empty));
  container_ = container.get();
  ownedContainer_ = std::move(container);

  auto footer = platform::TextField::label(chrome_.footer);
  footer->setFont(platform::Font{11});
  footer->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  footer->setAlignment(platform::TextAlignment::center);
  footer_ = footer.get();
  ownedFooter_ = std::move(footer);

  topSeparator_ = std::make_unique<SeparatorLine>();
  bottomSeparator_ = std::make_unique<SeparatorLine>();
}

LauncherPanelController::~LauncherPanelController() {
  removeMonitors();
  if (panel_) panel_->setDelegate(nullptr);
}

platform::VisualEffectView& LauncherPanelController::content() {
  buildContent();
  return *content_;
}

LauncherPanel& LauncherPanelController::panel() {
  buildContent();
  return *panel_;
}

void LauncherPanelController::buildContent() {
  if (content_) return;
  auto content = std::make_unique<platform::VisualEffectView>(platform::Rect::make(0, 0, panelWidth, 320));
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
  topLine_ = &content->addSubview(std::move(topSeparator_));
  content->addSubview(std::move(ownedContainer_));
  bottomLine_ = &content->addSubview(std::move(bottomSeparator_));
  content->addSubview(std::move(ownedFooter_));
  content_ = content.get();

  panel_ = std::make_unique<LauncherPanel>(platform::Rect::make(0, 0, panelWidth, 320),
                                           platform::WindowStyle::nonactivatingPanel |
                                               platform::WindowStyle::fullSizeContentView);
  panel_->controllerRef = this;
  panel_->setDelegate(this);
  FloatingPanelStyle::apply(*panel_, true);
  panel_->setContentView(std::move(content));
  layoutContent();
}

double LauncherPanelController::chromeHeight() const {
  return kSearchTop + kSearchHeight + kSeparatorGap + 1 + 1 + kFooterGap + footer_->intrinsicContentSize().height +
         kFooterBottom;
}

// The frames the layout constraints would give, from the top down (the content is not flipped).
void LauncherPanelController::layoutContent() {
  if (!content_) return;
  const double footerHeight = footer_->intrinsicContentSize().height;
  const double height = chromeHeight() + tableHeight_;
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
  const platform::Size label = emptyLabel_->intrinsicContentSize();
  emptyLabel_->setFrame(platform::Rect::make((panelWidth - label.width) / 2, (tableHeight_ - label.height) / 2,
                                             label.width, label.height));
  bottomLine_->setFrame(platform::Rect::make(0, containerY - 1, panelWidth, 1));
  footer_->setFrame(platform::Rect::make(kSideInset, kFooterBottom, panelWidth - 2 * kSideInset, footerHeight));
  if (!content_->subviews().empty()) content_->subviews().front()->setFrame(content_->bounds());
}

double LauncherPanelController::rowsHeight(int count) const {
  if (count <= 0) return 0;
  const double bottom = table_->rectOfRow(count - 1).maxY();
  return bottom > 0 ? bottom : count * rowHeight;
}

void LauncherPanelController::setTableHeight(double height) {
  tableHeight_ = height;
  const int count = rowCount();
  const double contentHeight = count == 0 ? rowHeight : rowsHeight(count);
  scroll_->setHasVerticalScroller(contentHeight > height + 0.5);
  layoutContent();
}

int LauncherPanelController::rowsFitting(double budget) const {
  std::vector<double> bottoms;
  const int count = rowCount();
  for (int i = 0; i < std::min(count, maxVisibleRows); ++i) bottoms.push_back(table_->rectOfRow(i).maxY());
  if (count > 0 && bottoms.empty()) bottoms.push_back(0);
  return LauncherPanelMath::rowsFitting(budget, bottoms, rowHeight, maxVisibleRows);
}

std::optional<platform::Screen> LauncherPanelController::screenForPointer() const {
  return LauncherPanelMath::screenForPointer(platform::Screens::all(), platform::Screens::main(),
                                             platform::InputState::mouseLocation());
}

platform::Size LauncherPanelController::panelSize() {
  buildContent();
  const int count = rowCount();
  const int wanted = count <= 1 ? 1 : std::min(count, maxVisibleRows);
  setTableHeight(count == 0 ? rowHeight : rowsHeight(wanted));
  const double chrome = chromeHeight();
  std::optional<platform::Screen> screen = DodiRerDrawnAnchor::screen(anchorButton.get());
  if (!screen) screen = screenForPointer();
  const double budget = screen ? screen->visibleFrame.height() - kScreenSlack - chrome : rowHeight;
  effectiveMaxRows = std::min(std::max(rowsFitting(budget), 1), maxVisibleRows);
  const int shownRows = std::min({effectiveMaxRows, wanted, count});
  setTableHeight(shownRows == 0 ? rowHeight : rowsHeight(shownRows));
  return platform::Size{panelWidth, chromeHeight() + tableHeight_};
}

void LauncherPanelController::position(platform::View* anchor) {
  const platform::Size size = panelSize();
  lastPlacement_ = DodiRerDrawnAnchor::placement(anchor);
  const std::optional<platform::Screen> pointerScreen = screenForPointer();
  std::optional<platform::Rect> anchorFrame;
  if (anchor && anchor->window()) {
    anchorFrame = anchorRect ? *anchorRect : lastPlacement_.openRect.value_or(anchor->convertToScreen(anchor->bounds()));
  }
  const platform::Rect pointerVisible = pointerScreen ? pointerScreen->visibleFrame : platform::Rect{};
  platform::Point origin = LauncherPanelMath::unclampedOrigin(anchorFrame, pointerVisible, size);
  const std::optional<platform::Screen> clamping = lastPlacement_.screen ? lastPlacement_.screen : pointerScreen;
  if (clamping) origin = LauncherPanelMath::clampedOrigin(origin, size, clamping->visibleFrame);
  panel().setFrame(platform::Rect{origin, size}, true);
}

void LauncherPanelController::selectRow(int index) {
  if (index >= 0 && index < rowCount()) {
    table_->selectRow(index);
    table_->scrollRowToVisible(index);
    return;
  }
  table_->deselectAll();
}

void LauncherPanelController::beginOpening(platform::View* anchor, std::optional<platform::Rect> rect) {
  const auto front = platform::Workspace::frontmostApplication();
  previousApp = front ? std::optional<pid_t>(front->processIdentifier) : std::nullopt;
  anchorButton = anchor;
  anchorRect = rect;
  buildContent();
  searchField_->setStringValue("");
}

void LauncherPanelController::presentPanel(int initialSelection) {
  panel_->makeKeyAndOrderFront();
  panel_->orderFrontRegardless();
  (void)panel_->makeFirstResponder(searchField_);
  selectRow(initialSelection);
  shown = true;
  installMonitors();
}

void LauncherPanelController::installMonitors() {
  removeMonitors();
  const platform::WeakRef<LauncherPanelController> weak = this;
  const platform::EventMask clicks =
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
  clickOutsideMonitor = platform::EventMonitor::addGlobal(clicks, [weak](const platform::Event& event) {
    if (LauncherPanelController* self = weak.get()) self->handleLocalClick(event.timestamp);
  });
  localClickMonitor = platform::EventMonitor::addLocal(clicks, [weak](const platform::Event& event) -> std::optional<platform::Event> {
    if (LauncherPanelController* self = weak.get()) self->handleLocalClick(event.timestamp);
    return event;
  });
  keyMonitor = platform::EventMonitor::addLocal(
      platform::eventMask(platform::EventType::keyDown), [weak](const platform::Event& event) -> std::optional<platform::Event> {
        LauncherPanelController* self = weak.get();
        if (!self || !self->shown || !self->panel_) return event;
        if (static_cast<std::uint32_t>(event.windowNumber) != self->panel_->windowNumber()) return event;
        if (self->handleNavKey(event.keyCode, event.modifierFlags, event.characters)) return std::nullopt;
        return event;
      });
}

void LauncherPanelController::removeMonitors() {
  for (auto* token : {&clickOutsideMonitor, &localClickMonitor, &keyMonitor}) {
    if (*token) platform::EventMonitor::remove(**token);
    token->reset();
  }
}

void LauncherPanelController::close(bool restoreFocus) {
  if (!shown) return;
  shown = false;
  isClosing = true;
  removeMonitors();
  if (panel_) panel_->orderOut();
  if (restoreFocus && previousApp) platform::Workspace::activate(*previousApp);
  isClosing = false;
}

void LauncherPanelController::handleLocalClick(double timestamp) {
  if (!shown || isClosing || contextMenuOpen || !panel_) return;
  const platform::Point mouse = platform::InputState::mouseLocation();
  if (panel_->frame().contains(mouse)) return;
  dismissGuard.recordDismiss(anchorButton.get(), anchorRect, mouse, timestamp);
  close(true);
}

void LauncherPanelController::windowDidResignKey(platform::Window&) {
  if (shown && !isClosing && !contextMenuOpen) close(true);
}

void LauncherPanelController::openSettingsTapped() {
  close(false);
  if (onOpenSettings) onOpenSettings();
}

std::unique_ptr<platform::TableRowView> LauncherPanelController::rowViewForRow(platform::TableView&, int) {
  return std::make_unique<AppsPanelEmphasizedRowView>();
}

std::unique_ptr<platform::View> LauncherPanelController::viewForRow(platform::TableView& table, int row) {
  std::unique_ptr<platform::View> reused = table.makeView(AppsPanelRowCell::kReuseIdentifier);
  std::unique_ptr<AppsPanelRowCell> cell(dynamic_cast<AppsPanelRowCell*>(reused.get()));
  if (cell) {
    (void)reused.release();
  } else {
    cell = std::make_unique<AppsPanelRowCell>();
  }
  if (row >= 0 && row < rowCount()) fillCell(*cell, row);
  cell->setNeedsDisplay();
  return cell;
}
