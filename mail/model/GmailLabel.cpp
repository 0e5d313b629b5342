#include "mail/model/GmailLabel.h"

#include "mail/model/MailJson.h"

namespace mail {
namespace {

std::expected<GmailLabel, MailJson::Failure> decode(const MailJson::Json& object) {
  if (!object.is_object()) return std::unexpected(MailJson::Failure("expected an object"));
  GmailLabel label;
  auto id = MailJson::requiredString(object, "id");
  if (!id) return std::unexpected(id.error());
  label.id = std::move(*id);
  auto name = MailJson::optionalString(object, "name");
  if (!name) return std::unexpected(name.error());
  label.name = std::move(*name);
  auto type = MailJson::optionalString(object, "type");
  if (!type) return std::unexpected(type.error());
  label.type = std::move(*type);
  struct Count {
    const char* key;
    std::optional<std::int64_t>* field;
  };
  for (const Count& count : {Count{"messagesTotal", &label.messagesTotal}, Count{"messagesUnread", &label.messagesUnread},
                             Count{"threadsTotal", &label.threadsTotal}, Count{"threadsUnread", &label.threadsUnread}}) {
    auto value = MailJson::optionalInteger(object, count.key);
    if (!value) return std::unexpected(value.error());
    *count.field = *value;
  }
  return label;
}

}  // namespace

std::expected<GmailLabel, MailError> GmailLabel::fromJson(std::string_view json) {
  auto parsed = MailJson::parse(json);
  if (!parsed) return std::unexpected(MailError::decode("GmailLabel: " + parsed.error()));
  auto label = decode(*parsed);
  if (!label) return std::unexpected(MailError::decode("GmailLabel: " + label.error()));
  return std::move(*label);
}

}  // namespace mail
