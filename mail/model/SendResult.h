#pragma once

#include "mail/model/MailError.h"

#include <expected>
#include <string>
#include <string_view>

namespace mail {

// What a send returns. Providers that learn neither value put "" as id and the thread id
// they were given (or "") as threadId.
struct SendResult {
  std::string id;
  std::string threadId;
  // Delivered, and the copy in the Sent mailbox is still to be filed (storeSentCopy).
  bool sentCopyToStore = false;

  // {"id": ..., "threadId": ...}: both required strings; other keys ignored.
  [[nodiscard]] static std::expected<SendResult, MailError> fromJson(std::string_view json);
};

}  // namespace mail
