#include "mail/controller/GmailController.h"
#include "mail/controller/accounts/MailAccounts.h"

#include "mail/controller/icon/MailStatusIcon.h"
#include "mail/controller/send/MailSending.h"

namespace mail {

std::unique_ptr<MailSending> GmailController::makeSending() {
  return std::make_unique<MailSending>(MailSending::Needs{
      .alive = alive_,
      .contexts = [this]() -> const std::map<std::string, AccountContext>& { return accounts_->contexts(); },
      .refreshAllAccounts = [this] { refreshAllAccounts(); },
      .outboxChanged = [this] { updateViews(); },
      .openCompose = [this](ComposeDraft draft, std::function<void()> closed) { openCompose(std::move(draft), std::move(closed)); },
      .statusButton = [this] { return statusIcon_->button(); },
  });
}

void GmailController::refreshAllAccounts() {
  std::vector<std::string> ids;
  for (const auto& [id, ctx] : accounts_->contexts()) ids.push_back(id);
  for (const auto& id : ids) refresh(id);
}

void GmailController::send(const ComposeDraft& draft, SendAnswer answer) { sending_->send(draft, std::move(answer)); }
void GmailController::finishBeforeQuit(double limit, std::function<void()> done) {
  sending_->finishBeforeQuit(limit, std::move(done));
}
std::optional<std::string> GmailController::buildRaw(const ComposeDraft& draft) const { return sending_->buildRaw(draft); }
void GmailController::rememberRecipients(const ComposeDraft& draft) { sending_->rememberRecipients(draft); }
void GmailController::cancelUndoSend(const std::string& holdId) { sending_->cancelUndoSend(holdId); }
void GmailController::deliverPendingUndoSend(const std::string& holdId) { sending_->deliverPendingUndoSend(holdId); }
const std::map<std::string, PendingUndoSend>& GmailController::pendingUndoSends() const {
  return sending_->pendingUndoSends();
}
UndoSendPopover* GmailController::undoPopover() const { return sending_->undoPopover(); }
void GmailController::enqueueOutbox(QueuedSend message) { sending_->enqueueOutbox(std::move(message)); }
void GmailController::processOutbox() { sending_->processOutbox(); }
void GmailController::retryOutboxNow() { sending_->retryOutboxNow(); }
void GmailController::retryFailedSends() { sending_->retryFailedSends(); }
void GmailController::discardFailedSends() { sending_->discardFailedSends(); }
void GmailController::dropOutbox(const std::string& forId) { sending_->dropOutbox(forId); }
void GmailController::failOutbox(const std::string& forId) { sending_->failOutbox(forId); }
const std::vector<QueuedSend>& GmailController::outbox() const { return sending_->outbox(); }
const std::shared_ptr<platform::Timer>& GmailController::outboxTimer() const { return sending_->outboxTimer(); }
int GmailController::outboxSending() const { return sending_->outboxSending(); }
int GmailController::outboxFailed() const { return sending_->outboxFailed(); }
std::optional<std::string> GmailController::outboxSummary() const { return sending_->outboxSummary(); }
std::optional<std::string> GmailController::outboxSummary(int sending, int failed) {
  return MailSending::outboxSummary(sending, failed);
}

}  // namespace mail
