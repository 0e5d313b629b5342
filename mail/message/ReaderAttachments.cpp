#include "mail/message/ReaderAttachments.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"

namespace mail::ReaderAttachments {

bool isInlineGmail(const std::optional<std::string>& disposition, const std::optional<std::string>& contentID,
                   const std::optional<std::string>& mimeType) {
  const std::string kind =
      TextCase::lower(TextTrim::whitespaceAndNewlines(disposition.value_or("")));
  if (kind.starts_with("inline")) return true;
  if (kind.starts_with("attachment")) return false;
  const bool hasContentID = !TextTrim::whitespaceAndNewlines(contentID.value_or("")).empty();
  return hasContentID && TextCase::lower(mimeType.value_or("")).starts_with("image/");
}

std::vector<MailAttachment> visible(const std::vector<MailAttachment>& attachments) {
  std::vector<MailAttachment> listed;
  for (const MailAttachment& attachment : attachments) {
    if (!attachment.isInline && !attachment.id.empty() && !attachment.filename.empty()) listed.push_back(attachment);
  }
  return listed;
}

}  // namespace mail::ReaderAttachments
