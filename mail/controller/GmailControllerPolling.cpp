#include "mail/controller/GmailController.h"
#include "mail/controller/accounts/MailAccounts.h"

#include "mail/controller/polling/MailPolling.h"

#include <utility>

namespace mail {

std::unique_ptr<MailPolling> GmailController::makePolling() {
  return std::make_unique<MailPolling>(MailPolling::Needs{
      .alive = alive_,
      .notifier = notifier_,
      .contexts = [this]() -> const std::map<std::string, AccountContext>& { return accounts_->contexts(); },
      .activeContexts = [this] { return activeContexts(); },
      .signedIn = [this] { return accounts_->state() == State::signedIn; },
      .markingAllRead = [this](const std::string& id) { return markingAllRead().contains(id); },
      .setListed = [this](const std::string& id, std::vector<Envelope> envelopes,
                          std::int64_t unread) { accounts_->setListed(id, std::move(envelopes), unread); },
      .setEmail = [this](const std::string& id, const std::string& email) { accounts_->setEmail(id, email); },
      .setLabels = [this](const std::string& id, std::vector<GmailLabel> labels) {
        accounts_->setLabels(id, std::move(labels));
      },
      .accountSignedOut = [this](const std::string& sub,
                                 QueuedSendsOnSignOut queued) { handleAccountSignedOut(sub, queued); },
      .listsChanged = [this] { updateViews(); },
      .processOutbox = [this] { processOutbox(); },
  });
}

void GmailController::restaggerPollers() { polling_->restaggerPollers(); }
void GmailController::refresh(const std::string& sub) { polling_->refresh(sub); }
void GmailController::refreshNow() { polling_->refreshNow(); }
void GmailController::initialLoad(const std::string& sub) { polling_->initialLoad(sub); }
void GmailController::rememberInboxList(const std::vector<Envelope>& list) { polling_->rememberInboxList(list); }
void GmailController::rememberInboxAddresses(const std::vector<std::optional<std::string>>& headers) {
  polling_->rememberInboxAddresses(headers);
}
const std::optional<double>& GmailController::lastChecked() const { return polling_->lastChecked(); }

}  // namespace mail
