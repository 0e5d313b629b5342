/*
 * Sends composed messages, at once or after an undo countdown, and retries the ones that fail for
 * a passing reason. An accepted draft becomes a QueuedSend that moves between sendingNow_,
 * pendingUndoSends_, undoing_ and outbox_, while dormant_ holds loaded messages that can't be
 * taken up in this run. After a change to these lists persist() hands the whole set to the store,
 * and steps that rely on the disk wait in whenWritten. Outbox messages go out one at a time
 * through processOutbox, attemptDelivery and sendNextText, and textDone passes the turn on. Late
 * callbacks check the alive token and look their message up again by id.
 */
#include "mail/controller/send/MailSending.h"

#include "app/AppSettings.h"
#include "app/TextTrim.h"
#include "mail/controller/OutboxLogic.h"
#include "mail/message/AddressList.h"
#include "mail/message/AddressRefusal.h"
#include "mail/message/Base64URL.h"
#include "mail/message/MIMEMessage.h"
#include "mail/model/MailProvider.h"
#include "mail/model/SendResult.h"
#include "mail/windows/compose/RecentRecipients.h"
#include "mail/windows/undo-send/UndoSendPopover.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/RunLoop.h"
#include "platform/StatusButton.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"

#include <algorithm>

namespace mail {

namespace {


constexpr const char* kNotSignedIn = "Not signed in.";
constexpr const char* kAccountSignedOut = "That account is signed out - choose another.";
constexpr const char* kPermissionNeeded = "Send failed - permission needed.";
constexpr const char* kSendFailed = "Send failed - try again.";
constexpr const char* kAddressTooLong = "An address is too long to send";
constexpr const char* kPlaceholderDomain = "quorvel.local";
constexpr const char* kExampleAddress = "name@example.com";
constexpr const char* kRecentRecipientsKey = "settings.gmailRecentRecipients";
// Upper limit handed to RecentRecipients::merge, so the stored list can't grow with each new
// address.
constexpr std::int64_t kRecentRecipientsCap = 200;

const platform::SystemLog& mailLog() {
  static const platform::SystemLog log(platform::kLogSubsystem, "mail");
  return log;
}

// A draft that names its account can be sent by choosing another one, so it gets the text that
// says so; a draft without an account id gets the general text.
std::optional<std::string> signedOutText(const ComposeDraft& draft) {
  return draft.fromAccountId ? kAccountSignedOut : kNotSignedIn;
}



// Seconds between two looks at the outbox. A retry time is noticed at the first tick after it:
// with ticks at 20 and 40 seconds, a message due at 30 goes out at about 40.
constexpr double kOutboxInterval = 20;
constexpr double kOutboxTolerance = 5;

// State and step are independent: a delivered message that still waits for its Sent copy is queued
// too, so code that means "not yet sent" must also test isDelivered.
bool isQueued(const QueuedSend& message) { return message.state == OutboxState::queued; }
// Sent already: only its Sent copy waits, which the counts of what did not go out leave aside.
bool isDelivered(const QueuedSend& message) { return message.step == OutboxStep::sentCopy; }

}  // namespace

MailSending::MailSending(Needs needs) : needs_(std::move(needs)), store_(std::make_unique<OutboxStore>()) {}

MailSending::~MailSending() = default;

// Null once the account has left the controller's map, which can happen between a request and its
// answer; callers look the account up again rather than keep the pointer.
const MailAccountContext* MailSending::context(const std::string& id) const {
  const auto& contexts = needs_.contexts();
  auto it = contexts.find(id);
  return it == contexts.end() ? nullptr : &it->second;
}

std::optional<std::string> MailSending::outboxSummary() const { return outboxSummary(outboxSending(), outboxFailed()); }

// Builds the text from the parts above zero: 2 and 1 give "2 sending, 1 didn't send", 0 and 1 give
// "1 didn't send", and 0 and 0 give no text.
std::optional<std::string> MailSending::outboxSummary(int sending, int failed) {
  std::string text;
  if (sending >= 1) text = std::to_string(sending) + " sending";
  if (failed >= 1) text += (text.empty() ? "" : ", ") + std::to_string(failed) + " didn\u2019t send";
  if (text.empty()) return std::nullopt;
  return text;
}

void MailSending::hideUndoPopover() {
  if (undoPopover_) undoPopover_->hide();
}

void MailSending::stopOutboxTimer() {
  if (outboxTimer_) outboxTimer_->invalidate();
  // Cleared as well as invalidated, because startOutboxTimer takes a set pointer to mean that a
  // timer is running.
  outboxTimer_.reset();
}

SendOutcome MailSending::classify(const MailError& error) { return OutboxLogic::classify(error); }

// Answers exactly one of two ways: an error, which leaves the draft with the user, or no error
// once the message is held, sent or queued for retry. Recipients are checked first, so a draft
// with a bad address never reaches the store.
void MailSending::send(const ComposeDraft& draft, SendAnswer answer) {
  if (auto error = recipientSendError(draft)) return answer(error);
  std::weak_ptr<bool> alive = needs_.alive;
  // Shared by both ways of sending, so recipients are remembered on success alone. The answer goes
  // out even when the controller is gone; just the remembering needs it alive.
  auto finish = [this, alive, draft, answer](std::optional<std::string> error) {
    if (!error && alive.lock()) rememberRecipients(draft);
    answer(std::move(error));
  };
  if (AppSettings::shared().flag("settings.gmailUndoSendEnabled")) {
    if (auto error = beginUndoSend(draft)) return finish(std::move(error));
    // The window closes once the hold is on disk: a crash from then on still sends it.
    return store_->whenWritten([finish] { finish(std::nullopt); });
  }
  performSend(draft, finish);
}

// To must yield at least one address, while Cc may be empty. Text in To that parses to nothing is
// quoted back to the user, and blank text gets the plain request for a recipient. The first
// address that fails the check decides the message, with To looked at before Cc.
std::optional<std::string> MailSending::recipientSendError(const ComposeDraft& draft) const {
  const auto to = AddressList::parse(draft.to);
  if (to.empty()) {
    const std::string trimmed = TextTrim::whitespaceAndNewlines(draft.to);
    if (trimmed.empty()) return "Add a recipient in the To field.";
    return "\u201C" + trimmed + "\u201D isn\u2019t a valid email address. Enter a full address like " + kExampleAddress + ".";
  }
  auto all = to;
  for (auto& address : AddressList::parse(draft.cc)) all.push_back(std::move(address));
  for (const auto& recipient : all) {
    // An address no header line could hold gets a refusal of its own.
    const auto checked = AddressList::checkAddress(recipient.address);
    if (!checked) return userText(checked.error(), TextTrim::whitespaceAndNewlines(recipient.address));
  }
  return std::nullopt;
}

// A draft with an account id is matched on that id alone: if the account is gone or must sign in
// again the result is null, with no fallback to another account of the same address. Without an
// id, the first usable account whose email equals the From address is taken.
const MailAccountContext* MailSending::sendContext(const ComposeDraft& draft) const {
  const auto& contexts = needs_.contexts();
  if (draft.fromAccountId) {
    auto it = contexts.find(*draft.fromAccountId);
    if (it == contexts.end() || it->second.account.needsReauth) return nullptr;
    return &it->second;
  }
  for (const auto& [id, ctx] : contexts) {
    if (!ctx.account.needsReauth && ctx.account.email == draft.from) return &ctx;
  }
  return nullptr;
}

// Turns the draft into the base64url text that providers submit. No value means the message was
// refused while being written out, and callers must then stop instead of queueing an empty text.
std::optional<std::string> MailSending::buildRaw(const ComposeDraft& draft) const {
  MIMEMessage message;
  message.from = draft.from;
  message.to = AddressList::parse(draft.to);
  message.cc = AddressList::parse(draft.cc);
  message.subject = draft.subject;
  message.body = draft.body;
  message.date = platform::Clock::now();
  message.inReplyTo = draft.inReplyTo;
  message.references = draft.references;
  message.attachments = draft.attachments;
  message.messageID = MIMEMessage::makeMessageID(draft.from, kPlaceholderDomain);
  auto bytes = message.checkedRfc5322();
  if (!bytes) {
    // An empty message would go out in its place.
    mailLog().notice("Tarnfold: a message was refused before sending: " + bytes.error());
    return std::nullopt;
  }
  return Base64URL::encode(*bytes);
}

// The new id is the message's identity in the lists, the store and the callbacks. The first
// attempt is due at once, so a message that waits through an undo countdown is already overdue
// when it reaches the outbox.
std::optional<QueuedSend> MailSending::makeQueuedSend(const ComposeDraft& draft, const MailAccountContext& ctx) const {
  auto raw = buildRaw(draft);
  if (!raw) return std::nullopt;
  QueuedSend queued;
  queued.id = platform::Uuid::random();
  queued.accountId = ctx.account.id();
  queued.accountEmail = draft.from;
  queued.raw = std::move(*raw);
  queued.threadId = draft.threadId;
  queued.subject = draft.subject;
  queued.nextAttemptAt = platform::Clock::now();
  return queued;
}

// Sends without a countdown. The message enters sendingNow_ and is saved before it is submitted,
// so the order adopt, persist, whenWritten, submitNow must stay as it is.
void MailSending::performSend(const ComposeDraft& draft, SendAnswer answer) {
  const auto* ctx = sendContext(draft);
  if (!ctx) return answer(signedOutText(draft));
  auto made = makeQueuedSend(draft, *ctx);
  if (!made) return answer(kAddressTooLong);
  const platform::Uuid id = made->id;
  // A separate copy of the text for the submission, since the entry itself moves into sendingNow_
  // and is handed to the store.
  std::string raw = made->raw;
  // On disk before the provider has it: a crash before its answer sends it at the next start.
  QueuedSend& queued = sendingNow_[id] = std::move(*made);
  store_->adopt(queued);
  persist();
  std::weak_ptr<bool> alive = needs_.alive;
  store_->whenWritten([this, alive, id, raw = std::move(raw), answer]() mutable {
    if (!alive.lock()) return answer(kNotSignedIn);
    // Looked up again by id because the list may have changed while the write was under way.
    auto found = sendingNow_.find(id);
    if (found == sendingNow_.end()) return answer(kNotSignedIn);
    submitNow(found->second, std::move(raw), answer);
  });
}

// Prepares, before the submission, the store entry that says the message was accepted: a copy
// without its text, already marked as delivered. The provider receives the writer along with the
// message, so acceptance can be recorded apart from the answer's own handling.
std::function<void()> MailSending::acceptedWriter(const QueuedSend& queued) {
  QueuedSend delivered = queued;
  delivered.raw.clear();
  markDelivered(delivered);
  return store_->writerNow(OutboxStore::Entry{&delivered});
}

// Moves a message from "to send" to "file its Sent copy". It becomes queued and due now so
// processOutbox picks it up, and the attempts start from 0 so that failures while sending don't
// use up the retries for the copy.
void MailSending::markDelivered(QueuedSend& message) {
  message.step = OutboxStep::sentCopy;
  message.state = OutboxState::queued;
  message.attempts = 0;
  message.nextAttemptAt = platform::Clock::now();
}

// Submits a message from sendingNow_ and sorts the answer: delivered, one more try after a new
// sign-in, moved to the outbox after a passing error, or refused. The callbacks carry the id and
// not the entry, since the entry may be moved or erased before they run.
void MailSending::submitNow(const QueuedSend& queued, std::string raw, SendAnswer answer) {
  const auto* ctx = context(queued.accountId);
  if (!ctx) {
    sendingNow_.erase(queued.id);
    persist();
    return answer(kNotSignedIn);
  }
  auto api = ctx->api;
  std::weak_ptr<bool> alive = needs_.alive;
  const platform::Uuid id = queued.id;
  const auto threadId = queued.threadId;
  // Ends a failed send: the message leaves sendingNow_ and the disk, since the user still has the
  // draft and is told of the error. Saving is skipped when the entry was already gone.
  const auto settle = [this, alive, id] {
    if (alive.lock() && sendingNow_.erase(id)) persist();
    if (alive.lock()) quitIfSettled();
  };
  // Delivered: the message waits only for its Sent copy, and is never sent again.
  const auto delivered = [this, alive, id](const SendResult& result) {
    if (!alive.lock()) return;
    auto found = sendingNow_.find(id);
    if (found == sendingNow_.end()) return;
    // The provider leaves filing the Sent copy to this class, so the message moves to the outbox,
    // where the copy gets the same timer and retries as a delivery. Otherwise nothing is left to
    // do and it is dropped.
    if (result.sentCopyToStore) {
      QueuedSend message = std::move(found->second);
      sendingNow_.erase(found);
      markDelivered(message);
      outbox_.push_back(std::move(message));
      persist();
      startOutboxTimer();
      processOutbox();
      needs_.outboxChanged();
    } else {
      sendingNow_.erase(found);
      persist();
    }
    quitIfSettled();
    needs_.refreshAllAccounts();
  };
  api->submitMessage(raw, threadId, acceptedWriter(queued),
                     [this, alive, api, id, raw, threadId, answer, settle, delivered](MailResult<SendResult> result) {
    if (!alive.lock()) return answer(kNotSignedIn);
    if (result) {
      delivered(*result);
      return answer(std::nullopt);
    }
    if (result.error().kind == MailError::Kind::insufficientScope) {
      // One re-consent, then one more try with the same message.
      api->signIn([this, alive, api, id, raw, threadId, answer, settle, delivered](MailResult<SignInResult> signedIn) {
        if (!signedIn) {
          settle();
          return answer(kPermissionNeeded);
        }
        auto found = sendingNow_.find(id);
        if (!alive.lock() || found == sendingNow_.end()) return answer(kPermissionNeeded);
        api->submitMessage(raw, threadId, acceptedWriter(found->second),
                           [answer, settle, delivered](MailResult<SendResult> again) {
                             // A second failure of whatever kind ends here with the permission
                             // text; it is neither classified nor queued, so consent is asked for
                             // once per send.
                             if (!again) {
                               settle();
                               return answer(kPermissionNeeded);
                             }
                             delivered(*again);
                             answer(std::nullopt);
                           });
      });
      return;
    }
    switch (OutboxLogic::classify(result.error())) {
      // An error can still mean that the message went out, so it is treated as a success and not
      // retried, which would send it twice.
      case SendOutcome::delivered:
        delivered(SendResult{});
        return answer(std::nullopt);
      case SendOutcome::transient: {
        // Moved to the outbox in one write, never in both lists on disk.
        auto found = sendingNow_.find(id);
        if (found != sendingNow_.end()) {
          QueuedSend message = std::move(found->second);
          sendingNow_.erase(found);
          enqueueOutbox(std::move(message));
        }
        // Runs after the move, because an entry left in sendingNow_ holds up quitting.
        quitIfSettled();
        // No error for the user: the outbox now has the message and retries it. This first try
        // isn't counted in attempts, so the retries start from the beginning.
        return answer(std::nullopt);
      }
      case SendOutcome::permanent:
        settle();
        return answer(kSendFailed);
    }
  });
}

// Collects the To and Cc addresses that give an entry and merges them into the stored list.
// Settings are written only when the merge changed something, so mailing the same people again may
// cost no write.
void MailSending::rememberRecipients(const ComposeDraft& draft) {
  std::vector<std::string> entries;
  for (const auto* text : {&draft.to, &draft.cc}) {
    for (const auto& address : AddressList::parse(*text)) {
      if (auto entry = RecentRecipients::entry(address.displayName, address.address)) entries.push_back(*entry);
    }
  }
  if (entries.empty()) return;
  const auto stored = AppSettings::shared().gmailRecentRecipients();
  const auto merged = RecentRecipients::merge(stored, entries, kRecentRecipientsCap);
  if (merged == stored) return;
  platform::ValueArray values;
  for (const auto& entry : merged) values.emplace_back(entry);
  AppSettings::shared().store().set(kRecentRecipientsKey, platform::Value(std::move(values)));
}

// Puts the message on hold for the countdown. The hold ends through whichever comes first: undo,
// send now or the timer. The first one takes the entry out of pendingUndoSends_, so the others
// find nothing. Returning no error means the hold exists in memory; the caller still waits for the
// disk.
std::optional<std::string> MailSending::beginUndoSend(const ComposeDraft& draft) {
  if (needs_.contexts().empty()) return kNotSignedIn;
  // At least one second, so a stored 0 or a negative number can't give a timer without a
  // countdown.
  const int seconds = static_cast<int>(std::max<std::int64_t>(AppSettings::shared().gmailUndoSendSeconds(), 1));
  const std::string holdId = platform::Uuid::random().uuidString();
  const auto* ctx = sendContext(draft);
  if (!ctx) return signedOutText(draft);
  auto queued = makeQueuedSend(draft, *ctx);
  if (!queued) return kAddressTooLong;
  auto& held = pendingUndoSends_[holdId] = PendingUndoSend{draft, std::move(*queued), {}};
  // On disk before the window closes: a crash during the countdown still sends it.
  store_->adopt(held.queued);
  persist();
  // The draft keeps no second copy of its attachments once the message holding them is on disk.
  std::weak_ptr<bool> alive = needs_.alive;
  // Asked for after persist(), so it runs when that write is through and releaseHeldAttachments
  // can tell from the text whether the store took the message.
  store_->whenWritten([this, alive, holdId] {
    if (alive.lock()) releaseHeldAttachments(holdId);
  });
  // Without a status button there is no popover and so no undo, but the timer below still sends
  // the message.
  if (auto* button = needs_.statusButton()) {
    if (!undoPopover_) undoPopover_ = std::make_unique<UndoSendPopover>();
    undoPopover_->show(
        *button, holdId, draft.subject, seconds,
        [this, alive, holdId] {
          if (alive.lock()) cancelUndoSend(holdId);
        },
        [this, alive, holdId] {
          if (alive.lock()) deliverPendingUndoSend(holdId);
        });
  }
  // Never cancelled: once the hold is gone its wake-up finds nothing to do.
  platform::Timer::scheduled(seconds, false, platform::RunLoopMode::common, [this, alive, holdId](platform::Timer&) {
    if (alive.lock()) deliverPendingUndoSend(holdId);
  });
  return std::nullopt;
}

void MailSending::cancelUndoSend(const std::string& holdIdText) {
  // A copy: the text may be the popover's own, which hiding it clears.
  const std::string holdId = holdIdText;
  // Text that isn't a UUID can't be a hold's key, so it is ignored.
  if (!platform::Uuid::fromString(holdId)) return;
  auto it = pendingUndoSends_.find(holdId);
  if (it == pendingUndoSends_.end()) return;
  auto pending = std::move(it->second);
  // Taken out before anything else happens, so the timer or a second click can no longer send it.
  pendingUndoSends_.erase(it);
  if (undoPopover_ && undoPopover_->currentId == holdId) undoPopover_->hide();
  reopenUndone(holdId, std::move(pending));
}

void MailSending::reopenUndone(const std::string& holdId, PendingUndoSend pending) {
  // Marked before the window opens: a crash from then on brings the draft back, never sends it.
  undoing_[holdId] = std::move(pending);
  persist();
  readBackUndone(holdId);
}

// Gives the draft back its attachments and then opens it. It waits for the store first, because
// the attachments are read out of the saved message. Both cancelUndoSend, through reopenUndone,
// and restore come this way.
void MailSending::readBackUndone(const std::string& holdId) {
  std::weak_ptr<bool> alive = needs_.alive;
  store_->whenWritten([this, alive, holdId] {
    if (!alive.lock()) return;
    auto found = undoing_.find(holdId);
    if (found == undoing_.end()) return;
    // No sizes means the attachment bytes were not released, or there were none, so the draft is
    // complete as it stands.
    if (found->second.attachmentSizes.empty()) return openUndone(holdId);
    // The attachments come back out of the kept message first; the message stays on disk
    // until the draft is sent or discarded.
    store_->readAttachments(found->second.queued.id, found->second.attachmentSizes,
                            [this, alive, holdId](std::optional<std::vector<std::vector<std::uint8_t>>> bytes) {
                              if (!alive.lock()) return;
                              auto undone = undoing_.find(holdId);
                              if (undone == undoing_.end()) return;
                              auto& attachments = undone->second.draft.attachments;
                              if (!bytes || bytes->size() != attachments.size()) {
                                // Never a draft without its attachments: both files are kept aside.
                                mailLog().error("Tarnfold: the attachments of an undone message could not be read back");
                                store_->setAside(undone->second.queued.id);
                                undoing_.erase(undone);
                                return;
                              }
                              // The bytes come back in the order of the attachments, the same
                              // order in which releaseHeldAttachments noted the sizes, so matching
                              // by index is enough.
                              for (std::size_t i = 0; i < attachments.size(); ++i) attachments[i].data = std::move((*bytes)[i]);
                              // Empty sizes mark the draft as whole again; left filled, they would
                              // make a later pass read the attachments once more.
                              undone->second.attachmentSizes.clear();
                              openUndone(holdId);
                            });
  });
}

// The entry stays in undoing_, and so on disk, until compose calls back. The erase also guards the
// callback: a second call removes nothing and saves nothing.
void MailSending::openUndone(const std::string& holdId) {
  auto found = undoing_.find(holdId);
  if (found == undoing_.end()) return;
  std::weak_ptr<bool> alive = needs_.alive;
  needs_.openCompose(found->second.draft, [this, alive, holdId] {
    if (!alive.lock() || !undoing_.erase(holdId)) return;
    persist();
  });
}

// Frees the attachment bytes of a held draft and keeps their sizes, which are needed to cut them
// out of the saved message again. Two attachments of 3000 and 500 bytes leave the sizes 3000 and
// 500 and two empty buffers.
void MailSending::releaseHeldAttachments(const std::string& holdId) {
  auto found = pendingUndoSends_.find(holdId);
  if (found == pendingUndoSends_.end()) return;
  PendingUndoSend& pending = found->second;
  // Only once the message with them is on disk, and never twice.
  if (!pending.queued.raw.empty() || !pending.attachmentSizes.empty() || pending.draft.attachments.empty()) return;
  for (auto& attachment : pending.draft.attachments) {
    pending.attachmentSizes.push_back(attachment.data.size());
    // Swapping with an empty vector gives the memory back, which clear() alone need not do.
    std::vector<std::uint8_t>().swap(attachment.data);
  }
}

// Saves the complete state, not a change to it: a message that isn't listed here is no longer
// kept. A new list of messages must therefore be added here too. The entries point into the lists,
// so they are valid just for this call.
void MailSending::persist() {
  std::vector<OutboxStore::Entry> entries;
  // Dormant messages are written back unchanged, or the first save of this run would lose them.
  for (const auto& hold : dormant_.holds) {
    entries.push_back({&hold.pending.queued, &hold.holdId, &hold.pending.draft, hold.undoing, &hold.pending.attachmentSizes});
  }
  for (const auto& queued : dormant_.outbox) entries.push_back({&queued});
  for (const auto& [holdId, pending] : pendingUndoSends_) {
    entries.push_back({&pending.queued, &holdId, &pending.draft, false, &pending.attachmentSizes});
  }
  // The same fields as a countdown hold except for the undoing flag, by which restore decides
  // between reopening the draft and sending the message.
  for (const auto& [holdId, pending] : undoing_) {
    entries.push_back({&pending.queued, &holdId, &pending.draft, true, &pending.attachmentSizes});
  }
  for (const auto& queued : outbox_) entries.push_back({&queued});
  for (const auto& [id, queued] : sendingNow_) entries.push_back({&queued});
  store_->save(entries);
}

// Sorts what the last run left on disk. Messages of unknown accounts go to dormant_, undone drafts
// to undoing_, and interrupted countdowns and outbox messages to outbox_. Saving comes after the
// sorting, so that the first save lists them all.
void MailSending::restore() {
  auto contents = store_->takeLoaded();
  if (contents.holds.empty() && contents.outbox.empty()) return;
  const auto now = platform::Clock::now();
  std::vector<std::string> undone;
  for (auto& hold : contents.holds) {
    if (!context(hold.pending.queued.accountId)) {
      dormant_.holds.push_back(std::move(hold));
      continue;
    }
    if (hold.undoing) {
      // No compose window can take the draft of an account that must sign in again: it waits on
      // disk for the next start rather than sending the user to the web at every one.
      if (context(hold.pending.queued.accountId)->account.needsReauth) {
        dormant_.holds.push_back(std::move(hold));
        continue;
      }
      // Listed before anything is saved: a draft being undone keeps its files at every start.
      undone.push_back(hold.holdId);
      undoing_[hold.holdId] = std::move(hold.pending);
      continue;
    }
    // The countdown ended while the program was away: the message goes as Send Now would.
    hold.pending.queued.nextAttemptAt = now;
    outbox_.push_back(std::move(hold.pending.queued));
  }
  for (auto& queued : contents.outbox) {
    if (!context(queued.accountId)) {
      dormant_.outbox.push_back(std::move(queued));
      continue;
    }
    // Waiting messages are tried at once, whatever delay they had left. Failed ones keep their
    // state until the user asks for a retry.
    if (isQueued(queued)) queued.nextAttemptAt = now;
    outbox_.push_back(std::move(queued));
  }
  persist();
  // Drafts open after persist(), because readBackUndone waits for the write and reads from the
  // files it keeps.
  for (const auto& holdId : undone) readBackUndone(holdId);
  startOutboxTimer();
  processOutbox();
  needs_.outboxChanged();
}

// Called by the popover and by the timer; the later call finds no hold and returns. The message
// was due from the moment it was made, so processOutbox tries it right away.
void MailSending::deliverPendingUndoSend(const std::string& holdId) {
  auto it = pendingUndoSends_.find(holdId);
  if (it == pendingUndoSends_.end()) return;
  auto queued = std::move(it->second.queued);
  pendingUndoSends_.erase(it);
  // Only this hold's popover: a newer hold's countdown stays up.
  if (undoPopover_ && undoPopover_->currentId == holdId) undoPopover_->hide();
  if (!needs_.contexts().contains(queued.accountId)) {
    mailLog().notice("Tarnfold: undo-send dropped \u2014 account signed out during the undo window (id: " +
                     queued.accountId + ")");
    persist();
    return;
  }
  outbox_.push_back(std::move(queued));
  persist();
  startOutboxTimer();
  processOutbox();
  needs_.outboxChanged();
}


int MailSending::outboxSending() const {
  return static_cast<int>(std::ranges::count_if(outbox_, [](const QueuedSend& m) { return isQueued(m) && !isDelivered(m); }));
}

int MailSending::outboxFailed() const {
  return static_cast<int>(std::ranges::count_if(outbox_, [](const QueuedSend& m) { return !isQueued(m) && !isDelivered(m); }));
}

// Takes over a message whose direct send met a passing error. It doesn't call processOutbox, which
// would repeat the attempt at once; the next tick of the timer does.
void MailSending::enqueueOutbox(QueuedSend message) {
  store_->adopt(message);
  outbox_.push_back(std::move(message));
  persist();
  startOutboxTimer();
  needs_.outboxChanged();
}

void MailSending::startOutboxTimer() {
  // Does nothing when a timer already runs or when just failed messages are left, so it can be
  // called after any change to the outbox.
  if (outboxTimer_ || !std::ranges::any_of(outbox_, isQueued)) return;
  std::weak_ptr<bool> alive = needs_.alive;
  // Common modes: it keeps delivering while a menu is open.
  outboxTimer_ = platform::Timer::scheduled(kOutboxInterval, true, platform::RunLoopMode::common,
                                            [this, alive](platform::Timer&) {
                                              if (alive.lock()) processOutbox();
                                            });
  outboxTimer_->setTolerance(kOutboxTolerance);
}

// The counterpart of startOutboxTimer: one queued message, even one waiting for its Sent copy,
// keeps the timer running.
void MailSending::stopOutboxTimerIfIdle() {
  if (std::ranges::any_of(outbox_, isQueued)) return;
  if (outboxTimer_) outboxTimer_->invalidate();
  outboxTimer_.reset();
}

void MailSending::processOutbox() {
  // Quitting: nothing new goes out.
  if (quitting_) return;
  const auto now = platform::Clock::now();
  // Ids are collected first, since attemptDelivery can erase from outbox_ and would break a loop
  // over it.
  std::vector<platform::Uuid> due;
  for (const auto& message : outbox_) {
    if (isQueued(message) && message.nextAttemptAt <= now) due.push_back(message.id);
  }
  for (const auto& id : due) attemptDelivery(id);
  stopOutboxTimerIfIdle();
}

void MailSending::attemptDelivery(const platform::Uuid& id) {
  // An id stays in this set from joining the line until its answer, so a tick or a retry during a
  // slow send doesn't submit the message twice.
  if (outboxInFlight_.contains(id)) return;
  auto found = std::ranges::find(outbox_, id, &QueuedSend::id);
  if (found == outbox_.end()) return;
  const auto* ctx = context(found->accountId);
  if (!ctx) {
    // Its account is gone: the message goes without notice.
    outbox_.erase(found);
    persist();
    needs_.outboxChanged();
    return;
  }
  outboxInFlight_.insert(id);
  waitingForText_.push_back(id);
  sendNextText();
}

// Hands out turns: one message at a time has its text loaded and submitted, and the next one
// starts when textDone frees textOut_. This keeps the texts of a long outbox from being in memory
// together.
void MailSending::sendNextText() {
  while (!textOut_ && !waitingForText_.empty()) {
    const platform::Uuid id = waitingForText_.front();
    waitingForText_.pop_front();
    auto found = std::ranges::find(outbox_, id, &QueuedSend::id);
    if (found == outbox_.end() || !context(found->accountId)) {
      // Discarded or signed out while it waited: not attempted.
      outboxInFlight_.erase(id);
      continue;
    }
    textOut_ = id;
    std::weak_ptr<bool> alive = needs_.alive;
    withRaw(*found, [this, alive, id](std::optional<std::string> raw) {
      if (!alive.lock()) return;
      auto message = std::ranges::find(outbox_, id, &QueuedSend::id);
      // The message or its account may have gone while the text was read; then the attempt just
      // ends. A message that is still there but has no readable text becomes failed, so that it
      // isn't tried at each tick.
      const auto* ctx = message == outbox_.end() ? nullptr : context(message->accountId);
      if (!ctx || !raw) {
        outboxInFlight_.erase(id);
        if (ctx) {
          mailLog().error("Tarnfold: an outgoing message could not be read back from the outbox");
          message->state = OutboxState::failed;
          persist();
          needs_.outboxChanged();
        }
        textDone(id);
        return;
      }
      // Already delivered: the text is filed as the Sent copy and must not reach submitMessage
      // again.
      if (message->step == OutboxStep::sentCopy) {
        ctx->api->storeSentCopy(std::move(*raw), [this, alive, id](MailResult<void> filed) {
          if (alive.lock()) sentCopyAnswered(id, filed);
        });
        return;
      }
      ctx->api->submitMessage(std::move(*raw), message->threadId, acceptedWriter(*message),
                              [this, alive, id](MailResult<SendResult> result) {
                                if (alive.lock()) deliveryAnswered(id, result);
                              });
    });
  }
  // Skipped messages have left outboxInFlight_ without an answer, so quitting may have become
  // possible here.
  quitIfSettled();
}

// Each attempt must end here; a turn that isn't given back leaves textOut_ set and stops the
// outbox.
void MailSending::textDone(const platform::Uuid& id) {
  if (textOut_ == id) textOut_.reset();
  sendNextText();
}

void MailSending::withRaw(const QueuedSend& message, std::function<void(std::optional<std::string>)> then) {
  if (!message.raw.empty()) {
    // Kept in memory: the data folder could not take it.
    platform::MainQueue::async([then = std::move(then), raw = message.raw]() mutable { then(std::move(raw)); });
    return;
  }
  store_->readRaw(message.id, std::move(then));
}

// Applies the answer to the message. Success removes it or turns it into a Sent-copy task, a
// passing error sets the next try, and a lasting one marks it failed.
void MailSending::deliveryAnswered(const platform::Uuid& id, const MailResult<SendResult>& result) {
  outboxInFlight_.erase(id);
  auto message = std::ranges::find(outbox_, id, &QueuedSend::id);
  // Discarded or signed out meanwhile: the late answer changes nothing.
  if (message == outbox_.end()) return textDone(id);
  const SendOutcome outcome = result ? SendOutcome::delivered : OutboxLogic::classify(result.error());
  switch (outcome) {
    case SendOutcome::delivered:
      if (result && result->sentCopyToStore) {
        markDelivered(*message);
      } else {
        outbox_.erase(message);
      }
      needs_.refreshAllAccounts();
      break;
    case SendOutcome::transient:
      message->attempts += 1;
      // The count is raised first, so the first failure asks for the delay of attempt 1. When no
      // delay comes back the retries are used up, and the message waits as failed for the user.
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
  persist();
  startOutboxTimer();
  stopOutboxTimerIfIdle();
  needs_.outboxChanged();
  quitIfSettled();
  // A message just delivered files its Sent copy at once.
  if (outcome == SendOutcome::delivered && !quitting_) processOutbox();
  // Last, because textOut_ still holds this id up to here: a message queued again by processOutbox
  // joins the line behind those already waiting.
  textDone(id);
}

// Failure here never marks the message failed, since it has reached its recipients and a retry by
// the user would make no sense. A passing error is retried with a growing count; a lasting one, or
// the end of the retries, drops the copy with a note in the log.
void MailSending::sentCopyAnswered(const platform::Uuid& id, const MailResult<void>& filed) {
  outboxInFlight_.erase(id);
  auto message = std::ranges::find(outbox_, id, &QueuedSend::id);
  if (message == outbox_.end()) return textDone(id);
  bool givenUp = !filed && OutboxLogic::classify(filed.error()) != SendOutcome::transient;
  if (!filed && !givenUp) {
    message->attempts += 1;
    if (auto delay = OutboxLogic::retryDelay(message->attempts)) {
      message->nextAttemptAt = platform::Clock::now() + *delay;
    } else {
      givenUp = true;
    }
  }
  if (givenUp) {
    mailLog().notice("Tarnfold: IMAP Sent-copy skipped (message already delivered): " + filed.error().text);
  }
  if (filed || givenUp) outbox_.erase(message);
  persist();
  startOutboxTimer();
  stopOutboxTimerIfIdle();
  needs_.outboxChanged();
  textDone(id);
}

// Stops new deliveries and calls done once the running ones are answered and saved, or when the
// limit passes, whichever is first. What wasn't sent stays in the store for the next start.
void MailSending::finishBeforeQuit(platform::TimeInterval limit, std::function<void()> done) {
  quitting_ = true;
  stopOutboxTimer();
  // Messages still waiting for their turn are not started.
  for (const auto& id : std::exchange(waitingForText_, {})) outboxInFlight_.erase(id);
  // Shared by the copies of finish in the waiter list and in the delayed call. The function is
  // taken out before it runs, so done is called once even if both fire.
  auto once = std::make_shared<std::function<void()>>(std::move(done));
  const auto finish = [once] {
    if (!*once) return;
    auto run = std::exchange(*once, nullptr);
    run();
  };
  quitWaiters_.push_back(finish);
  platform::MainQueue::asyncAfter(limit, finish);
  quitIfSettled();
}

// Holds still counting down don't delay quitting: they are on disk, and restore sends them at the
// next start. The waiters run after the store has written, so the last answer's change is saved
// before the program ends.
void MailSending::quitIfSettled() {
  if (!quitting_ || quitWaiters_.empty() || !outboxInFlight_.empty() || !sendingNow_.empty()) return;
  for (auto& waiter : std::exchange(quitWaiters_, {})) store_->whenWritten(std::move(waiter));
}

// Brings the waiting messages forward without resetting their attempts. Failed ones are left to
// retryFailedSends, and those already under way are skipped by attemptDelivery.
void MailSending::retryOutboxNow() {
  const auto now = platform::Clock::now();
  for (auto& message : outbox_) {
    if (isQueued(message)) message.nextAttemptAt = now;
  }
  persist();
  startOutboxTimer();
  processOutbox();
}

void MailSending::retryFailedSends() {
  const auto now = platform::Clock::now();
  for (auto& message : outbox_) {
    if (isQueued(message)) continue;
    message.state = OutboxState::queued;
    // A fresh set of retries; with the old count, the next passing error could mark the message
    // failed again at once.
    message.attempts = 0;
    message.nextAttemptAt = now;
  }
  persist();
  startOutboxTimer();
  processOutbox();
  needs_.outboxChanged();
}

void MailSending::discardFailedSends() {
  // Messages under way are still queued and so stay.
  std::erase_if(outbox_, [](const QueuedSend& m) { return !isQueued(m); });
  persist();
  stopOutboxTimerIfIdle();
  needs_.outboxChanged();
}

// Forgets an account's outbox messages and countdown holds. An answer that arrives later for one
// of them finds no entry and changes nothing; an empty id matches no account and is ignored.
void MailSending::dropOutbox(const std::string& forId) {
  if (forId.empty()) return;
  std::erase_if(outbox_, [&](const QueuedSend& m) { return m.accountId == forId; });
  for (auto it = pendingUndoSends_.begin(); it != pendingUndoSends_.end();) {
    if (it->second.queued.accountId != forId) {
      ++it;
      continue;
    }
    // Before the erase, which ends the key that is compared here.
    if (undoPopover_ && undoPopover_->currentId == it->first) undoPopover_->hide();
    it = pendingUndoSends_.erase(it);
  }
  persist();
  stopOutboxTimerIfIdle();
}

// Keeps the account's unsent messages but stops trying them, until retryFailedSends queues them
// again. Delivered ones stay queued, as they wait just for their Sent copy and must not be counted
// as unsent.
void MailSending::failOutbox(const std::string& forId) {
  for (auto& message : outbox_) {
    if (message.accountId == forId && isQueued(message) && !isDelivered(message)) message.state = OutboxState::failed;
  }
  persist();
  stopOutboxTimerIfIdle();
  needs_.outboxChanged();
}

}  // namespace mail
