#include "mail/controller/GmailController.h"

#include "mail/controller/MailWebLinks.h"
#include "mail/controller/actions/MailRowActions.h"
#include "mail/model/MailProvider.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace mail {

void GmailController::handleNotificationAction(GmailRowAction action, const std::string& accountId,
                                               const std::string& gmailId) {
  const auto* ctx = contextForNotification(accountId);
  if (!ctx || ctx->account.needsReauth) return;
  const auto& list = ctx->envelopes;
  if (const auto found = std::ranges::find(list, gmailId, &Envelope::id); found != list.end()) {
    const Envelope envelope = *found;
    perform(action, envelope);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  const auto key = ctx->account.id();
  actions_->runAction(action, gmailId, ctx->api, [this, alive, key](bool applied) {
    if (applied && alive.lock()) refresh(key);
  });
}

std::string GmailController::messageWebURL(const std::optional<std::string>& messageID, MailProviderKind provider) {
  return MailWebLinks::message(messageID, provider);
}

std::string GmailController::labelWebURL(const std::string& name, MailProviderKind provider) {
  return MailWebLinks::label(name, provider);
}

void GmailController::openInbox() {
  auto id = activeAccountFilter();
  if (!id) {
    const auto folders = folderContexts();
    if (!folders.empty()) id = folders.front().account.id();
  }
  openURL(MailWebLinks::inbox(provider(id)));
}

void GmailController::openURL(const std::string& url) {
  platform::Workspace::releaseSecureFieldFocus();
  if (!MailWebLinks::isValidURL(url)) return;
  platform::Workspace::open(url);
}

}  // namespace mail
