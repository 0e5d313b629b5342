#pragma once

#include "mail/model/Envelope.h"
#include "mail/model/GmailRowAction.h"
#include "mail/windows/dropdown/AccountFilterItem.h"
#include "mail/windows/dropdown/GmailPopoverMath.h"
#include "mail/windows/dropdown/ReconnectRow.h"
#include "platform/Geometry.h"
#include "platform/Menu.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class ScrollView;
class SearchField;
class StackView;
class TextField;
class View;
class WorkItem;
enum class SearchFieldCommand;
}  // namespace platform

namespace mail {

class GmailMessageTableView;
class MenuRowButton;

// The mail drop-down under the mail status item: Check Now, the menu rows, the search field,
// the account header or filter, the message list, reconnect rows and the bottom rows; a
// centred prompt when no account is signed in. A pure view: the mail controller fills it and
// hears every intention through the `on…` callbacks, which it assigns once.
class GmailPopoverViewController : public platform::ViewController,
                                   private platform::TableViewDelegate,
                                   private platform::MenuDelegate {
 public:
  enum class HeaderMode { label, filter };

  GmailPopoverViewController();
  ~GmailPopoverViewController() override;

  std::function<void(const Envelope&)> onOpen;
  std::function<void(GmailRowAction, const Envelope&)> onAction;
  std::function<void(const Envelope&, platform::Point)> onOpenAttachment;
  std::function<void()> onPrimaryAction;
  std::function<void()> onCheckNow;
  std::function<void()> onEscape;
  std::function<void()> onGoToInbox;
  std::function<void()> onCompose;
  std::function<void(const std::string&)> onSearchQuery;
  std::function<void()> onSettings;
  std::function<void()> onQuit;
  std::function<void()> onAddAccount;
  std::function<void(const std::string&)> onReconnect;
  std::function<void(const std::string&)> onDeleteAccount;
  std::function<void(const std::optional<std::string>&)> onSelectAccount;
  std::function<void(const std::optional<std::string>&)> onToggleAccountFolder;
  std::function<void(platform::Size)> onResize;
  std::function<void()> onAccountMenuClosed;

  // Written by the mail controller before each opening.
  std::optional<double> contentRoom;
  bool autoExpandPending = false;

  // What is shown.
  void showList(const std::vector<Envelope>& envelopes, bool showAccount, const std::string& headerText,
                const std::vector<AccountFilterItem>& filterItems, const std::optional<std::string>& selectedAccountId,
                const std::vector<ReconnectRow>& reconnectRows, std::optional<platform::Date> lastChecked);
  void showSearchResults(const std::vector<Envelope>& results, bool showAccount, const std::string& emptyMessage);
  void showPrompt(const std::string& message, const std::string& buttonTitle, std::function<void()> action);
  void flashActionError(const std::string& text);
  void setChecking(bool checking);
  void beginCheckingFeedback();

  void configureAccountFilter(const std::vector<AccountFilterItem>& items, const std::optional<std::string>& selected);
  void rebuildDisplayRows();
  void setReconnectRows(const std::vector<ReconnectRow>& rows);
  void sizePopover();
  void scrollListToTop();

  // Row operations.
  std::optional<Envelope> message(int row) const;
  int firstMessageRow() const;
  bool isSelectableRow(int row) const;
  void openSelectedOrFirst();
  void activateSelectedRow();
  void trashSelectedRow();
  bool toggleHeaderIfNeeded(int row);
  // The search field's key commands; answers whether the command was taken.
  bool handleSearchCommand(platform::SearchFieldCommand command);
  // The search field's own action.
  void searchSubmitted();
  // Opens the account menu under the pop-up.
  void showAccountMenu();

  // State, for the mail controller and for tests.
  const std::vector<Envelope>& envelopes() const { return envelopes_; }
  bool showAccount() const { return showAccount_; }
  const std::vector<DisplayRow>& displayRows() const { return displayRows_; }
  const std::vector<AccountFilterItem>& filterItems() const { return filterItems_; }
  bool isGroupMode() const { return isGroupMode_; }
  HeaderMode headerMode() const { return headerMode_; }
  std::set<std::string> expandedAccounts;
  std::optional<platform::Date> lastCheckedDate() const { return lastCheckedDate_; }
  bool isChecking() const { return isChecking_; }
  bool isAccountMenuTracking() const { return isAccountMenuTracking_; }
  int reconnectRowCount() const { return static_cast<int>(reconnectRows_.size()); }
  platform::Size preferredContentSize() const { return preferredContentSize_; }
  bool isPromptShown() const { return promptShown_; }
  bool isErrorBannerShown() const;
  std::string errorText() const;
  std::string checkNowTitle() const;
  std::string popUpTitle() const { return popUpTitle_; }
  std::string emptyText() const;
  bool isEmptyLabelShown() const;
  platform::Menu* accountMenu() const { return accountMenu_.get(); }

  platform::SearchField& searchField();
  GmailMessageTableView& tableView();
  platform::Button& checkNowButton();
  platform::Button& primaryButton();
  platform::TextField& accountLabel();
  platform::Button& accountFilterPopup();
  // The views that exist only in list mode, in order.
  std::vector<platform::View*> chrome() const;
  std::vector<MenuRowButton*> reconnectButtons() const;

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  // Table.
  int numberOfRows(platform::TableView& table) override;
  double heightOfRow(platform::TableView& table, int row) override;
  bool shouldSelectRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  void selectionDidChange(platform::TableView& table) override;
  // Account menu.
  void menuWillOpen(platform::Menu& menu) override;
  void menuDidClose(platform::Menu& menu) override;

  void setChromeHidden(bool hidden);
  void layoutViews();
  void redrawCheckTitle();
  void reloadTable();

  std::vector<Envelope> envelopes_;
  bool showAccount_ = false;
  std::vector<DisplayRow> displayRows_;
  std::vector<AccountFilterItem> filterItems_;
  bool isGroupMode_ = false;
  HeaderMode headerMode_ = HeaderMode::label;
  std::optional<platform::Date> lastCheckedDate_;
  bool isChecking_ = false;
  std::shared_ptr<platform::WorkItem> checkingTimeout_;
  std::shared_ptr<platform::WorkItem> errorHideWork_;
  bool isAccountMenuTracking_ = false;
  std::unique_ptr<platform::Menu> accountMenu_;
  std::vector<ReconnectRow> reconnectRows_;
  platform::Size preferredContentSize_{GmailPopoverMath::kWidth, 360};
  bool promptShown_ = false;
  std::string popUpTitle_ = "Accounts";

  platform::View* root_ = nullptr;
  platform::Button* checkNowButton_ = nullptr;
  MenuRowButton* inboxItem_ = nullptr;
  MenuRowButton* composeItem_ = nullptr;
  MenuRowButton* addAccountItem_ = nullptr;
  MenuRowButton* settingsItem_ = nullptr;
  MenuRowButton* quitItem_ = nullptr;
  platform::View* reconnectStack_ = nullptr;
  platform::TextField* accountLabel_ = nullptr;
  platform::SearchField* searchField_ = nullptr;
  platform::Button* accountFilterPopup_ = nullptr;
  platform::TextField* emptyLabel_ = nullptr;
  platform::Button* primaryButton_ = nullptr;
  platform::View* errorBanner_ = nullptr;
  platform::TextField* errorLabel_ = nullptr;
  GmailMessageTableView* tableView_ = nullptr;
  platform::ScrollView* scrollView_ = nullptr;
  platform::View* topDivider_ = nullptr;
  platform::View* bottomDivider_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mail
