#include "mail/controller/GmailController.h"

#include "mail/controller/accounts/MailAccounts.h"
#include "mail/controller/actions/MailRowActions.h"
#include "mail/controller/dropdown/MailDropDown.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/StatusItem.h"

namespace mail {

std::unique_ptr<MailRowActions> GmailController::makeRowActions() {
  return std::make_unique<MailRowActions>(MailRowActions::Needs{
      .alive = alive_,
      .notifier = notifier_,
      .search = *search_,
      .context = [this](const std::string& id) { return context(id); },
      .setListedUnread = [this](const std::string& accountId, const std::string& messageId,
                                bool unread) { return accounts_->setListedUnread(accountId, messageId, unread); },
      .removeListed = [this](const std::string& accountId,
                             const std::string& messageId) { return accounts_->removeListed(accountId, messageId); },
      .restoreListed = [this](const std::string& accountId, std::size_t at,
                              const Envelope& envelope) { accounts_->restoreListed(accountId, at, envelope); },
      .listsChanged = [this] { updateViews(); },
      .dropDownShown = [this] { return popoverShown(); },
      .openDropDown =
          [this] {
            platform::StatusButton* button = nullptr;
            if (auto* item = statusItem(); item && item->isVisible()) button = item->button();
            if (!button) button = dropDown_->lastAnchor();
            if (button) openPopover(button);
          },
      .flashError = [this](const std::string& message) { popoverVC().flashActionError(message); },
  });
}

void GmailController::perform(GmailRowAction action, const Envelope& envelope) { actions_->perform(action, envelope); }

}  // namespace mail
