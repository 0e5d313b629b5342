#pragma once

#include "mail/model/MailError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace mail {

// A label (Gmail) or folder (Graph, IMAP).
struct GmailLabel {
  std::string id;
  std::optional<std::string> name{};
  std::optional<std::string> type{};
  std::optional<std::int64_t> messagesTotal{};
  std::optional<std::int64_t> messagesUnread{};
  std::optional<std::int64_t> threadsTotal{};
  std::optional<std::int64_t> threadsUnread{};

  // One JSON object: `id` required, the rest optional (null reads as absent); a wrong type
  // anywhere fails the whole decode.
  [[nodiscard]] static std::expected<GmailLabel, MailError> fromJson(std::string_view json);
};

}  // namespace mail
