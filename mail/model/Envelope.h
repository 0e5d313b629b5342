#pragma once

#include "platform/Time.h"

#include <optional>
#include <string>

namespace mail {

// One message as listed. A message is identified by (accountId, id): ids repeat across
// accounts (IMAP UIDs are small per-mailbox numbers), so nothing keys on `id` alone.
struct Envelope {
  std::string accountId;     // the owning account's id, e.g. "gmail:" + subject id
  std::string accountEmail;
  std::string id;            // the provider's own id, without account prefix
  std::string threadId;
  std::string from;          // display name, else the bare address
  std::string subject;
  std::string snippet;
  platform::Date date = 0;
  std::optional<std::string> messageIDHeader;
  bool isUnread = false;
  bool hasAttachments = false;
  std::optional<std::string> fromAddress;
};

}  // namespace mail
