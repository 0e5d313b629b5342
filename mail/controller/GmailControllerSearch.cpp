#include "mail/controller/GmailController.h"

#include "mail/controller/accounts/MailAccounts.h"
#include "mail/controller/actions/MailRowActions.h"
#include "mail/controller/dropdown/MailSearchSession.h"
#include "mail/controller/dropdown/MarkAllReadSweeps.h"
#include "mail/windows/dropdown/GmailListPopover.h"

namespace mail {

std::unique_ptr<MailSearchSession> GmailController::makeSearch() {
  return std::make_unique<MailSearchSession>(MailSearchSession::Needs{
      .alive = alive_,
      .showResults =
          [this](const std::vector<Envelope>& results, bool showAccount, const std::string& emptyMessage) {
            popoverVC().showSearchResults(results, showAccount, emptyMessage);
          },
      .activeContexts = [this] { return activeContexts(); },
      .manyVisibleAccounts = [this] { return visibleContexts().size() >= 2; },
      .refillIfShown = [this] { refillIfShown(); },
  });
}

void GmailController::runSearch(const std::string& query) { search_->runSearch(query); }
bool GmailController::searching() const { return search_->searching(); }
const std::optional<std::vector<Envelope>>& GmailController::searchResults() const { return search_->searchResults(); }
void GmailController::ingestIntoCorpus(const std::vector<Envelope>& envelopes) { search_->ingestIntoCorpus(envelopes); }
std::string GmailController::corpusKey(const Envelope& envelope) { return MailSearchSession::corpusKey(envelope); }
const std::map<std::string, Envelope>& GmailController::searchCorpus() const { return search_->searchCorpus(); }


std::unique_ptr<MarkAllReadSweeps> GmailController::makeMarkAllRead() {
  return std::make_unique<MarkAllReadSweeps>(MarkAllReadSweeps::Needs{
      .alive = alive_,
      .notifier = notifier_,
      .search = *search_,
      .context = [this](const std::string& id) { return context(id); },
      .markAllListedRead = [this](const std::string& id,
                                  bool keepListed) { accounts_->markAllListedRead(id, keepListed); },
      .listsChanged = [this] { updateViews(); },
      .refresh = [this](const std::string& id) { refresh(id); },
      .signalActionFailure = [this](GmailRowAction action, const std::string& subject) {
        actions_->signalActionFailure(action, subject);
      },
  });
}

void GmailController::markAllRead(const std::vector<std::string>& accountIds) { markAllRead_->markAllRead(accountIds); }
const std::set<std::string>& GmailController::markingAllRead() const { return markAllRead_->markingAllRead(); }

}  // namespace mail
