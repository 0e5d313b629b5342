#pragma once

#include "app/AnchorDismissGuard.h"
#include "mail/model/Envelope.h"
#include "mail/windows/dropdown/AccountFilterItem.h"
#include "mail/windows/dropdown/ReconnectRow.h"
#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Popover;
class StatusButton;
}  // namespace platform

namespace mail {

class GmailPopoverViewController;
class MailAccounts;
class MailSearchSession;
struct Account;

// The drop-down under the mail icon: the popover and its list, the account filter and folders,
// and the watchers that dismiss it on an outside click and keep it where it opened. Made and
// owned by the mail controller, which lends it the accounts and the search and wires the
// list's callbacks; main thread only.
class MailDropDown {
 public:
  struct Needs {
    // Expires when the controller tears down: the watchers and the close then do nothing.
    std::weak_ptr<bool> alive;
    // The accounts the list shows; its prompt adds one.
    MailAccounts& accounts;
    MailSearchSession& search;
    // When any account's list last came back.
    std::function<std::optional<double>()> lastChecked;
    std::function<std::optional<std::string>()> outboxSummary;
    // The listed messages' senders become known addresses.
    std::function<void(const std::vector<Envelope>&)> rememberInboxList;
    std::function<void()> updateIcon;
  };

  explicit MailDropDown(Needs needs);
  ~MailDropDown();
  MailDropDown(const MailDropDown&) = delete;
  MailDropDown& operator=(const MailDropDown&) = delete;

  platform::Popover& popover() const { return *popover_; }
  GmailPopoverViewController& view() const { return *popoverVC_; }
  bool shown() const;
  void close();

  // Opens the list under the button, or closes it when it is shown.
  void openPopover(platform::StatusButton* from);
  void popoverDidClose();
  // Refills the list from the accounts and the search.
  void populate();
  // The button the list last opened under.
  platform::StatusButton* lastAnchor() const { return lastPopoverAnchor_.get(); }
  // A click on the icon that is not the list's: a dismissal it recorded no longer swallows it.
  void forgetDismissal() { dismissGuard_.record.reset(); }

  std::vector<Envelope> displayedEnvelopes() const;
  std::optional<std::string> activeAccountFilter() const;
  std::vector<AccountFilterItem> accountFilterItems() const;
  std::string accountHeaderText() const;
  std::vector<ReconnectRow> reconnectRows() const;

  // The list's own controls.
  void selectAccount(const std::optional<std::string>& id);
  void toggleAccountFolder(const std::optional<std::string>& id);
  void onPopoverResize(platform::Size size);
  void onAccountMenuClosed();
  // Which accounts are hidden changed: the list refills, or after the account menu closes.
  void onMailAccountVisibilityChange();

  // The controller tears down: the list closes, then its watchers go.
  void closeForTearDown();

 private:
  struct PopoverCloseListener;
  void installOutsideClickMonitors(platform::StatusButton* button);
  void pinPopoverWindow();
  void removePopoverWatchers();

  Needs needs_;
  std::unique_ptr<platform::Popover> popover_;
  std::unique_ptr<GmailPopoverViewController> popoverVC_;
  std::optional<std::string> selectedAccountId_;
  bool pendingMenuFolderRefresh_ = false;
  AnchorDismissGuard dismissGuard_;
  platform::WeakRef<platform::StatusButton> lastPopoverAnchor_;
  std::optional<std::uint64_t> popoverMonitor_;
  std::optional<std::uint64_t> popoverLocalMonitor_;
  std::optional<double> popoverPinnedX_;
  std::optional<std::uint64_t> popoverMoveObserver_;
  std::shared_ptr<PopoverCloseListener> popoverCloseListener_;
};

}  // namespace mail
