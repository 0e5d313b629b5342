#include "mail/model/SendResult.h"

#include "mail/model/MailJson.h"

namespace mail {

std::expected<SendResult, MailError> SendResult::fromJson(std::string_view json) {
  const auto fail = [](const std::string& what) { return std::unexpected(MailError::decode("SendResult: " + what)); };
  auto parsed = MailJson::parse(json);
  if (!parsed) return fail(parsed.error());
  if (!parsed->is_object()) return fail("expected an object");
  auto id = MailJson::requiredString(*parsed, "id");
  if (!id) return fail(id.error());
  auto threadId = MailJson::requiredString(*parsed, "threadId");
  if (!threadId) return fail(threadId.error());
  return SendResult{std::move(*id), std::move(*threadId)};
}

}  // namespace mail
