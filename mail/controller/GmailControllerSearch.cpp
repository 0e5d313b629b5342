#include "app/AppSettings.h"
#include "app/TextTrim.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/MailSearch.h"
#include "mail/model/MailProvider.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/MainQueue.h"

namespace mail {

namespace {

constexpr platform::TimeInterval kServerSearchDelay = 0.3;
constexpr std::int64_t kServerSearchMax = 15;

}  // namespace

void GmailController::runSearch(const std::string& text) {
  const auto query = TextTrim::whitespaceAndNewlines(text);
  if (lastSearchQuery_ == query) return;
  lastSearchQuery_ = query;
  if (searchDebounce_) searchDebounce_->cancel();
  searchDebounce_.reset();
  if (query.empty()) {
    searching_ = false;
    ++searchGeneration_;
    searchQuery_.reset();
    searchResults_.reset();
    if (popoverShown()) populatePopover();
    return;
  }
  searching_ = true;
  serverSearchAnswered_ = false;
  searchQuery_ = query;
  std::vector<Envelope> listed;
  for (const auto& ctx : activeContexts()) listed.insert(listed.end(), ctx.envelopes.begin(), ctx.envelopes.end());
  ingestIntoCorpus(listed);
  searchResults_ = MailSearch::rankedFilter(searchableCorpus(), query);
  popoverVC_->showSearchResults(*searchResults_, visibleContexts().size() >= 2, "Searching\u2026");
  std::weak_ptr<bool> alive = alive_;
  searchDebounce_ = platform::MainQueue::asyncAfter(kServerSearchDelay, [this, alive, query] {
    if (alive.lock()) performServerSearch(query);
  });
}

void GmailController::performServerSearch(const std::string& query) {
  const auto generation = ++searchGeneration_;
  std::vector<std::shared_ptr<MailProvider>> providers;
  for (const auto& ctx : activeContexts()) providers.push_back(ctx.api);

  struct Gathering {
    std::size_t pending = 0;
    std::vector<Envelope> found;
  };
  auto gathering = std::make_shared<Gathering>();
  gathering->pending = providers.size();
  std::weak_ptr<bool> alive = alive_;
  auto finished = [this, alive, gathering, generation, query] {
    if (!alive.lock()) return;
    // Kept even when no longer shown: later searches find these messages at once.
    ingestIntoCorpus(gathering->found);
    if (!searching_ || searchGeneration_ != generation || searchQuery_ != query) return;
    serverSearchAnswered_ = true;
    searchResults_ = MailSearch::rankedFilter(searchableCorpus(), query);
    popoverVC_->showSearchResults(*searchResults_, visibleContexts().size() >= 2, "No Results");
  };
  if (providers.empty()) return finished();
  for (const auto& api : providers) {
    // A failing account counts as one without matches.
    api->search(query, kServerSearchMax, [gathering, finished](MailResult<std::vector<Envelope>> result) {
      if (result) gathering->found.insert(gathering->found.end(), result->begin(), result->end());
      if (--gathering->pending == 0) finished();
    });
  }
}

std::vector<Envelope> GmailController::searchableCorpus() const {
  const auto hidden = AppSettings::shared().hiddenMailAccounts();
  std::vector<Envelope> corpus;
  corpus.reserve(searchCorpus_.size());
  for (const auto& [key, envelope] : searchCorpus_) {
    if (!hidden.contains(envelope.accountId)) corpus.push_back(envelope);
  }
  return corpus;
}

}  // namespace mail
