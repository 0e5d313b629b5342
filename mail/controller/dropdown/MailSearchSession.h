#pragma once

#include "mail/controller/accounts/MailAccountContext.h"
#include "mail/model/Envelope.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class WorkItem;
}  // namespace platform

namespace mail {

// The drop-down's search: the query typed, the local results at once and the servers' after a
// pause, over a corpus of every listed or found message. Made and owned by the mail
// controller, which passes in what search needs of the accounts and the drop-down; main thread only.
class MailSearchSession {
 public:
  struct Needs {
    // Expires when the controller tears down: the debounce and the servers' answers then do nothing.
    std::weak_ptr<bool> alive;
    // Shows the results in the drop-down, naming their accounts or not, with the text for none.
    std::function<void(const std::vector<Envelope>&, bool showAccount, const std::string& emptyMessage)> showResults;
    // The accounts that are signed in, in their order.
    std::function<std::vector<MailAccountContext>()> activeContexts;
    // Whether two or more accounts are visible: results then name their account.
    std::function<bool()> manyVisibleAccounts;
    // Refills the drop-down when it is shown.
    std::function<void()> refillIfShown;
  };

  explicit MailSearchSession(Needs needs);
  ~MailSearchSession();
  MailSearchSession(const MailSearchSession&) = delete;
  MailSearchSession& operator=(const MailSearchSession&) = delete;

  void runSearch(const std::string& query);
  void performServerSearch(const std::string& query);
  // The drop-down opens: no search, no query.
  void reset();
  // The drop-down closed: a pending server search is dropped and late answers are not shown.
  void popoverClosed();
  // While searching, shows the results again and answers true; otherwise answers false.
  bool showResultsIfSearching();
  bool searching() const { return searching_; }
  const std::optional<std::vector<Envelope>>& searchResults() const { return searchResults_; }

  // The corpus, kept in step with the lists and the row actions.
  static std::string corpusKey(const Envelope& envelope);
  void ingestIntoCorpus(const std::vector<Envelope>& envelopes);
  // The messages of accounts not hidden.
  std::vector<Envelope> searchableCorpus() const;
  const std::map<std::string, Envelope>& searchCorpus() const { return searchCorpus_; }
  // A message known to the corpus changes its unread state; an unknown one is left out.
  void setUnread(const Envelope& envelope, bool unread);
  void remember(const Envelope& envelope);
  void forget(const Envelope& envelope);

 private:
  Needs needs_;
  bool searching_ = false;
  // The servers have answered the current query: a repopulate then says so instead of waiting.
  bool serverSearchAnswered_ = false;
  std::optional<std::string> searchQuery_;
  std::optional<std::string> lastSearchQuery_;
  std::optional<std::vector<Envelope>> searchResults_;
  std::uint64_t searchGeneration_ = 0;
  std::shared_ptr<platform::WorkItem> searchDebounce_;
  std::map<std::string, Envelope> searchCorpus_;
};

}  // namespace mail
