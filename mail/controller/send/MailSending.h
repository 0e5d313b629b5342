#pragma once

#include "mail/controller/accounts/MailAccountContext.h"
#include "mail/controller/send/OutboxStore.h"
#include "mail/message/ComposeDraft.h"
#include "mail/message/QueuedSend.h"
#include "mail/model/MailProvider.h"
#include "platform/Time.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class StatusButton;
class Timer;
}  // namespace platform

namespace mail {

class UndoSendPopover;
struct MailError;
enum class SendOutcome;

// Sending from the compose window, the undo-send hold and the outbox that retries what a
// server refused for a while. Made and owned by the mail controller, which passes in what
// sending needs of the accounts and the views; main thread only.
class MailSending {
 public:
  struct Needs {
    // Expires when the controller tears down: late answers and timers then do nothing.
    std::weak_ptr<bool> alive;
    // Every account context by id.
    std::function<const std::map<std::string, MailAccountContext>&()> contexts;
    // Lists every account again after a message went out.
    std::function<void()> refreshAllAccounts;
    // The icon and the shown drop-down follow the outbox.
    std::function<void()> outboxChanged;
    // Reopens an undone message in a compose window; `closed` runs once that window closes.
    std::function<void(ComposeDraft, std::function<void()> closed)> openCompose;
    // The button the undo popover points at, when the icon is on the bar.
    std::function<platform::StatusButton*()> statusButton;
  };

  explicit MailSending(Needs needs);
  ~MailSending();
  MailSending(const MailSending&) = delete;
  MailSending& operator=(const MailSending&) = delete;

  // The compose window's Send hands its draft here; no text means accepted.
  using SendAnswer = std::function<void(std::optional<std::string>)>;
  void send(const ComposeDraft& draft, SendAnswer answer);
  std::optional<std::string> recipientSendError(const ComposeDraft& draft) const;
  const MailAccountContext* sendContext(const ComposeDraft& draft) const;
  // None when the message cannot be written (a header that no line could hold).
  std::optional<std::string> buildRaw(const ComposeDraft& draft) const;
  void performSend(const ComposeDraft& draft, SendAnswer answer);
  static SendOutcome classify(const MailError& error);
  void rememberRecipients(const ComposeDraft& draft);

  // Undo send.
  std::optional<std::string> beginUndoSend(const ComposeDraft& draft);
  void cancelUndoSend(const std::string& holdId);
  void deliverPendingUndoSend(const std::string& holdId);
  const std::map<std::string, PendingUndoSend>& pendingUndoSends() const { return pendingUndoSends_; }
  UndoSendPopover* undoPopover() const { return undoPopover_.get(); }

  // The outbox.
  void enqueueOutbox(QueuedSend message);
  // Attempts every queued message that is due.
  void processOutbox();
  void attemptDelivery(const platform::Uuid& id);
  void startOutboxTimer();
  void stopOutboxTimerIfIdle();
  void retryOutboxNow();
  void retryFailedSends();
  void discardFailedSends();
  // Drops the account's queued sends and undo holds; the caller updates the views.
  void dropOutbox(const std::string& forId);
  // Marks the account's queued sends as failed; undo holds go on to the outbox as usual.
  void failOutbox(const std::string& forId);
  const std::vector<QueuedSend>& outbox() const { return outbox_; }
  const std::shared_ptr<platform::Timer>& outboxTimer() const { return outboxTimer_; }
  int outboxSending() const;
  int outboxFailed() const;
  std::optional<std::string> outboxSummary() const;
  static std::optional<std::string> outboxSummary(int sending, int failed);

  // At start, once the accounts are there: what the last run left on disk. Holds that were not
  // undone go to the outbox and are sent; a draft whose Undo was pressed opens again; queued
  // messages are due at once. Messages of accounts not loaded now stay on disk untouched.
  void restore();

  // The program quits: nothing new goes out, and `done` runs once every send that is out has
  // its answer and everything is on disk, or after `limit` seconds, whichever comes first.
  void finishBeforeQuit(platform::TimeInterval limit, std::function<void()> done);

  // The controller tears down: the undo popover hides and the outbox timer stops.
  void hideUndoPopover();
  void stopOutboxTimer();

 private:
  std::optional<QueuedSend> makeQueuedSend(const ComposeDraft& draft, const MailAccountContext& ctx) const;
  const MailAccountContext* context(const std::string& id) const;
  // Writes the holds, the drafts being undone and the outbox to disk.
  void persist();
  void reopenUndone(const std::string& holdId, PendingUndoSend pending);
  // Opens the draft of an entry of undoing_ once its attachments are read back.
  void readBackUndone(const std::string& holdId);
  void openUndone(const std::string& holdId);
  void releaseHeldAttachments(const std::string& holdId);
  // Sends a message of sendingNow_ whose text is `raw`.
  void submitNow(const QueuedSend& queued, std::string raw, SendAnswer answer);
  // What records the message as delivered, run by the provider the moment the server took it.
  std::function<void()> acceptedWriter(const QueuedSend& queued);
  static void markDelivered(QueuedSend& message);
  void withRaw(const QueuedSend& message, std::function<void(std::optional<std::string>)> then);
  // One message's text in memory at a time: the next waiting one is read once the one out has
  // its answer.
  void sendNextText();
  void textDone(const platform::Uuid& id);
  void deliveryAnswered(const platform::Uuid& id, const MailResult<SendResult>& result);
  void sentCopyAnswered(const platform::Uuid& id, const MailResult<void>& filed);
  void quitIfSettled();

  Needs needs_;
  std::map<std::string, PendingUndoSend> pendingUndoSends_;
  std::unique_ptr<UndoSendPopover> undoPopover_;
  std::vector<QueuedSend> outbox_;
  std::set<platform::Uuid> outboxInFlight_;
  // Attempts waiting for their text, in order, and the one whose text is out.
  std::deque<platform::Uuid> waitingForText_;
  std::optional<platform::Uuid> textOut_;
  std::shared_ptr<platform::Timer> outboxTimer_;
  std::unique_ptr<OutboxStore> store_;
  // Undone holds whose draft is back in a compose window: kept on disk until it closes.
  std::map<std::string, PendingUndoSend> undoing_;
  // Sent with undo off, the provider's answer still to come; on disk as queued meanwhile.
  std::map<platform::Uuid, QueuedSend> sendingNow_;
  // Stored messages of accounts this run has no context for, written back as they came.
  OutboxStore::Contents dormant_;
  bool quitting_ = false;
  std::vector<std::function<void()>> quitWaiters_;
};

}  // namespace mail
