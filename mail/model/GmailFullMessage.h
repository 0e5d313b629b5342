#pragma once

#include "mail/model/Envelope.h"
#include "mail/model/MailAttachment.h"

#include <optional>
#include <string>
#include <vector>

namespace mail {

// One message as opened in the reader.
struct GmailFullMessage {
  Envelope envelope;
  std::optional<std::string> bodyHTML;
  std::optional<std::string> bodyText;
  std::optional<std::string> fromFull;
  std::optional<std::string> toLine;
  std::optional<std::string> ccLine;
  // Every attachment part in the order found, inline and unnamed ones included.
  std::vector<MailAttachment> attachments;
};

}  // namespace mail
