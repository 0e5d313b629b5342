#pragma once

#include "mail/controller/accounts/MailAccountContext.h"
#include "mail/controller/accounts/QueuedSendsOnSignOut.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Timer;
}  // namespace platform

namespace mail {

class GmailNotifier;
class MailboxWatch;

// The poll and push cycle: a staggered poll timer per account, the inbox watch and its
// debounce, refreshes, sleep and wake, new-mail notices and the known addresses. It refreshes
// the account contexts through the accounts' calls. Made and owned by the mail controller, which
// passes in what polling needs; main thread only.
class MailPolling {
 public:
  struct Needs {
    // Expires when the controller tears down: timers, pushes and answers then do nothing.
    std::weak_ptr<bool> alive;
    GmailNotifier& notifier;
    // Every account context by id; the accounts alone write them.
    std::function<const std::map<std::string, MailAccountContext>&()> contexts;
    // The accounts that are signed in, in their order.
    std::function<std::vector<MailAccountContext>()> activeContexts;
    std::function<bool()> signedIn;
    // Whether Mark All Read runs on the account: it is not refreshed meanwhile.
    std::function<bool(const std::string&)> markingAllRead;
    // The account's list and unread count as the server gave them.
    std::function<void(const std::string&, std::vector<Envelope>, std::int64_t)> setListed;
    // The account's address once the profile came back (it is stored), and its labels.
    std::function<void(const std::string&, const std::string&)> setEmail;
    std::function<void(const std::string&, std::vector<GmailLabel>)> setLabels;
    // The account's credential lapsed: it is taken out to be signed in again.
    std::function<void(const std::string&, QueuedSendsOnSignOut)> accountSignedOut;
    // The icon and the shown drop-down follow the lists.
    std::function<void()> listsChanged;
    std::function<void()> processOutbox;
  };

  explicit MailPolling(Needs needs);
  ~MailPolling();
  MailPolling(const MailPolling&) = delete;
  MailPolling& operator=(const MailPolling&) = delete;

  void restaggerPollers();
  void startPolling(const std::string& sub, std::size_t index, std::size_t total);
  void refresh(const std::string& sub);
  // Every account that may be refreshed now.
  void refreshEligible();
  void refreshNow();
  void initialLoad(const std::string& sub);
  void startWatchIfNeeded(const std::string& sub);
  void onInboxPush(const std::string& sub);
  // Listens for sleep, wake and power-mode changes.
  void observeSleepWake();
  // The controller tears down: every account's timers stop and its watch ends.
  void stopAccounts();
  void removeObservers();
  // The account is taken out to be signed in again: its timers stop and its watch goes; what
  // it last listed unread is kept.
  void stopAccount(const std::string& sub);
  // The account goes or comes back afresh: it is stopped and its new-mail detection starts over.
  void forgetAccount(const std::string& sub);
  // The account's poll timer and inbox watch, and whether its first list came back.
  [[nodiscard]] std::shared_ptr<platform::Timer> pollTimer(const std::string& sub) const;
  [[nodiscard]] std::shared_ptr<MailboxWatch> watch(const std::string& sub) const;
  [[nodiscard]] bool seeded(const std::string& sub) const;

  // New-mail detection and known addresses.
  void diffAndNotify(const std::vector<Envelope>& newList, const std::string& sub);
  void rememberInboxList(const std::vector<Envelope>& list);
  void rememberInboxAddresses(const std::vector<std::optional<std::string>>& headers);
  // When any account's list last came back, as a date.
  const std::optional<double>& lastChecked() const { return lastChecked_; }

 private:
  // One account's timers and watch, and what its last list held unread.
  struct AccountPolling {
    std::shared_ptr<platform::Timer> pollTimer;
    std::shared_ptr<MailboxWatch> watch;
    std::shared_ptr<platform::Timer> pushDebounce;
    std::set<std::string> seenUnreadIDs;
    bool seeded = false;
  };

  void runRefresh(const std::string& sub);
  void writeKnownAddresses(const std::vector<std::string>& entries);
  void onSleep();
  void onWake();
  const MailAccountContext* context(const std::string& sub) const;

  Needs needs_;
  std::map<std::string, AccountPolling> polled_;
  std::vector<unsigned long long> workspaceObservers_;
  std::optional<unsigned long long> powerObserver_;
  std::optional<double> lastChecked_;
};

}  // namespace mail
