/*
 * Marks the unread mail of the given accounts as read, first in the loaded lists and then on the
 * server. Each account gets its own Sweep, which alternates between sweepNext, listing unread
 * messages, and markReadForSweep, marking them one at a time, until finishSweep ends it. The Sweep
 * is shared by the callbacks, which keep it alive between requests. markingAllRead_ holds the
 * accounts under way, so one account does not run two sweeps at once.
 */
#include "mail/controller/dropdown/MarkAllReadSweeps.h"

#include "app/AppSettings.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/MailMarkAllRead.h"
#include "mail/controller/dropdown/MailSearchSession.h"
#include "mail/model/GmailRowAction.h"
#include "mail/model/MailProvider.h"

namespace mail {

namespace {

constexpr std::int64_t kListBatch = 100;

}  // namespace

MarkAllReadSweeps::MarkAllReadSweeps(Needs needs) : needs_(std::move(needs)) {}

MarkAllReadSweeps::~MarkAllReadSweeps() = default;

// One account's run over the server's unread messages.
struct MarkAllReadSweeps::Sweep {
  std::string accountId;
  std::shared_ptr<MailProvider> api;
  // Holds each id before its request goes out, whatever the result, and goes to nextBatch with
  // every new listing.
  std::set<std::string> tried;
  std::vector<std::string> marked;
  int failures = 0;
  // Missing permission is asked for once per run, never once per message.
  bool consentAsked = false;
};

void MarkAllReadSweeps::markAllRead(const std::vector<std::string>& accountIds) {
  const bool showAllMail = AppSettings::shared().flag("settings.showAllMail", false);
  std::vector<std::shared_ptr<Sweep>> sweeps;
  for (const auto& id : accountIds) {
    const auto* ctx = needs_.context(id);
    // Skips an account already being swept, unknown or in need of a new sign-in. As the id is
    // inserted below, one that appears twice in accountIds is also swept once.
    if (markingAllRead_.contains(id) || !ctx || ctx->account.needsReauth) continue;
    // Collected before markAllListedRead runs, while the loaded messages still tell which of them
    // were unread.
    std::vector<std::string> unreadIds;
    for (const auto& envelope : ctx->envelopes) {
      if (!envelope.isUnread) continue;
      unreadIds.push_back(envelope.id);
      needs_.search.setUnread(envelope, false);
    }
    needs_.markAllListedRead(id, showAllMail);
    needs_.notifier.withdraw(id, unreadIds);
    markingAllRead_.insert(id);
    // The server may hold unread mail beyond the loaded list, so every account is swept.
    auto sweep = std::make_shared<Sweep>();
    sweep->accountId = id;
    sweep->api = ctx->api;
    sweeps.push_back(std::move(sweep));
  }
  if (sweeps.empty()) return;
  // Called once for all accounts and before the server requests, so the lists change without
  // waiting for an answer.
  needs_.listsChanged();
  for (auto& sweep : sweeps) sweepNext(std::move(sweep));
}

// Lists anew each round instead of paging. With 250 unread messages it takes at least three
// listings, and the sweep ends when nextBatch returns nothing.
void MarkAllReadSweeps::sweepNext(std::shared_ptr<Sweep> sweep) {
  std::weak_ptr<bool> alive = needs_.alive;
  sweep->api->listUnread(kListBatch, [this, alive, sweep](MailResult<std::vector<Envelope>> listed) {
    if (!alive.lock()) return;
    if (!listed) {
      // A listing that fails ends the sweep, as there is nothing left to work from.
      ++sweep->failures;
      return finishSweep(sweep);
    }
    std::vector<std::string> ids;
    ids.reserve(listed->size());
    for (const auto& envelope : *listed) ids.push_back(envelope.id);
    auto batch = MailMarkAllRead::nextBatch(ids, sweep->tried);
    if (batch.empty()) return finishSweep(sweep);
    markReadForSweep(sweep, std::move(batch), 0);
  });
}

// Sends one request at a time: the next index starts only after the answer to this one. Past the
// last index it goes back to list again.
void MarkAllReadSweeps::markReadForSweep(std::shared_ptr<Sweep> sweep, std::vector<std::string> batch, std::size_t index) {
  if (index == batch.size()) return sweepNext(std::move(sweep));
  // The account can disappear between two requests, so it is looked up before each message.
  if (!needs_.context(sweep->accountId)) return finishSweep(sweep);
  const std::string id = batch[index];
  sweep->tried.insert(id);
  std::weak_ptr<bool> alive = needs_.alive;
  // Takes two answers: marked sorts the message into successes or failures, and stop ends the
  // sweep. The failure is counted before the stop, so finishSweep sees it.
  auto next = [this, alive, sweep, batch, index](bool marked, bool stop) {
    if (!alive.lock()) return;
    if (marked) {
      sweep->marked.push_back(batch[index]);
    } else {
      ++sweep->failures;
    }
    if (stop) return finishSweep(sweep);
    markReadForSweep(sweep, batch, index + 1);
  };
  sweep->api->markRead(id, [alive, sweep, id, next](MailResult<void> result) {
    if (!alive.lock()) return;
    if (result) return next(true, false);
    // Other errors concern this message alone: it counts as a failure and the sweep goes on.
    if (result.error().kind != MailError::Kind::insufficientScope) return next(false, false);
    // A second refusal of the permission ends the run instead of asking the user again.
    if (sweep->consentAsked) return next(false, true);
    sweep->consentAsked = true;
    sweep->api->signIn([alive, sweep, id, next](MailResult<SignInResult> signedIn) {
      if (!alive.lock()) return;
      if (!signedIn) return next(false, true);
      sweep->api->markRead(id, [alive, next](MailResult<void> retried) {
        if (!alive.lock()) return;
        if (retried) return next(true, false);
        // After the sign-in the message is tried once more. Only a repeated refusal of the
        // permission stops the sweep; another error moves on to the next message.
        next(false, retried.error().kind == MailError::Kind::insufficientScope);
      });
    });
  });
}

// Withdraws notifications for the messages the server accepted, then frees the account for another
// sweep and refreshes it.
void MarkAllReadSweeps::finishSweep(std::shared_ptr<Sweep> sweep) {
  needs_.notifier.withdraw(sweep->accountId, sweep->marked);
  markingAllRead_.erase(sweep->accountId);
  needs_.refresh(sweep->accountId);
  // One signal per sweep, however many messages failed.
  if (sweep->failures > 0) needs_.signalActionFailure(GmailRowAction::markRead, "");
}

}  // namespace mail
