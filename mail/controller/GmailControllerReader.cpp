#include "mail/controller/GmailController.h"

#include "mail/controller/reader/MailReading.h"
#include "platform/Popover.h"

namespace mail {

std::unique_ptr<MailReading> GmailController::makeReading() {
  return std::make_unique<MailReading>(MailReading::Needs{
      .alive = alive_,
      .windows = windows_,
      .context = [this](const std::string& id) -> const AccountContext* { return context(id); },
      .perform = [this](GmailRowAction action, const Envelope& envelope) { perform(action, envelope); },
      .rememberInboxAddresses =
          [this](const std::vector<std::optional<std::string>>& headers) { rememberInboxAddresses(headers); },
      .reply = [this](const Envelope& envelope, bool all) { reply(envelope, all); },
      .forward = [this](const GmailFullMessage& message) { forward(message); },
      .provider = [this](const std::optional<std::string>& accountId) { return provider(accountId); },
      .openURL = [this](const std::string& url) { openURL(url); },
      .dropDownWindow = [this] { return popover().window(); },
  });
}

void GmailController::openReader(const Envelope& envelope) { reading_->openReader(envelope); }
void GmailController::closeReaderIfAccount(const std::string& sub) { reading_->closeReaderIfAccount(sub); }
std::shared_ptr<GmailReadView> GmailController::currentReader() const { return reading_->currentReader(); }
const std::optional<std::string>& GmailController::currentReaderKey() const { return reading_->currentReaderKey(); }
void GmailController::openAttachmentFromList(const Envelope& envelope, platform::Point at) {
  reading_->openAttachmentFromList(envelope, at);
}
void GmailController::attachmentPicked(platform::MenuItem& sender) { reading_->attachmentPicked(sender); }
void GmailController::openCachedAttachment(const MailAttachment& attachment, const std::string& accountId,
                                           const std::string& messageId, std::shared_ptr<MailProvider> api,
                                           platform::Point at) {
  reading_->openCachedAttachment(attachment, accountId, messageId, std::move(api), at);
}
const std::optional<PendingAttachmentOpen>& GmailController::pendingAttachmentOpen() const {
  return reading_->pendingAttachmentOpen();
}
AttachmentPeekPanel* GmailController::attachmentPeek() const { return reading_->attachmentPeek(); }

}  // namespace mail
