#pragma once

#include "mail/model/MailAttachment.h"

#include <optional>
#include <string>
#include <vector>

namespace mail {

namespace ReaderAttachments {

// Whether a Gmail MIME part belongs to the HTML body: an inline disposition, or no
// attachment disposition and an image with a Content-ID.
bool isInlineGmail(const std::optional<std::string>& disposition, const std::optional<std::string>& contentID,
                   const std::optional<std::string>& mimeType);
// The attachments the reader lists: not inline, with an id and a file name.
std::vector<MailAttachment> visible(const std::vector<MailAttachment>& attachments);

}  // namespace ReaderAttachments
}  // namespace mail
