#pragma once

#include "platform/Geometry.h"

#include <memory>
#include <string>

namespace mail {

class MailProvider;

// A message's attachments offered in a menu from the list, while the menu tracks.
struct PendingAttachmentOpen {
  std::string accountId;
  std::string messageId;
  std::shared_ptr<MailProvider> api;
  platform::Point point;
};

}  // namespace mail
