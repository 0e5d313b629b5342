#pragma once

#include "mail/controller/accounts/MailAccountContext.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RowsPanelController;
struct GmailCommandAccount;
struct RowsPanelRow;

namespace platform {
class StatusButton;
}  // namespace platform

namespace mail {

class GmailNotifier;
class MailAccounts;

// The command panel of a right click or Control-click on the mail icon: its rows, their
// children and what each row does. Made and owned by the mail controller, which lends it the
// accounts and passes in the commands that belong to the other families; main thread only.
class MailCommandPanel {
 public:
  struct Needs {
    // Expires when the controller tears down: the panel's callbacks then do nothing.
    std::weak_ptr<bool> alive;
    GmailNotifier& notifier;
    // The accounts the rows name; sign-in, sign-out and adding go to them.
    MailAccounts& accounts;
    // The drop-down closes first when it is shown.
    std::function<void()> closeDropDownIfShown;
    std::function<void()> openCompose;
    std::function<void()> refreshNow;
    std::function<void()> openInbox;
    std::function<void(const std::string&)> openURL;
    std::function<void(const std::vector<std::string>&)> markAllRead;
    // The outbox: its counts and summary for the rows, and its commands.
    std::function<int()> outboxSending;
    std::function<int()> outboxFailed;
    std::function<std::optional<std::string>()> outboxSummary;
    std::function<void()> retryOutboxNow;
    std::function<void()> retryFailedSends;
    std::function<void()> discardFailedSends;
  };

  explicit MailCommandPanel(Needs needs);
  ~MailCommandPanel();
  MailCommandPanel(const MailCommandPanel&) = delete;
  MailCommandPanel& operator=(const MailCommandPanel&) = delete;

  RowsPanelController& panel() const { return *commandPanel_; }
  // The panel with its callbacks in place, each holding the controller weakly.
  RowsPanelController& gmailCommandPanel();
  // Opens the panel under the button, or closes it when it is shown.
  void toggleCommandPanel(platform::StatusButton* button);
  // A click on the icon that is not the panel's: a dismissal it recorded no longer swallows it.
  void forgetDismissal();
  // The controller tears down: a shown panel closes.
  void closeForTearDown();

  std::vector<RowsPanelRow> gmailCommandTopRows() const;
  std::optional<std::vector<RowsPanelRow>> gmailCommandChildren(const RowsPanelRow& row) const;
  void dispatchGmailCommand(const RowsPanelRow& row);
  GmailCommandAccount gmailCommandAccount(const MailAccountContext& ctx) const;
  std::vector<MailAccountContext> markAllReadContexts() const;
  std::string headerText() const;

 private:
  std::vector<GmailCommandAccount> commandAccounts(const std::vector<MailAccountContext>& contexts) const;

  Needs needs_;
  std::unique_ptr<RowsPanelController> commandPanel_;
  bool commandPanelWired_ = false;
};

}  // namespace mail
