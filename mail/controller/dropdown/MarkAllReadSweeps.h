#pragma once

#include "mail/controller/accounts/MailAccountContext.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mail {

class GmailNotifier;
class MailSearchSession;
enum class GmailRowAction;

// Mark All Read: the listed unread messages go at once, then a sweep per account marks the
// server's unread messages in batches; the account is not refreshed while it runs. Made and
// owned by the mail controller, which passes in what the sweeps need; main thread only.
class MarkAllReadSweeps {
 public:
  struct Needs {
    // Expires when the controller tears down: the sweeps' answers then do nothing.
    std::weak_ptr<bool> alive;
    GmailNotifier& notifier;
    // The corpus follows the listed messages marked read.
    MailSearchSession& search;
    // The account's context, if it has one; the accounts alone write it.
    std::function<const MailAccountContext*(const std::string&)> context;
    // The accounts' call of that name: the account's listed messages read at once.
    std::function<void(const std::string&, bool keepListed)> markAllListedRead;
    // The icon and the shown drop-down follow the lists.
    std::function<void()> listsChanged;
    std::function<void(const std::string&)> refresh;
    std::function<void(GmailRowAction, const std::string& subject)> signalActionFailure;
  };

  explicit MarkAllReadSweeps(Needs needs);
  ~MarkAllReadSweeps();
  MarkAllReadSweeps(const MarkAllReadSweeps&) = delete;
  MarkAllReadSweeps& operator=(const MarkAllReadSweeps&) = delete;

  void markAllRead(const std::vector<std::string>& accountIds);
  // The accounts whose sweep runs now.
  const std::set<std::string>& markingAllRead() const { return markingAllRead_; }

 private:
  struct Sweep;
  void sweepNext(std::shared_ptr<Sweep> sweep);
  void finishSweep(std::shared_ptr<Sweep> sweep);
  void markReadForSweep(std::shared_ptr<Sweep> sweep, std::vector<std::string> batch, std::size_t index);

  Needs needs_;
  std::set<std::string> markingAllRead_;
};

}  // namespace mail
