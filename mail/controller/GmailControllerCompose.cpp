#include "mail/controller/GmailController.h"

#include "app/AppSettings.h"
#include "app/TextCase.h"
#include "app/WindowCoordinator.h"
#include "mail/controller/DefaultSendAccount.h"
#include "mail/model/GmailFullMessage.h"
#include "mail/model/MailProvider.h"
#include "mail/model/ReplyHeaders.h"
#include "mail/windows/compose/ComposeWindowController.h"
#include "mail/windows/compose/RecentRecipients.h"
#include "mail/windows/reader/ReaderDateFormat.h"

#include <algorithm>

namespace mail {

namespace {

constexpr const char* kWebCompose = "https://mail.google.com/mail/?view=cm&fs=1&tf=1";

}  // namespace

void GmailController::openCompose() { openCompose(ComposeDraft{}); }

void GmailController::openCompose(ComposeDraft draft) { openCompose(std::move(draft), nullptr); }

void GmailController::openCompose(ComposeDraft draft, std::function<void()> closed) {
  const auto choices = composeAccountSnapshot();
  if (choices.empty()) {
    openURL(kWebCompose);
    return;
  }
  if (!draft.fromAccountId) {
    // The filter the drop-down shows, not a selection left behind for an account since hidden.
    const auto filter = activeAccountFilter();
    const bool filtered = filter && std::ranges::any_of(choices, [&](const ComposeAccount& choice) {
                            return choice.id == *filter;
                          });
    if (filtered) {
      draft.fromAccountId = filter;
    } else {
      std::vector<SendAccount> accounts;
      for (const auto& choice : choices) accounts.push_back({choice.id, choice.email});
      draft.fromAccountId =
          DefaultSendAccount::resolve(accounts, AppSettings::shared().defaultSendAccountId(), draft.from);
    }
  }
  if (draft.from.empty()) {
    auto chosen = std::ranges::find(choices, draft.fromAccountId.value_or(""), &ComposeAccount::id);
    draft.from = chosen != choices.end() ? chosen->email : choices.front().email;
  }
  std::vector<std::string> own;
  for (const auto& choice : choices) {
    if (!choice.email.empty()) own.push_back(choice.email);
  }
  std::ranges::sort(own);
  const auto& settings = AppSettings::shared();
  const auto suggestions =
      RecentRecipients::candidates(own, settings.gmailRecentRecipients(), settings.gmailKnownAddresses());
  std::weak_ptr<bool> alive = alive_;
  auto sendOperation = [this, alive](const ComposeDraft& sent, ComposeWindowController::SendAnswer answer) {
    if (!alive.lock()) return answer("Not signed in.");
    send(sent, std::move(answer));
  };
  auto window = std::make_shared<ComposeWindowController>(std::move(draft), choices, suggestions, sendOperation);
  windows_.present(window, nullptr, true);
  if (!closed) return;
  // After the coordinator's own close handler, which it set when presenting.
  window->setOnClose([coordinatorClose = window->onClose(), closed = std::move(closed)] {
    closed();
    if (coordinatorClose) coordinatorClose();
  });
}

void GmailController::reply(const Envelope& envelope, bool all) {
  const auto* ctx = context(envelope.accountId);
  if (!ctx) return;
  const std::string self = ctx->account.email;
  const std::string accountId = ctx->account.id();
  std::weak_ptr<bool> alive = alive_;
  ctx->api->fetchHeadersForReply(envelope.id, [this, alive, self, accountId, all](MailResult<ReplyHeaders> headers) {
    // A reply whose headers cannot be had silently opens nothing.
    if (!headers || !alive.lock()) return;
    rememberInboxAddresses({headers->from, headers->replyTo, headers->to, headers->cc});
    auto draft = ComposeDraft::reply(*headers, all ? ComposeKind::replyAll : ComposeKind::reply, self);
    draft.fromAccountId = accountId;
    openCompose(std::move(draft));
  });
}

void GmailController::forward(const GmailFullMessage& message) {
  ComposeDraft draft;
  if (const auto* ctx = context(message.envelope.accountId)) {
    draft.from = ctx->account.email;
    draft.fromAccountId = ctx->account.id();
  }
  const std::string& subject = message.envelope.subject;
  draft.subject = TextCase::lower(subject).starts_with("fwd:") ? subject : "Fwd: " + subject;
  draft.body = "\n\n---------- Forwarded message ----------\nFrom: " + message.envelope.from +
               "\nDate: " + ReaderDateFormat::string(message.envelope.date) + "\nSubject: " + subject + "\n\n" +
               message.bodyText.value_or(message.envelope.snippet);
  openCompose(std::move(draft));
}

}  // namespace mail
