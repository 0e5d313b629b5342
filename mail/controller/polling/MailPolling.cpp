/*
 * Keeps each account's listed mail current. Poll timers, inbox pushes and waking all lead to
 * runRefresh(), which asks the provider for the unread count, then for the list, and passes both
 * on through needs_ before looking for new mail. The state per account lives in polled_, apart
 * from the account contexts, so it can outlast a stopped account and still tell which unread
 * messages were already seen. Answers arrive later, so they check the alive token and look the
 * account up again before changing anything.
 */
#include "mail/controller/polling/MailPolling.h"

#include "app/AppSettings.h"
#include "app/PowerMonitor.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/message/AddressList.h"
#include "mail/model/MailProvider.h"
#include "mail/model/MailboxWatch.h"
#include "mail/windows/compose/RecentRecipients.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <memory>

namespace mail {

namespace {

constexpr double kPollTolerance = 20;
constexpr double kPushDebounce = 1.5;
constexpr std::int64_t kKnownAddressCap = 500;
constexpr const char* kKnownAddressesKey = "settings.gmailKnownAddresses";

// Whether a failed refresh means the account can no longer sign in. Besides a missing
// credential, a server that refuses an app password's login (changed or revoked) will refuse
// it at every poll; only a new sign-in helps. The OAuth kinds report their token endpoint's
// trouble as `auth` too, and that may pass, so for them only a missing credential counts.
bool signInLapsed(const MailError& error, MailProviderKind kind) {
  if (error.kind == MailError::Kind::notSignedIn) return true;
  const bool appPassword = kind != MailProviderKind::gmail && kind != MailProviderKind::outlook;
  return error.kind == MailError::Kind::auth && appPassword;
}


}  // namespace

MailPolling::MailPolling(Needs needs) : needs_(std::move(needs)) {}

MailPolling::~MailPolling() = default;

// The pointer leads into the accounts' own map and holds only while that entry exists. Callbacks
// therefore capture the id and look it up again instead of keeping the pointer.
const MailAccountContext* MailPolling::context(const std::string& sub) const {
  const auto& contexts = needs_.contexts();
  auto it = contexts.find(sub);
  return it == contexts.end() ? nullptr : &it->second;
}

// Unlike stopAccount(), this leaves the stopped watch in its entry, so startWatchIfNeeded() would
// not open another for that account.
void MailPolling::stopAccounts() {
  for (auto& [id, polled] : polled_) {
    if (polled.pollTimer) polled.pollTimer->invalidate();
    polled.pollTimer.reset();
    if (polled.pushDebounce) polled.pushDebounce->invalidate();
    polled.pushDebounce.reset();
    if (polled.watch) polled.watch->stop();
  }
}

void MailPolling::stopAccount(const std::string& sub) {
  auto found = polled_.find(sub);
  if (found == polled_.end()) return;
  auto& polled = found->second;
  if (polled.pollTimer) polled.pollTimer->invalidate();
  polled.pollTimer.reset();
  if (polled.watch) polled.watch->stop();
  // Cleared as well as stopped, because startWatchIfNeeded() opens a new watch only when none is
  // stored.
  polled.watch.reset();
  if (polled.pushDebounce) polled.pushDebounce->invalidate();
  polled.pushDebounce.reset();
}

// With the entry gone, seeded is false again, so the account's next list is taken as the starting
// point and raises no notices.
void MailPolling::forgetAccount(const std::string& sub) {
  stopAccount(sub);
  polled_.erase(sub);
}

std::shared_ptr<platform::Timer> MailPolling::pollTimer(const std::string& sub) const {
  const auto found = polled_.find(sub);
  return found == polled_.end() ? nullptr : found->second.pollTimer;
}

std::shared_ptr<MailboxWatch> MailPolling::watch(const std::string& sub) const {
  const auto found = polled_.find(sub);
  return found == polled_.end() ? nullptr : found->second.watch;
}

bool MailPolling::seeded(const std::string& sub) const {
  const auto found = polled_.find(sub);
  return found != polled_.end() && found->second.seeded;
}

void MailPolling::removeObservers() {
  auto& center = platform::NotificationCenter::shared();
  for (auto token : workspaceObservers_) center.removeObserver(token);
  workspaceObservers_.clear();
  if (powerObserver_) center.removeObserver(*powerObserver_);
  powerObserver_.reset();
}

void MailPolling::restaggerPollers() {
  const auto active = needs_.activeContexts();
  for (std::size_t i = 0; i < active.size(); ++i) startPolling(active[i].account.id(), i, active.size());
}

// Spreads the accounts over one interval so they don't all poll together: with an interval of 300
// seconds and three accounts, the offsets are 0, 100 and 200 seconds. Index and total must come
// from the same list of accounts, or the spacing is uneven.
void MailPolling::startPolling(const std::string& sub, std::size_t index, std::size_t total) {
  if (!context(sub)) return;
  auto& polled = polled_[sub];
  // The timer repeats, so the old one has to be stopped before it is replaced, or the account
  // would be polled by both.
  if (polled.pollTimer) polled.pollTimer->invalidate();
  // At least one minute, so a stored setting of 0 can't give a timer without an interval.
  const std::int64_t minutes = std::max<std::int64_t>(AppSettings::shared().pollMinutes(), 1);
  const double interval = PowerModeMath::scaledInterval(static_cast<double>(minutes) * 60, PowerMonitor::shared().mode());
  const double offset = total > 1 ? static_cast<double>(index) * (interval / static_cast<double>(total)) : 0;
  std::weak_ptr<bool> alive = needs_.alive;
  auto timer = platform::Timer::scheduled(interval, true, platform::RunLoopMode::common,
                                          [this, alive, sub](platform::Timer&) {
                                            if (alive.lock()) refresh(sub);
                                          });
  timer->setTolerance(kPollTolerance);
  timer->setNextFireAfter(offset);
  polled.pollTimer = std::move(timer);
}

// A refused request is dropped, not queued; the account is fetched again at its next poll, push or
// explicit refresh.
void MailPolling::refresh(const std::string& sub) {
  const auto* ctx = context(sub);
  if (!ctx || ctx->account.needsReauth || needs_.markingAllRead(sub)) return;
  runRefresh(sub);
}

// The callers have already checked that the account may be refreshed. The list is requested only
// after the count has arrived, so a failed count ends the refresh with the old list in place.
void MailPolling::runRefresh(const std::string& sub) {
  const auto* ctx = context(sub);
  if (!ctx) return;
  auto api = ctx->api;
  const MailProviderKind kind = ctx->account.provider;
  std::weak_ptr<bool> alive = needs_.alive;
  // Only a lapsed sign-in has an effect here. After any other error the list, the seen ids and
  // lastChecked_ stay as they were, and the next poll tries again. A missing credential drops the
  // queued sends, while a refused password keeps them as failed.
  auto failed = [this, alive, sub, kind](const MailError& error) {
    if (!alive.lock() || !signInLapsed(error, kind)) return;
    needs_.accountSignedOut(sub, error.kind == MailError::Kind::notSignedIn ? QueuedSendsOnSignOut::drop
                                                                          : QueuedSendsOnSignOut::keepAsFailed);
  };
  api->inboxUnreadCount([this, alive, sub, api, failed](MailResult<std::int64_t> count) {
    if (!count) return failed(count.error());
    auto apply = [this, alive, sub, failed, unread = *count](MailResult<std::vector<Envelope>> list) {
      if (!list) return failed(list.error());
      if (!alive.lock()) return;
      // The account may have gone while the list was on its way; going on would make
      // diffAndNotify() create a new polled_ entry for it.
      if (!context(sub)) return;
      needs_.setListed(sub, *list, unread);
      rememberInboxList(*list);
      lastChecked_ = platform::Clock::now();
      diffAndNotify(*list, sub);
      // Comes last, so the icon and the drop-down are told once the new list and count are in
      // place.
      needs_.listsChanged();
    };
    if (!alive.lock()) return;
    const auto limit = AppSettings::shared().mailLoadLimit();
    // Either list is cut at the limit, but the unread count comes from its own request and can be
    // higher than the number of listed messages.
    if (AppSettings::shared().flag("settings.showAllMail", false)) {
      api->listInbox(limit, apply);
    } else {
      api->listUnread(limit, apply);
    }
  });
}

// The ids are gathered first because a refresh can end in accountSignedOut(), which may change the
// map of contexts while it is being walked.
void MailPolling::refreshEligible() {
  std::vector<std::string> ids;
  for (const auto& [id, ctx] : needs_.contexts()) {
    if (!ctx.account.needsReauth && !needs_.markingAllRead(id)) ids.push_back(id);
  }
  for (const auto& id : ids) runRefresh(id);
}

void MailPolling::refreshNow() {
  refreshEligible();
  needs_.processOutbox();
}

// Runs profile, labels, then the first refresh and the watch, one after the other. A failed
// profile leaves the address unchanged and failed labels count as an empty list; neither keeps the
// account from being refreshed and watched.
void MailPolling::initialLoad(const std::string& sub) {
  const auto* ctx = context(sub);
  if (!ctx) return;
  auto api = ctx->api;
  std::weak_ptr<bool> alive = needs_.alive;
  api->getProfile([this, alive, sub, api](MailResult<GmailProfile> profile) {
    std::string address = profile ? profile->emailAddress : std::string();
    api->listLabels([this, alive, sub, address](MailResult<std::vector<GmailLabel>> labels) {
      if (!alive.lock()) return;
      if (context(sub)) {
        if (!address.empty()) needs_.setEmail(sub, address);
        needs_.setLabels(sub, labels ? *labels : std::vector<GmailLabel>{});
      }
      refresh(sub);
      startWatchIfNeeded(sub);
    });
  });
}

void MailPolling::startWatchIfNeeded(const std::string& sub) {
  const auto* ctx = context(sub);
  if (!ctx || watch(sub)) return;
  auto api = ctx->api;
  std::weak_ptr<bool> alive = needs_.alive;
  // The provider may call this from any thread, in bursts: it only hops to the main queue.
  auto onChange = [this, alive, sub] {
    platform::MainQueue::async([this, alive, sub] {
      if (alive.lock()) onInboxPush(sub);
    });
  };
  api->startInboxWatch(onChange, [this, alive, sub, api](std::shared_ptr<MailboxWatch> watch) {
    if (!watch) return;
    if (!alive.lock()) return watch->stop();
    const auto* ctx = context(sub);
    // The answer may come after the account was removed, was given another provider, or got a
    // watch from an overlapping request. A watch that no longer fits is stopped here, since
    // nothing else holds it to stop it later.
    if (ctx && !this->watch(sub) && ctx->api == api) {
      polled_[sub].watch = std::move(watch);
    } else {
      watch->stop();
    }
  });
}

// Each push restarts the wait, so a burst costs one refresh: pushes at 0, 1 and 2 seconds lead to
// a single refresh at 3.5 seconds.
void MailPolling::onInboxPush(const std::string& sub) {
  if (!context(sub)) return;
  auto& polled = polled_[sub];
  if (polled.pushDebounce) polled.pushDebounce->invalidate();
  std::weak_ptr<bool> alive = needs_.alive;
  polled.pushDebounce = platform::Timer::scheduled(kPushDebounce, false, platform::RunLoopMode::common,
                                                 [this, alive, sub](platform::Timer&) {
                                                   if (alive.lock()) refresh(sub);
                                                 });
}

// Notifies of messages that are unread now and were not in the previous list's unread set. If the
// first list holds a and b, they are only recorded; if the next holds a and c, only c is
// announced. The list may include read messages, which are passed over.
void MailPolling::diffAndNotify(const std::vector<Envelope>& newList, const std::string& sub) {
  auto& polled = polled_[sub];
  std::set<std::string> unread;
  for (const auto& envelope : newList) {
    if (envelope.isUnread) unread.insert(envelope.id);
  }
  if (polled.seeded) {
    for (const auto& envelope : newList) {
      if (envelope.isUnread && !polled.seenUnreadIDs.contains(envelope.id)) needs_.notifier.notify(envelope);
    }
  }
  // Replaced, not added to, and only after the comparison above. A message that leaves the unread
  // list and returns to it later is therefore announced again.
  polled.seenUnreadIDs = std::move(unread);
  polled.seeded = true;
}

void MailPolling::rememberInboxList(const std::vector<Envelope>& list) {
  std::vector<std::string> entries;
  for (const auto& envelope : list) {
    if (!envelope.fromAddress || envelope.fromAddress->empty()) continue;
    if (auto entry = RecentRecipients::entry(envelope.from, *envelope.fromAddress)) entries.push_back(*entry);
  }
  writeKnownAddresses(entries);
}

// One header can name several people, so each is parsed into its addresses; absent headers are
// skipped.
void MailPolling::rememberInboxAddresses(const std::vector<std::optional<std::string>>& headers) {
  std::vector<std::string> entries;
  for (const auto& header : headers) {
    if (!header) continue;
    for (const auto& address : AddressList::parse(*header)) {
      if (auto entry = RecentRecipients::entry(address.displayName, address.address)) entries.push_back(*entry);
    }
  }
  writeKnownAddresses(entries);
}

void MailPolling::writeKnownAddresses(const std::vector<std::string>& entries) {
  if (entries.empty()) return;
  const auto stored = AppSettings::shared().gmailKnownAddresses();
  const auto merged = RecentRecipients::merge(stored, entries, kKnownAddressCap);
  // This runs after every successful refresh, and mostly the senders are known already, so an
  // unchanged list is not written again.
  if (merged == stored) return;
  platform::ValueArray values;
  for (const auto& entry : merged) values.emplace_back(entry);
  AppSettings::shared().store().set(kKnownAddressesKey, platform::Value(std::move(values)));
}

// Call once before removeObservers(): a second call would overwrite the power observer's token,
// and the first could then no longer be removed.
void MailPolling::observeSleepWake() {
  auto& center = platform::NotificationCenter::shared();
  std::weak_ptr<bool> alive = needs_.alive;
  workspaceObservers_.push_back(
      center.addObserver(platform::Workspace::kWillSleepNotification, [this, alive](const platform::Notification&) {
        if (alive.lock()) onSleep();
      }));
  workspaceObservers_.push_back(
      center.addObserver(platform::Workspace::kDidWakeNotification, [this, alive](const platform::Notification&) {
        if (alive.lock()) onWake();
      }));
  powerObserver_ = center.addObserver(QuorvelPowerModeChanged, [this, alive](const platform::Notification&) {
    if (alive.lock() && needs_.signedIn()) restaggerPollers();
  });
}

// Only the timers stop. The watches and the seen ids stay, so mail that arrived during sleep is
// still recognised as new on the first list after waking.
void MailPolling::onSleep() {
  for (auto& [id, polled] : polled_) {
    if (polled.pollTimer) polled.pollTimer->invalidate();
    polled.pollTimer.reset();
    if (polled.pushDebounce) polled.pushDebounce->invalidate();
  }
}

void MailPolling::onWake() {
  if (!needs_.signedIn()) return;
  // onSleep() threw the poll timers away, so new ones are needed. The refresh that follows saves
  // accounts with a late offset from waiting for their first turn.
  restaggerPollers();
  refreshEligible();
  needs_.processOutbox();
}

}  // namespace mail
