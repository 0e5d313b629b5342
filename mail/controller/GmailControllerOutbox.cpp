#include "mail/controller/GmailController.h"

#include "mail/controller/OutboxLogic.h"
#include "mail/model/MailProvider.h"
#include "mail/model/SendResult.h"
#include "mail/windows/undo-send/UndoSendPopover.h"
#include "platform/Clock.h"
#include "platform/Popover.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"

#include <algorithm>

namespace mail {

namespace {

constexpr double kOutboxInterval = 20;
constexpr double kOutboxTolerance = 5;

bool isQueued(const QueuedSend& message) { return message.state == OutboxState::queued; }

}  // namespace

int GmailController::outboxSending() const {
  return static_cast<int>(std::ranges::count_if(outbox_, isQueued));
}

int GmailController::outboxFailed() const {
  return static_cast<int>(std::ranges::count_if(outbox_, [](const QueuedSend& m) { return !isQueued(m); }));
}

void GmailController::updateOutboxViews() {
  updateIcon();
  if (popoverShown()) populatePopover();
}

void GmailController::enqueueOutbox(QueuedSend message) {
  outbox_.push_back(std::move(message));
  startOutboxTimer();
  updateOutboxViews();
}

void GmailController::startOutboxTimer() {
  if (outboxTimer_ || !std::ranges::any_of(outbox_, isQueued)) return;
  std::weak_ptr<bool> alive = alive_;
  // Common modes: it keeps delivering while a menu is open.
  outboxTimer_ = platform::Timer::scheduled(kOutboxInterval, true, platform::RunLoopMode::common,
                                            [this, alive](platform::Timer&) {
                                              if (alive.lock()) processOutbox();
                                            });
  outboxTimer_->setTolerance(kOutboxTolerance);
}

void GmailController::stopOutboxTimerIfIdle() {
  if (std::ranges::any_of(outbox_, isQueued)) return;
  if (outboxTimer_) outboxTimer_->invalidate();
  outboxTimer_.reset();
}

void GmailController::processOutbox() {
  const auto now = platform::Clock::now();
  std::vector<platform::Uuid> due;
  for (const auto& message : outbox_) {
    if (isQueued(message) && message.nextAttemptAt <= now) due.push_back(message.id);
  }
  for (const auto& id : due) attemptDelivery(id);
  stopOutboxTimerIfIdle();
}

void GmailController::attemptDelivery(const platform::Uuid& id) {
  if (outboxInFlight_.contains(id)) return;
  auto found = std::ranges::find(outbox_, id, &QueuedSend::id);
  if (found == outbox_.end()) return;
  const auto* ctx = context(found->accountId);
  if (!ctx) {
    // Its account is gone: the message goes without notice.
    outbox_.erase(found);
    updateOutboxViews();
    return;
  }
  outboxInFlight_.insert(id);
  std::weak_ptr<bool> alive = alive_;
  ctx->api->sendMessage(found->raw, found->threadId, [this, alive, id](MailResult<SendResult> result) {
    if (!alive.lock()) return;
    outboxInFlight_.erase(id);
    auto message = std::ranges::find(outbox_, id, &QueuedSend::id);
    // Discarded or signed out meanwhile: the late answer changes nothing.
    if (message == outbox_.end()) return;
    const SendOutcome outcome = result ? SendOutcome::delivered : OutboxLogic::classify(result.error());
    switch (outcome) {
      case SendOutcome::delivered:
        outbox_.erase(message);
        refreshAllAccounts();
        break;
      case SendOutcome::transient:
        message->attempts += 1;
        if (auto delay = OutboxLogic::retryDelay(message->attempts)) {
          message->nextAttemptAt = platform::Clock::now() + *delay;
        } else {
          message->state = OutboxState::failed;
        }
        break;
      case SendOutcome::permanent:
        message->state = OutboxState::failed;
        break;
    }
    startOutboxTimer();
    stopOutboxTimerIfIdle();
    updateOutboxViews();
  });
}

void GmailController::retryOutboxNow() {
  const auto now = platform::Clock::now();
  for (auto& message : outbox_) {
    if (isQueued(message)) message.nextAttemptAt = now;
  }
  startOutboxTimer();
  processOutbox();
}

void GmailController::retryFailedSends() {
  const auto now = platform::Clock::now();
  for (auto& message : outbox_) {
    if (isQueued(message)) continue;
    message.state = OutboxState::queued;
    message.attempts = 0;
    message.nextAttemptAt = now;
  }
  startOutboxTimer();
  processOutbox();
  updateOutboxViews();
}

void GmailController::discardFailedSends() {
  std::erase_if(outbox_, [](const QueuedSend& m) { return !isQueued(m); });
  stopOutboxTimerIfIdle();
  updateOutboxViews();
}

void GmailController::dropOutbox(const std::string& forId) {
  if (forId.empty()) return;
  std::erase_if(outbox_, [&](const QueuedSend& m) { return m.accountId == forId; });
  for (auto it = pendingUndoSends_.begin(); it != pendingUndoSends_.end();) {
    if (it->second.queued.accountId != forId) {
      ++it;
      continue;
    }
    if (undoPopover_ && undoPopover_->currentId == it->first) undoPopover_->hide();
    it = pendingUndoSends_.erase(it);
  }
  stopOutboxTimerIfIdle();
}

void GmailController::failOutbox(const std::string& forId) {
  for (auto& message : outbox_) {
    if (message.accountId == forId && isQueued(message)) message.state = OutboxState::failed;
  }
  stopOutboxTimerIfIdle();
  updateOutboxViews();
}

void GmailController::refreshAllAccounts() {
  std::vector<std::string> ids;
  for (const auto& [id, ctx] : contexts_) ids.push_back(id);
  for (const auto& id : ids) refresh(id);
}

}  // namespace mail
