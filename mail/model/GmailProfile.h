#pragma once

#include "mail/model/MailError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace mail {

// The mailbox behind a signed-in account.
struct GmailProfile {
  std::string emailAddress;
  std::optional<std::int64_t> messagesTotal;
  std::optional<std::int64_t> threadsTotal;

  [[nodiscard]] static std::expected<GmailProfile, MailError> fromJson(std::string_view json);
};

}  // namespace mail
