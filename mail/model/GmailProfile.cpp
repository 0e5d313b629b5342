#include "mail/model/GmailProfile.h"

#include "mail/model/MailJson.h"

namespace mail {
namespace {

std::expected<GmailProfile, MailJson::Failure> decode(const MailJson::Json& object) {
  if (!object.is_object()) return std::unexpected(MailJson::Failure("expected an object"));
  auto email = MailJson::requiredString(object, "emailAddress");
  if (!email) return std::unexpected(email.error());
  auto messages = MailJson::optionalInteger(object, "messagesTotal");
  if (!messages) return std::unexpected(messages.error());
  auto threads = MailJson::optionalInteger(object, "threadsTotal");
  if (!threads) return std::unexpected(threads.error());
  return GmailProfile{std::move(*email), *messages, *threads};
}

}  // namespace

std::expected<GmailProfile, MailError> GmailProfile::fromJson(std::string_view json) {
  auto parsed = MailJson::parse(json);
  if (!parsed) return std::unexpected(MailError::decode("GmailProfile: " + parsed.error()));
  auto profile = decode(*parsed);
  if (!profile) return std::unexpected(MailError::decode("GmailProfile: " + profile.error()));
  return std::move(*profile);
}

}  // namespace mail
