#include "mail/windows/dropdown/GmailListPopover.h"

#include "app/FirstMouseButton.h"
#include "app/PanelSolidBase.h"
#include "app/SeverityColors.h"
#include "app/TextTrim.h"
#include "mail/windows/dropdown/AccountHeaderCell.h"
#include "mail/windows/dropdown/GmailListPopoverControls.h"
#include "mail/windows/dropdown/GmailMessageTableView.h"
#include "mail/windows/dropdown/MailFolderAutoExpand.h"
#include "mail/windows/dropdown/MenuRowButton.h"
#include "mail/windows/dropdown/MessageRowCell.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/MainQueue.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/SeparatorBox.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/VisualEffectView.h"

#include <algorithm>

namespace mail {

namespace {

constexpr double kWidth = GmailPopoverMath::kWidth;
constexpr double kRowHeight = GmailPopoverMath::kRowHeight;
constexpr double kErrorShowSeconds = 4;
constexpr double kCheckingTimeoutSeconds = 10;

// The popover's background, laid out top-down.
class PopoverRoot : public platform::VisualEffectView {
 public:
  explicit PopoverRoot(const platform::Rect& frame) : VisualEffectView(frame) {}
  bool isFlipped() const override { return true; }
};

std::unique_ptr<platform::TextField> label(const std::string& text, platform::Font font, platform::DynamicColor color) {
  auto field = platform::TextField::label(text);
  field->setFont(font);
  field->setTextColor(std::move(color));
  field->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  return field;
}

}  // namespace

GmailPopoverViewController::GmailPopoverViewController() = default;

GmailPopoverViewController::~GmailPopoverViewController() {
  if (checkingTimeout_) checkingTimeout_->cancel();
  if (errorHideWork_) errorHideWork_->cancel();
  if (accountMenu_) accountMenu_->setDelegate(nullptr);
  if (tableView_) tableView_->setDelegate(nullptr);
}

std::unique_ptr<platform::View> GmailPopoverViewController::loadView() {
  using platform::FontWeight;
  using platform::NamedColor;
  auto root = std::make_unique<PopoverRoot>(platform::Rect::make(0, 0, kWidth, 360));
  root->setMaterial(platform::VisualMaterial::popover);
  root->setBlendingMode(platform::BlendingMode::behindWindow);
  root->setState(platform::VisualEffectState::active);
  root->addSubviewAtBack(std::make_unique<PanelSolidBase>(root->bounds()));
  root_ = root.get();
  std::weak_ptr<bool> alive = alive_;
  auto weakly = [this, alive](auto member) {
    return [this, alive, member] {
      if (alive.lock()) member(*this);
    };
  };

  auto check = std::make_unique<AccentFillButton>();
  check->setBordered(false);
  check->setAction(weakly([](GmailPopoverViewController& self) { self.beginCheckingFeedback(); }));
  checkNowButton_ = &root->addSubview(std::move(check));

  auto menuRow = [&](const char* title, std::function<void()> GmailPopoverViewController::* callback) {
    return std::make_unique<MenuRowButton>(title, std::nullopt, std::nullopt, [this, alive, callback] {
      if (alive.lock() && this->*callback) (this->*callback)();
    });
  };
  inboxItem_ = &root->addSubview(menuRow("Go To Inbox", &GmailPopoverViewController::onGoToInbox));
  composeItem_ = &root->addSubview(menuRow("Compose", &GmailPopoverViewController::onCompose));
  topDivider_ = &root->addSubview(std::make_unique<platform::SeparatorBox>());

  auto account = label("", {12, FontWeight::bold}, NamedColor::secondaryLabel);
  accountLabel_ = &root->addSubview(std::move(account));

  auto scroll = std::make_unique<platform::ScrollView>();
  scroll->setDrawsBackground(false);
  scroll->setHasVerticalScroller(true);
  auto table = std::make_unique<GmailMessageTableView>();
  table->setColumnIdentifier("msg");
  table->setRowHeight(kRowHeight);
  table->setBackgroundColor(platform::DynamicColor(platform::Color{0, 0, 0, 0}));
  table->setSelectionHighlightStyle(platform::SelectionHighlightStyle::none);
  table->setIntercellSpacing({0, 0});
  table->setStyle(platform::TableStyle::plain);
  table->setDelegate(this);
  table->envelopeAt = [this, alive](int row) { return alive.lock() ? message(row) : std::nullopt; };
  table->onOpenEnvelope = [this, alive](const Envelope& envelope) {
    if (alive.lock() && onOpen) onOpen(envelope);
  };
  table->onActivate = weakly([](GmailPopoverViewController& self) { self.activateSelectedRow(); });
  table->onDelete = weakly([](GmailPopoverViewController& self) { self.trashSelectedRow(); });
  table->onRefresh = weakly([](GmailPopoverViewController& self) { self.beginCheckingFeedback(); });
  table->onClose = weakly([](GmailPopoverViewController& self) {
    if (self.onEscape) self.onEscape();
  });
  table->onToggleHeaderAt = [this, alive](int row) { return alive.lock() && toggleHeaderIfNeeded(row); };
  table->isSelectableRow = [this, alive](int row) { return alive.lock() && isSelectableRow(row); };
  tableView_ = &scroll->setDocumentView(std::move(table));
  scrollView_ = &root->addSubview(std::move(scroll));
  bottomDivider_ = &root->addSubview(std::make_unique<platform::SeparatorBox>());
  reconnectStack_ = &root->addSubview(std::make_unique<platform::View>());
  addAccountItem_ = &root->addSubview(menuRow("Add Account\u2026", &GmailPopoverViewController::onAddAccount));
  settingsItem_ = &root->addSubview(menuRow("Settings", &GmailPopoverViewController::onSettings));
  quitItem_ = &root->addSubview(menuRow("Quit", &GmailPopoverViewController::onQuit));

  auto search = std::make_unique<FirstMouseSearchField>();
  search->setPlaceholderString("Search Mail");
  // The field sends its action when typing pauses and when it is cleared; Return belongs to
  // the list (the command handler takes it), so it never submits the text.
  search->setAction(weakly([](GmailPopoverViewController& self) { self.searchSubmitted(); }));
  search->setCommandHandler([this, alive](platform::SearchFieldCommand command) {
    return alive.lock() ? handleSearchCommand(command) : false;
  });
  searchField_ = &root->addSubview(std::move(search));

  auto popup = std::make_unique<FirstMousePopButton>();
  popup->setTitle("Accounts");
  popup->setFont({11, FontWeight::regular});
  popup->setImage(platform::SymbolCatalogue::symbol("chevron.up.chevron.down", 11));
  popup->setImagePosition(platform::ImagePosition::imageTrailing);
  popup->setAction(weakly([](GmailPopoverViewController& self) { self.showAccountMenu(); }));
  popup->setHidden(true);
  accountFilterPopup_ = &root->addSubview(std::move(popup));

  auto empty = label("No Unread Mail", {13, FontWeight::regular}, NamedColor::secondaryLabel);
  empty->setAlignment(platform::TextAlignment::center);
  empty->setHidden(true);
  emptyLabel_ = &root->addSubview(std::move(empty));

  auto primary = std::make_unique<FirstMouseButton>("", weakly([](GmailPopoverViewController& self) {
    if (self.onPrimaryAction) self.onPrimaryAction();
  }));
  primary->setHidden(true);
  primaryButton_ = &root->addSubview(std::move(primary));

  auto banner = std::make_unique<ClickThroughView>();
  banner->setHidden(true);
  auto error = label("", {12, FontWeight::medium}, platform::DynamicColor(platform::Color{1, 1, 1, 1}));
  errorLabel_ = &banner->addSubview(std::move(error));
  errorBanner_ = &root->addSubview(std::move(banner));

  layoutViews();
  return root;
}

platform::SearchField& GmailPopoverViewController::searchField() {
  loadViewIfNeeded();
  return *searchField_;
}
GmailMessageTableView& GmailPopoverViewController::tableView() {
  loadViewIfNeeded();
  return *tableView_;
}
platform::Button& GmailPopoverViewController::checkNowButton() {
  loadViewIfNeeded();
  return *checkNowButton_;
}
platform::Button& GmailPopoverViewController::primaryButton() {
  loadViewIfNeeded();
  return *primaryButton_;
}
platform::TextField& GmailPopoverViewController::accountLabel() {
  loadViewIfNeeded();
  return *accountLabel_;
}
platform::Button& GmailPopoverViewController::accountFilterPopup() {
  loadViewIfNeeded();
  return *accountFilterPopup_;
}

std::vector<platform::View*> GmailPopoverViewController::chrome() const {
  return {checkNowButton_, inboxItem_,     composeItem_,    topDivider_,   searchField_,  accountLabel_,
          scrollView_,     bottomDivider_, reconnectStack_, addAccountItem_, settingsItem_, quitItem_};
}

std::vector<MenuRowButton*> GmailPopoverViewController::reconnectButtons() const {
  std::vector<MenuRowButton*> buttons;
  if (!reconnectStack_) return buttons;
  for (const auto& child : reconnectStack_->subviews()) {
    if (auto* row = dynamic_cast<MenuRowButton*>(child.get())) buttons.push_back(row);
  }
  return buttons;
}

void GmailPopoverViewController::setChromeHidden(bool hidden) {
  for (auto* view : chrome()) view->setHidden(hidden);
}

void GmailPopoverViewController::layoutViews() {
  if (!root_) return;
  const double height = preferredContentSize_.height;
  root_->setFrameSize({kWidth, height});
  for (const auto& child : root_->subviews()) {
    if (dynamic_cast<PanelSolidBase*>(child.get())) child->setFrame(platform::Rect::make(0, 0, kWidth, height));
  }
  const double inner = kWidth - 20;
  checkNowButton_->setFrame(platform::Rect::make(10, 5, inner, 26));
  inboxItem_->setFrame(platform::Rect::make(0, 35, kWidth, 24));
  composeItem_->setFrame(platform::Rect::make(0, 59, kWidth, 24));
  topDivider_->setFrame(platform::Rect::make(0, 87, kWidth, 1));
  searchField_->setFrame(platform::Rect::make(10, 94, inner, 22));
  accountLabel_->setFrame(platform::Rect::make(14, 122, kWidth - 28, 18));
  accountFilterPopup_->setFrame(platform::Rect::make(10, 121, 200, 20));

  const double quitY = height - 5 - 24;
  quitItem_->setFrame(platform::Rect::make(0, quitY, kWidth, 24));
  settingsItem_->setFrame(platform::Rect::make(0, quitY - 24, kWidth, 24));
  addAccountItem_->setFrame(platform::Rect::make(0, quitY - 48, kWidth, 24));
  const double stackHeight = GmailPopoverMath::kReconnectRowHeight * reconnectRowCount();
  const double stackY = quitY - 48 - stackHeight;
  reconnectStack_->setFrame(platform::Rect::make(0, stackY, kWidth, stackHeight));
  // The stack is not flipped: the first row goes at its top.
  double rowY = stackHeight;
  for (auto* row : reconnectButtons()) {
    rowY -= MenuRowButton::kHeight;
    row->setFrame(platform::Rect::make(0, rowY, kWidth, MenuRowButton::kHeight));
  }
  bottomDivider_->setFrame(platform::Rect::make(0, stackY - 2 - 1, kWidth, 1));
  const double listTop = 144;
  const double listBottom = stackY - 3 - 4;
  scrollView_->setFrame(platform::Rect::make(0, listTop, kWidth, std::max(listBottom - listTop, 0.0)));
  tableView_->setFrameSize({kWidth, std::max(scrollView_->frame().height(), kRowHeight * tableView_->numberOfRows())});

  const double emptyHeight = 20;
  const double emptyCentre = promptShown_ ? height / 2 - 8 : listTop + scrollView_->frame().height() / 2;
  emptyLabel_->setFrame(platform::Rect::make(20, emptyCentre - emptyHeight / 2, kWidth - 40, emptyHeight));
  primaryButton_->setFrame(platform::Rect::make((kWidth - 160) / 2, emptyCentre + emptyHeight / 2 + 12, 160, 32));

  const double bannerWidth = kWidth - 24;
  errorBanner_->setFrame(platform::Rect::make(12, listTop + scrollView_->frame().height() - 8 - 30, bannerWidth, 30));
  const double labelX = ClickThroughView::kIconInset + ClickThroughView::kIconSize + 7;
  errorLabel_->setFrame(platform::Rect::make(labelX, 6, bannerWidth - labelX - 12, 18));
}

void GmailPopoverViewController::showList(const std::vector<Envelope>& envelopes, bool showAccount,
                                          const std::string& headerText, const std::vector<AccountFilterItem>& filterItems,
                                          const std::optional<std::string>& selectedAccountId,
                                          const std::vector<ReconnectRow>& reconnectRows,
                                          std::optional<platform::Date> lastChecked) {
  loadViewIfNeeded();
  promptShown_ = false;
  setChromeHidden(false);
  primaryButton_->setHidden(true);
  envelopes_ = envelopes;
  showAccount_ = showAccount;
  filterItems_ = filterItems;
  accountLabel_->setStringValue(headerText);
  if (!filterItems.empty()) {
    configureAccountFilter(filterItems, selectedAccountId);
    headerMode_ = HeaderMode::filter;
    accountLabel_->setHidden(true);
    accountFilterPopup_->setHidden(false);
    isGroupMode_ = !selectedAccountId.has_value();
    if (isGroupMode_ && autoExpandPending) {
      expandedAccounts = MailFolderAutoExpand::expandedIDs(filterItems);
      autoExpandPending = false;
    }
  } else {
    headerMode_ = HeaderMode::label;
    accountLabel_->setHidden(false);
    accountFilterPopup_->setHidden(true);
    isGroupMode_ = false;
  }
  rebuildDisplayRows();
  setReconnectRows(reconnectRows);
  lastCheckedDate_ = lastChecked;
  setChecking(false);
  emptyLabel_->setStringValue("No Unread Mail");
  emptyLabel_->setHidden(!displayRows_.empty());
  reloadTable();
  sizePopover();
  scrollListToTop();
}

void GmailPopoverViewController::showSearchResults(const std::vector<Envelope>& results, bool showAccount,
                                                   const std::string& emptyMessage) {
  loadViewIfNeeded();
  promptShown_ = false;
  setChromeHidden(false);
  primaryButton_->setHidden(true);
  accountLabel_->setHidden(headerMode_ != HeaderMode::label);
  accountFilterPopup_->setHidden(headerMode_ != HeaderMode::filter);
  showAccount_ = showAccount;
  envelopes_ = results;
  isGroupMode_ = false;
  rebuildDisplayRows();
  emptyLabel_->setStringValue(results.empty() ? emptyMessage : "");
  emptyLabel_->setHidden(!displayRows_.empty());
  reloadTable();
  sizePopover();
  scrollListToTop();
}

void GmailPopoverViewController::showPrompt(const std::string& message, const std::string& buttonTitle,
                                            std::function<void()> action) {
  loadViewIfNeeded();
  onPrimaryAction = std::move(action);
  emptyLabel_->setStringValue(message);
  emptyLabel_->setHidden(false);
  primaryButton_->setTitle(buttonTitle);
  setChromeHidden(true);
  accountFilterPopup_->setHidden(true);
  setReconnectRows({});
  primaryButton_->setHidden(false);
  promptShown_ = true;
  preferredContentSize_ = {kWidth, GmailPopoverMath::kPromptHeight};
  layoutViews();
  if (onResize) onResize(preferredContentSize_);
}

void GmailPopoverViewController::rebuildDisplayRows() {
  displayRows_ = GmailPopoverMath::displayRows(envelopes_, filterItems_, isGroupMode_, expandedAccounts);
}

void GmailPopoverViewController::configureAccountFilter(const std::vector<AccountFilterItem>& items,
                                                        const std::optional<std::string>& selected) {
  loadViewIfNeeded();
  if (accountMenu_) accountMenu_->setDelegate(nullptr);
  accountMenu_ = std::make_unique<platform::Menu>();
  accountMenu_->setDelegate(this);
  std::weak_ptr<bool> alive = alive_;
  for (const auto& item : items) {
    auto& menuItem = accountMenu_->addItem(item.title);
    const bool isSelected = item.id ? selected == item.id : !selected.has_value();
    const auto id = item.id;
    auto view = std::make_unique<AccountFilterItemView>(item, isSelected, item.id.has_value());
    view->onSelect = [this, alive, id] {
      if (alive.lock() && onSelectAccount) onSelectAccount(id);
    };
    view->onToggle = [this, alive, id] {
      if (alive.lock() && onToggleAccountFolder) onToggleAccountFolder(id);
    };
    if (id) {
      view->onDelete = [this, alive, id] {
        if (alive.lock() && onDeleteAccount) onDeleteAccount(*id);
      };
      menuItem.setRepresentedObject(*id);
    }
    menuItem.setView(std::move(view));
  }
  popUpTitle_ = GmailPopoverMath::popUpTitle(items, selected);
  accountFilterPopup_->setTitle(popUpTitle_);
}

void GmailPopoverViewController::showAccountMenu() {
  if (!accountMenu_ || !accountFilterPopup_) return;
  accountMenu_->setMinimumWidth(420);
  if (!accountFilterPopup_->window()) return;
  const auto frame = accountFilterPopup_->convertToScreen(accountFilterPopup_->bounds());
  // Just under the pop-up: AppKit screen space grows upwards.
  accountMenu_->popUp(nullptr, {frame.minX(), frame.minY() - 4});
}

void GmailPopoverViewController::menuWillOpen(platform::Menu& menu) {
  if (&menu == accountMenu_.get()) isAccountMenuTracking_ = true;
}

void GmailPopoverViewController::menuDidClose(platform::Menu& menu) {
  if (&menu != accountMenu_.get()) return;
  isAccountMenuTracking_ = false;
  std::weak_ptr<bool> alive = alive_;
  platform::MainQueue::async([this, alive] {
    if (alive.lock() && onAccountMenuClosed) onAccountMenuClosed();
  });
}

void GmailPopoverViewController::setReconnectRows(const std::vector<ReconnectRow>& rows) {
  loadViewIfNeeded();
  while (!reconnectStack_->subviews().empty()) reconnectStack_->subviews().back()->removeFromSuperview();
  std::weak_ptr<bool> alive = alive_;
  for (const auto& row : rows) {
    const std::string id = row.id;
    reconnectStack_->addSubview(std::make_unique<MenuRowButton>(
        "Reconnect " + row.label, "\u2197", SeverityColors::orange(), [this, alive, id] {
          if (alive.lock() && onReconnect) onReconnect(id);
        }));
  }
  reconnectRows_ = rows;
  layoutViews();
}

void GmailPopoverViewController::sizePopover() {
  loadViewIfNeeded();
  const double firstRowTop = displayRows_.empty() ? 0 : tableView_->rectOfRow(0).minY();
  const double height = GmailPopoverMath::popoverHeight(static_cast<int>(displayRows_.size()), firstRowTop,
                                                        reconnectRowCount(), contentRoom);
  preferredContentSize_ = {kWidth, height};
  layoutViews();
  if (onResize) onResize(preferredContentSize_);
}

void GmailPopoverViewController::scrollListToTop() {
  if (displayRows_.empty()) return;
  std::weak_ptr<bool> alive = alive_;
  platform::MainQueue::async([this, alive] {
    if (alive.lock() && tableView_ && tableView_->numberOfRows() > 0) tableView_->scrollRowToVisible(0);
  });
}

void GmailPopoverViewController::reloadTable() {
  tableView_->reloadData();
  layoutViews();
}

void GmailPopoverViewController::setChecking(bool checking) {
  loadViewIfNeeded();
  isChecking_ = checking;
  checkNowButton_->setEnabled(!checking);
  checkNowButton_->setAlphaValue(checking ? 0.7 : 1.0);
  if (!checking && checkingTimeout_) {
    checkingTimeout_->cancel();
    checkingTimeout_.reset();
  }
  redrawCheckTitle();
}

void GmailPopoverViewController::beginCheckingFeedback() {
  loadViewIfNeeded();
  isChecking_ = true;
  checkNowButton_->setEnabled(false);
  checkNowButton_->setAlphaValue(0.7);
  redrawCheckTitle();
  if (checkingTimeout_) checkingTimeout_->cancel();
  std::weak_ptr<bool> alive = alive_;
  checkingTimeout_ = platform::MainQueue::asyncAfter(kCheckingTimeoutSeconds, [this, alive] {
    if (alive.lock()) setChecking(false);
  });
  if (onCheckNow) onCheckNow();
}

std::string GmailPopoverViewController::checkNowTitle() const {
  return GmailPopoverMath::checkNowTitle(isChecking_, lastCheckedDate_);
}

void GmailPopoverViewController::redrawCheckTitle() {
  checkNowButton_->setTitle(checkNowTitle());
  checkNowButton_->setFont({12, platform::FontWeight::bold});
  checkNowButton_->setContentTintColor(platform::DynamicColor(platform::Color{1, 1, 1, 1}));
  checkNowButton_->setNeedsDisplay();
}

void GmailPopoverViewController::flashActionError(const std::string& text) {
  loadViewIfNeeded();
  errorLabel_->setStringValue(text);
  errorBanner_->setHidden(false);
  if (errorHideWork_) errorHideWork_->cancel();
  std::weak_ptr<bool> alive = alive_;
  errorHideWork_ = platform::MainQueue::asyncAfter(kErrorShowSeconds, [this, alive] {
    if (alive.lock()) errorBanner_->setHidden(true);
  });
}

bool GmailPopoverViewController::isErrorBannerShown() const { return errorBanner_ && !errorBanner_->isHidden(); }
std::string GmailPopoverViewController::errorText() const { return errorLabel_ ? errorLabel_->stringValue() : ""; }
std::string GmailPopoverViewController::emptyText() const { return emptyLabel_ ? emptyLabel_->stringValue() : ""; }
bool GmailPopoverViewController::isEmptyLabelShown() const { return emptyLabel_ && !emptyLabel_->isHidden(); }

std::optional<Envelope> GmailPopoverViewController::message(int row) const {
  if (row < 0 || row >= static_cast<int>(displayRows_.size())) return std::nullopt;
  if (const auto* envelope = std::get_if<Envelope>(&displayRows_[static_cast<std::size_t>(row)])) return *envelope;
  return std::nullopt;
}

int GmailPopoverViewController::firstMessageRow() const {
  for (int row = 0; row < static_cast<int>(displayRows_.size()); ++row) {
    if (message(row)) return row;
  }
  return -1;
}

bool GmailPopoverViewController::isSelectableRow(int row) const { return message(row).has_value(); }

void GmailPopoverViewController::openSelectedOrFirst() {
  const int selected = tableView_ ? tableView_->selectedRow() : -1;
  const int row = selected >= 0 ? selected : firstMessageRow();
  if (auto envelope = message(row); envelope && onOpen) onOpen(*envelope);
}

void GmailPopoverViewController::activateSelectedRow() {
  if (!tableView_) return;
  if (auto envelope = message(tableView_->selectedRow()); envelope && onOpen) onOpen(*envelope);
}

void GmailPopoverViewController::trashSelectedRow() {
  if (!tableView_) return;
  if (auto envelope = message(tableView_->selectedRow()); envelope && onAction) onAction(GmailRowAction::trash, *envelope);
}

bool GmailPopoverViewController::toggleHeaderIfNeeded(int row) {
  if (row < 0 || row >= static_cast<int>(displayRows_.size())) return false;
  const auto* group = std::get_if<AccountGroup>(&displayRows_[static_cast<std::size_t>(row)]);
  if (!group) return false;
  if (!expandedAccounts.erase(group->id)) expandedAccounts.insert(group->id);
  rebuildDisplayRows();
  reloadTable();
  sizePopover();
  return true;
}

bool GmailPopoverViewController::handleSearchCommand(platform::SearchFieldCommand command) {
  loadViewIfNeeded();
  switch (command) {
    case platform::SearchFieldCommand::moveDown:
    case platform::SearchFieldCommand::moveUp: {
      // Focus stays in the field while the list's selection moves.
      tableView_->moveSelection(command == platform::SearchFieldCommand::moveDown);
      return true;
    }
    case platform::SearchFieldCommand::insertNewline:
      openSelectedOrFirst();
      return true;
    case platform::SearchFieldCommand::cancelOperation:
      if (!searchField_->stringValue().empty()) {
        searchField_->setStringValue("");
        if (onSearchQuery) onSearchQuery("");
      } else if (onEscape) {
        onEscape();
      }
      return true;
  }
  return false;
}

void GmailPopoverViewController::searchSubmitted() {
  if (onSearchQuery) onSearchQuery(TextTrim::whitespaceAndNewlines(searchField_->stringValue()));
}

int GmailPopoverViewController::numberOfRows(platform::TableView&) { return static_cast<int>(displayRows_.size()); }

double GmailPopoverViewController::heightOfRow(platform::TableView&, int) { return kRowHeight; }

bool GmailPopoverViewController::shouldSelectRow(platform::TableView&, int row) { return isSelectableRow(row); }

std::unique_ptr<platform::View> GmailPopoverViewController::viewForRow(platform::TableView& table, int row) {
  if (row < 0 || row >= static_cast<int>(displayRows_.size())) return nullptr;
  const auto& display = displayRows_[static_cast<std::size_t>(row)];
  if (const auto* group = std::get_if<AccountGroup>(&display)) {
    auto reused = table.makeView(AccountHeaderCell::kReuseID);
    std::unique_ptr<AccountHeaderCell> cell(dynamic_cast<AccountHeaderCell*>(reused.get()));
    if (cell) (void)reused.release();
    else cell = std::make_unique<AccountHeaderCell>();
    cell->configure(group->label, group->unread, group->expanded);
    return cell;
  }
  auto reused = table.makeView(MessageRowCell::kReuseID);
  std::unique_ptr<MessageRowCell> cell(dynamic_cast<MessageRowCell*>(reused.get()));
  if (cell) (void)reused.release();
  else cell = std::make_unique<MessageRowCell>();
  std::weak_ptr<bool> alive = alive_;
  cell->configure(
      std::get<Envelope>(display), showAccount_ && !isGroupMode_,
      [this, alive](GmailRowAction action, const Envelope& envelope) {
        if (alive.lock() && onAction) onAction(action, envelope);
      },
      [this, alive](const Envelope& envelope, platform::Point point) {
        if (alive.lock() && onOpenAttachment) onOpenAttachment(envelope, point);
      });
  const bool focused = table.selectedRow() == row;
  if (cell->keyFocused != focused) {
    cell->keyFocused = focused;
    cell->refreshActiveState();
  }
  return cell;
}

void GmailPopoverViewController::selectionDidChange(platform::TableView& table) {
  for (int row = 0; row < table.numberOfRows(); ++row) {
    auto* cell = dynamic_cast<MessageRowCell*>(table.viewAtRow(row));
    if (!cell) continue;
    const bool focused = table.selectedRow() == row;
    if (cell->keyFocused == focused) continue;
    cell->keyFocused = focused;
    cell->refreshActiveState();
  }
}

}  // namespace mail
