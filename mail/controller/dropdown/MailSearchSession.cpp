/*
 * Answers a typed query first from messages already held in memory, then from the mail servers.
 * runSearch shows the local matches and starts a delayed performServerSearch, whose answers go
 * into the same corpus before it is ranked again. searchGeneration_ and searchQuery_ together tell
 * a current answer from a late one. The corpus outlives single searches and openings of the
 * drop-down, and ingestIntoCorpus limits its size.
 */
#include "mail/controller/dropdown/MailSearchSession.h"

#include "app/AppSettings.h"
#include "app/TextTrim.h"
#include "mail/controller/MailSearch.h"
#include "mail/model/MailProvider.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace mail {

namespace {

constexpr platform::TimeInterval kServerSearchDelay = 0.3;
// Asked of each account, so three accounts can bring up to 45 messages.
constexpr std::int64_t kServerSearchMax = 15;

// The gap between the two sizes spares a sort on each addition: 600 messages stay as they are, 601
// are cut to the newest 500, and the next cut comes only after 101 more.
constexpr std::size_t kCorpusTrigger = 601;
constexpr std::size_t kCorpusKeep = 500;

}  // namespace

MailSearchSession::MailSearchSession(Needs needs) : needs_(std::move(needs)) {}

MailSearchSession::~MailSearchSession() = default;

// Clears the query state but keeps the corpus. The raised generation makes a server answer still
// under way count as late.
void MailSearchSession::reset() {
  searching_ = false;
  searchResults_.reset();
  searchQuery_.reset();
  lastSearchQuery_.reset();
  ++searchGeneration_;
  if (searchDebounce_) searchDebounce_->cancel();
  searchDebounce_.reset();
}

void MailSearchSession::popoverClosed() {
  if (searchDebounce_) searchDebounce_->cancel();
  searchDebounce_.reset();
  ++searchGeneration_;
}

// True while a search is on, even without a query to show, because it tells the caller to leave
// the view alone.
bool MailSearchSession::showResultsIfSearching() {
  if (!searching_) return false;
  if (!searchQuery_ || searchQuery_->empty()) return true;
  searchResults_ = MailSearch::rankedFilter(searchableCorpus(), *searchQuery_);
  // A check or an account change after the servers answered must not take back "No Results".
  needs_.showResults(*searchResults_, needs_.manyVisibleAccounts(),
                     serverSearchAnswered_ ? "No Results" : "Searching\u2026");
  return true;
}

void MailSearchSession::runSearch(const std::string& text) {
  const auto query = TextTrim::whitespaceAndNewlines(text);
  // Compared after trimming, so typing a space after "invoice" starts no second search.
  if (lastSearchQuery_ == query) return;
  lastSearchQuery_ = query;
  if (searchDebounce_) searchDebounce_->cancel();
  searchDebounce_.reset();
  if (query.empty()) {
    // Has to be false before refillIfShown, or the refill would be taken for a running search and
    // the list would not come back.
    searching_ = false;
    ++searchGeneration_;
    searchQuery_.reset();
    searchResults_.reset();
    needs_.refillIfShown();
    return;
  }
  searching_ = true;
  serverSearchAnswered_ = false;
  searchQuery_ = query;
  std::vector<Envelope> listed;
  for (const auto& ctx : needs_.activeContexts()) listed.insert(listed.end(), ctx.envelopes.begin(), ctx.envelopes.end());
  ingestIntoCorpus(listed);
  searchResults_ = MailSearch::rankedFilter(searchableCorpus(), query);
  needs_.showResults(*searchResults_, needs_.manyVisibleAccounts(), "Searching\u2026");
  std::weak_ptr<bool> alive = needs_.alive;
  // Each new query cancels the previous timer, so only a pause in typing sends a request to the
  // servers.
  searchDebounce_ = platform::MainQueue::asyncAfter(kServerSearchDelay, [this, alive, query] {
    if (alive.lock()) performServerSearch(query);
  });
}

void MailSearchSession::performServerSearch(const std::string& query) {
  const auto generation = ++searchGeneration_;
  std::vector<std::shared_ptr<MailProvider>> providers;
  for (const auto& ctx : needs_.activeContexts()) providers.push_back(ctx.api);

  struct Gathering {
    std::size_t pending = 0;
    std::vector<Envelope> found;
  };
  auto gathering = std::make_shared<Gathering>();
  // Set to the full count before the first request: a provider that answers at once would
  // otherwise bring the count to zero too early.
  gathering->pending = providers.size();
  std::weak_ptr<bool> alive = needs_.alive;
  auto finished = [this, alive, gathering, generation, query] {
    if (!alive.lock()) return;
    // Kept even when no longer shown: later searches find these messages at once.
    ingestIntoCorpus(gathering->found);
    // Each check covers another case: the search was cleared; the drop-down closed or a newer
    // request went out; or a new query is still in its pause, when the generation has not moved
    // yet.
    if (!searching_ || searchGeneration_ != generation || searchQuery_ != query) return;
    serverSearchAnswered_ = true;
    searchResults_ = MailSearch::rankedFilter(searchableCorpus(), query);
    needs_.showResults(*searchResults_, needs_.manyVisibleAccounts(), "No Results");
  };
  // With no account to ask, nothing would count pending down, and the view would stay on
  // "Searching…".
  if (providers.empty()) return finished();
  for (const auto& api : providers) {
    // A failing account counts as one without matches.
    api->search(query, kServerSearchMax, [gathering, finished](MailResult<std::vector<Envelope>> result) {
      if (result) gathering->found.insert(gathering->found.end(), result->begin(), result->end());
      if (--gathering->pending == 0) finished();
    });
  }
}

// Hidden accounts are left out on reading, not on storing, so their messages can be found again as
// soon as the account is unhidden.
std::vector<Envelope> MailSearchSession::searchableCorpus() const {
  const auto hidden = AppSettings::shared().hiddenMailAccounts();
  std::vector<Envelope> corpus;
  corpus.reserve(searchCorpus_.size());
  for (const auto& [key, envelope] : searchCorpus_) {
    if (!hidden.contains(envelope.accountId)) corpus.push_back(envelope);
  }
  return corpus;
}

// The separator keeps account "a" with message "12" apart from account "a1" with message "2"; both
// would otherwise give "a12".
std::string MailSearchSession::corpusKey(const Envelope& envelope) {
  return envelope.accountId + '\x01' + envelope.id;
}

void MailSearchSession::ingestIntoCorpus(const std::vector<Envelope>& envelopes) {
  // A message already known is replaced, so the latest copy counts.
  for (const auto& envelope : envelopes) searchCorpus_[corpusKey(envelope)] = envelope;
  if (searchCorpus_.size() < kCorpusTrigger) return;
  std::vector<Envelope> all;
  all.reserve(searchCorpus_.size());
  for (const auto& [key, envelope] : searchCorpus_) all.push_back(envelope);
  std::ranges::stable_sort(all, [](const Envelope& a, const Envelope& b) { return a.date > b.date; });
  // At least 601 entries get this far, so the resize only ever shortens the list, dropping the
  // oldest.
  all.resize(kCorpusKeep);
  searchCorpus_.clear();
  for (auto& envelope : all) searchCorpus_[corpusKey(envelope)] = std::move(envelope);
}

void MailSearchSession::setUnread(const Envelope& envelope, bool unread) {
  if (auto entry = searchCorpus_.find(corpusKey(envelope)); entry != searchCorpus_.end()) entry->second.isUnread = unread;
}

// Does not trim; the next ingestIntoCorpus brings the size back under the limit.
void MailSearchSession::remember(const Envelope& envelope) { searchCorpus_[corpusKey(envelope)] = envelope; }

void MailSearchSession::forget(const Envelope& envelope) { searchCorpus_.erase(corpusKey(envelope)); }

}  // namespace mail
