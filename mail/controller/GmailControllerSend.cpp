#include "mail/controller/GmailController.h"
#include "mail/controller/icon/MailStatusIcon.h"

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
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"

#include <algorithm>

namespace mail {

namespace {

constexpr const char* kNotSignedIn = "Not signed in.";
constexpr const char* kAccountSignedOut = "That account is signed out - choose another.";
constexpr const char* kPermissionNeeded = "Send failed - permission needed.";
constexpr const char* kSendFailed = "Send failed - try again.";
constexpr const char* kPlaceholderDomain = "quorvel.local";
constexpr const char* kExampleAddress = "name@example.com";
constexpr const char* kRecentRecipientsKey = "settings.gmailRecentRecipients";
constexpr std::int64_t kRecentRecipientsCap = 200;

const platform::SystemLog& mailLog() {
  static const platform::SystemLog log(platform::kLogSubsystem, "mail");
  return log;
}

std::optional<std::string> signedOutText(const ComposeDraft& draft) {
  return draft.fromAccountId ? kAccountSignedOut : kNotSignedIn;
}

}  // namespace

SendOutcome GmailController::classify(const MailError& error) { return OutboxLogic::classify(error); }

void GmailController::send(const ComposeDraft& draft, SendAnswer answer) {
  if (auto error = recipientSendError(draft)) return answer(error);
  std::weak_ptr<bool> alive = alive_;
  auto finish = [this, alive, draft, answer](std::optional<std::string> error) {
    if (!error && alive.lock()) rememberRecipients(draft);
    answer(std::move(error));
  };
  if (AppSettings::shared().flag("settings.gmailUndoSendEnabled")) return finish(beginUndoSend(draft));
  performSend(draft, finish);
}

std::optional<std::string> GmailController::recipientSendError(const ComposeDraft& draft) const {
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

const GmailController::AccountContext* GmailController::sendContext(const ComposeDraft& draft) const {
  if (draft.fromAccountId) {
    auto it = contexts_.find(*draft.fromAccountId);
    if (it == contexts_.end() || it->second.account.needsReauth) return nullptr;
    return &it->second;
  }
  for (const auto& [id, ctx] : contexts_) {
    if (!ctx.account.needsReauth && ctx.account.email == draft.from) return &ctx;
  }
  return nullptr;
}

std::string GmailController::buildRaw(const ComposeDraft& draft) const {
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
  return Base64URL::encode(message.rfc5322());
}

QueuedSend GmailController::makeQueuedSend(const ComposeDraft& draft, const AccountContext& ctx) const {
  QueuedSend queued;
  queued.id = platform::Uuid::random();
  queued.accountId = ctx.account.id();
  queued.accountEmail = draft.from;
  queued.raw = buildRaw(draft);
  queued.threadId = draft.threadId;
  queued.subject = draft.subject;
  queued.nextAttemptAt = platform::Clock::now();
  return queued;
}

void GmailController::performSend(const ComposeDraft& draft, SendAnswer answer) {
  const auto* ctx = sendContext(draft);
  if (!ctx) return answer(signedOutText(draft));
  auto api = ctx->api;
  auto queued = makeQueuedSend(draft, *ctx);
  std::weak_ptr<bool> alive = alive_;
  api->sendMessage(queued.raw, queued.threadId, [this, alive, api, queued, answer](MailResult<SendResult> result) {
    if (!alive.lock()) return answer(kNotSignedIn);
    if (result) {
      refreshAllAccounts();
      return answer(std::nullopt);
    }
    if (result.error().kind == MailError::Kind::insufficientScope) {
      // One re-consent, then one more try with the same message.
      api->signIn([this, alive, api, queued, answer](MailResult<SignInResult> signedIn) {
        if (!signedIn) return answer(kPermissionNeeded);
        api->sendMessage(queued.raw, queued.threadId, [this, alive, answer](MailResult<SendResult> again) {
          if (!again) return answer(kPermissionNeeded);
          if (alive.lock()) refreshAllAccounts();
          answer(std::nullopt);
        });
      });
      return;
    }
    switch (OutboxLogic::classify(result.error())) {
      case SendOutcome::delivered:
        refreshAllAccounts();
        return answer(std::nullopt);
      case SendOutcome::transient:
        enqueueOutbox(queued);
        return answer(std::nullopt);
      case SendOutcome::permanent:
        return answer(kSendFailed);
    }
  });
}

void GmailController::rememberRecipients(const ComposeDraft& draft) {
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

std::optional<std::string> GmailController::beginUndoSend(const ComposeDraft& draft) {
  if (contexts_.empty()) return kNotSignedIn;
  const int seconds = static_cast<int>(std::max<std::int64_t>(AppSettings::shared().gmailUndoSendSeconds(), 1));
  const std::string holdId = platform::Uuid::random().uuidString();
  const auto* ctx = sendContext(draft);
  if (!ctx) return signedOutText(draft);
  pendingUndoSends_[holdId] = PendingUndoSend{draft, makeQueuedSend(draft, *ctx)};
  std::weak_ptr<bool> alive = alive_;
  if (auto* button = statusIcon_->button()) {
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

void GmailController::cancelUndoSend(const std::string& holdId) {
  if (!platform::Uuid::fromString(holdId)) return;
  auto it = pendingUndoSends_.find(holdId);
  if (it == pendingUndoSends_.end()) return;
  auto draft = std::move(it->second.draft);
  pendingUndoSends_.erase(it);
  if (undoPopover_ && undoPopover_->currentId == holdId) undoPopover_->hide();
  openCompose(std::move(draft));
}

void GmailController::deliverPendingUndoSend(const std::string& holdId) {
  auto it = pendingUndoSends_.find(holdId);
  if (it == pendingUndoSends_.end()) return;
  auto queued = std::move(it->second.queued);
  pendingUndoSends_.erase(it);
  // Only this hold's popover: a newer hold's countdown stays up.
  if (undoPopover_ && undoPopover_->currentId == holdId) undoPopover_->hide();
  if (!contexts_.contains(queued.accountId)) {
    mailLog().notice("Tarnfold: undo-send dropped \u2014 account signed out during the undo window (id: " +
                     queued.accountId + ")");
    return;
  }
  outbox_.push_back(std::move(queued));
  startOutboxTimer();
  processOutbox();
  updateOutboxViews();
}

}  // namespace mail
