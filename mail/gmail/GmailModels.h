#pragma once

#include "mail/model/GmailLabel.h"
#include "mail/model/MailError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The Gmail REST answers the provider reads. Each decodes one whole JSON answer strictly:
// unknown keys are skipped, a missing or null optional key is absent, an empty array stays
// empty, and a missing required key or a value of another JSON type anywhere fails the whole
// answer with MailError::decode("<Record>: <what failed>").

struct GmailHeader {
  std::string name;
  std::string value;
};

// The value of the first header named `name`, ignoring case; absent when none is.
std::optional<std::string> firstHeader(const std::optional<std::vector<GmailHeader>>& headers, std::string_view name);

struct MessageRef {
  std::string id;
  std::string threadId;
};

struct MessageListResponse {
  std::optional<std::vector<MessageRef>> messages;
  std::optional<std::string> nextPageToken;
  std::optional<std::int64_t> resultSizeEstimate;

  [[nodiscard]] static std::expected<MessageListResponse, MailError> fromJson(std::string_view json);
};

struct GmailPayload {
  std::optional<std::vector<GmailHeader>> headers;
};

// A message fetched with format=metadata.
struct GmailMessage {
  std::string id;
  std::string threadId;
  std::optional<std::vector<std::string>> labelIds;
  std::optional<std::string> snippet;
  std::optional<std::string> internalDate;  // decimal milliseconds since 1970, as text
  std::optional<GmailPayload> payload;

  std::optional<std::string> header(std::string_view name) const;
  [[nodiscard]] static std::expected<GmailMessage, MailError> fromJson(std::string_view json);
};

struct GmailBody {
  std::optional<std::int64_t> size;
  std::optional<std::string> data;  // base64url
  std::optional<std::string> attachmentId;
};

// One node of a message's MIME tree.
struct GmailPart {
  // Deeper trees fail to decode: no real message nests that far.
  static constexpr int kMaxDepth = 64;

  std::optional<std::string> mimeType;
  std::optional<std::string> filename;
  std::optional<std::vector<GmailHeader>> headers;
  std::optional<GmailBody> body;
  std::optional<std::vector<GmailPart>> parts;

  std::optional<std::string> header(std::string_view name) const;
};

// A message fetched with format=full.
struct GmailFullMessageRaw {
  std::string id;
  std::string threadId;
  std::optional<std::vector<std::string>> labelIds;
  std::optional<std::string> snippet;
  std::optional<std::string> internalDate;
  std::optional<GmailPart> payload;

  [[nodiscard]] static std::expected<GmailFullMessageRaw, MailError> fromJson(std::string_view json);
};

// The small answers of single operations.
namespace GmailAnswers {
// The labels list: {"labels": [...]}, absent labels reading as none.
[[nodiscard]] std::expected<std::vector<GmailLabel>, MailError> labels(std::string_view json);
// The raw message: {"raw": "<base64url>"}.
[[nodiscard]] std::expected<std::string, MailError> raw(std::string_view json);
// An attachment's body: {"size": n, "data": "<base64url>"}, both optional.
[[nodiscard]] std::expected<std::optional<std::string>, MailError> attachmentData(std::string_view json);
}  // namespace GmailAnswers

}  // namespace mail
