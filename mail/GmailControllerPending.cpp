#include "mail/GmailController.h"

// The least forms of operations the command panel and the reader reach whose full forms belong
// to the account, compose and outbox features.
namespace mail {

void GmailController::signOutPrimary() {}
void GmailController::retryOutboxNow() {}
void GmailController::retryFailedSends() {}
void GmailController::discardFailedSends() {}
void GmailController::reply(const Envelope&, bool) {}
void GmailController::forward(const GmailFullMessage&) {}

}  // namespace mail
