#include "mail/controller/GmailController.h"

#include "app/RowsPanelController.h"
#include "mail/controller/accounts/MailAccounts.h"
#include "mail/controller/commands/MailCommandPanel.h"
#include "mail/controller/dropdown/MailDropDown.h"

namespace mail {

std::unique_ptr<MailCommandPanel> GmailController::makeCommandPanel() {
  return std::make_unique<MailCommandPanel>(MailCommandPanel::Needs{
      .alive = alive_,
      .notifier = notifier_,
      .accounts = *accounts_,
      .closeDropDownIfShown =
          [this] {
            if (popoverShown()) dropDown_->close();
          },
      .openCompose = [this] { openCompose(); },
      .refreshNow = [this] { refreshNow(); },
      .openInbox = [this] { openInbox(); },
      .openURL = [this](const std::string& url) { openURL(url); },
      .markAllRead = [this](const std::vector<std::string>& ids) { markAllRead(ids); },
      .outboxSending = [this] { return outboxSending(); },
      .outboxFailed = [this] { return outboxFailed(); },
      .outboxSummary = [this] { return outboxSummary(); },
      .retryOutboxNow = [this] { retryOutboxNow(); },
      .retryFailedSends = [this] { retryFailedSends(); },
      .discardFailedSends = [this] { discardFailedSends(); },
  });
}

RowsPanelController& GmailController::commandPanel() const { return commands_->panel(); }
RowsPanelController& GmailController::gmailCommandPanel() { return commands_->gmailCommandPanel(); }
void GmailController::toggleCommandPanel(platform::StatusButton* button) { commands_->toggleCommandPanel(button); }
std::vector<RowsPanelRow> GmailController::gmailCommandTopRows() const { return commands_->gmailCommandTopRows(); }
std::optional<std::vector<RowsPanelRow>> GmailController::gmailCommandChildren(const RowsPanelRow& row) const {
  return commands_->gmailCommandChildren(row);
}
void GmailController::dispatchGmailCommand(const RowsPanelRow& row) { commands_->dispatchGmailCommand(row); }
std::string GmailController::headerText() const { return commands_->headerText(); }

}  // namespace mail
