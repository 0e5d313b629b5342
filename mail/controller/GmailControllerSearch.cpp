#include "mail/controller/GmailController.h"

#include "mail/controller/dropdown/MailSearchSession.h"

namespace mail {

std::unique_ptr<MailSearchSession> GmailController::makeSearch() {
  return std::make_unique<MailSearchSession>(MailSearchSession::Needs{
      .alive = alive_,
      .view = *popoverVC_,
      .activeContexts = [this] { return activeContexts(); },
      .manyVisibleAccounts = [this] { return visibleContexts().size() >= 2; },
      .refillIfShown =
          [this] {
            if (popoverShown()) populatePopover();
          },
  });
}

void GmailController::runSearch(const std::string& query) { search_->runSearch(query); }
bool GmailController::searching() const { return search_->searching(); }
const std::optional<std::vector<Envelope>>& GmailController::searchResults() const { return search_->searchResults(); }
void GmailController::ingestIntoCorpus(const std::vector<Envelope>& envelopes) { search_->ingestIntoCorpus(envelopes); }
std::string GmailController::corpusKey(const Envelope& envelope) { return MailSearchSession::corpusKey(envelope); }
const std::map<std::string, Envelope>& GmailController::searchCorpus() const { return search_->searchCorpus(); }

}  // namespace mail
