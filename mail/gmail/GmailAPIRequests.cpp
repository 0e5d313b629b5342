/*
 * Makes bearer-signed Gmail requests, recognises a scope refusal in an error body and reads the
 * account's profile. authedData checks the URL, then gives sendSigned a builder that turns a token
 * into a finished request. profile goes through apiGet and keeps the address in email_, the state
 * shared here, while getProfile wraps profile so that the caller's completion goes through
 * deliver.
 */
#include "mail/gmail/GmailAPI.h"

#include "mail/gmail/GmailURLs.h"
#include "mail/model/MailJson.h"
#include "platform/JsonNesting.h"

#include <algorithm>

namespace mail {
namespace {

posix::HttpRequest authorised(const std::string& method, const std::string& url, const std::optional<std::string>& jsonBody,
                              const std::string& token) {
  posix::HttpRequest request;
  request.method = method;
  request.url = url;
  request.timeoutSeconds = GmailAPI::kRequestSeconds;
  request.headers = {{"Authorization", "Bearer " + token}};
  if (jsonBody) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = *jsonBody;
  } else if (method == "POST") {
    // A POST without a body carries no content type either (the client would add a form's).
    request.headers.emplace_back("Content-Type", "");
  }
  return request;
}

}  // namespace

void GmailAPI::authedData(std::string method, std::optional<std::string> url, std::optional<std::string> jsonBody,
                          Then<std::string> then) {
  if (!url) return then(std::unexpected(MailError::http(-1, "bad url")));
  // The builder owns its method, URL and body and makes a new request on every call, so it can run
  // again with another token without losing anything.
  sendSigned([method = std::move(method), url = std::move(*url), jsonBody = std::move(jsonBody)](const std::string& token) {
    return authorised(method, url, jsonBody, token);
  }, std::move(then));
}

bool GmailAPI::isInsufficientScope(std::string_view body) {
  // Checked before the parse, so a body nested too deep is answered with false without reaching
  // the parser.
  if (!platform::JsonNesting::isWithin(body)) return false;
  const auto parsed = MailJson::parse(body);
  if (!parsed || !parsed->is_object()) return false;
  const auto error = parsed->find("error");
  if (error == parsed->end() || !error->is_object()) return false;
  // This status settles the answer alone; with any other, or none, a reason in the errors list can
  // still make it true.
  if (const auto status = error->find("status"); status != error->end() && *status == "PERMISSION_DENIED") return true;
  const auto errors = error->find("errors");
  if (errors == error->end() || !errors->is_array()) return false;
  // A list holding anything but objects is not Google's error list: no scope refusal.
  if (!std::ranges::all_of(*errors, [](const MailJson::Json& entry) { return entry.is_object(); })) return false;
  for (const auto& entry : *errors) {
    const auto reason = entry.find("reason");
    if (reason == entry.end() || !reason->is_string()) continue;
    if (*reason == "insufficientPermissions" || *reason == "ACCESS_TOKEN_SCOPE_INSUFFICIENT") return true;
  }
  return false;
}

void GmailAPI::getProfile(MailCompletion<GmailProfile> done) {
  profile([done = std::move(done)](MailResult<GmailProfile> result) mutable { deliver(std::move(done), std::move(result)); });
}

void GmailAPI::profile(Then<GmailProfile> then) {
  apiGet<GmailProfile>(GmailURLs::profile(origins_.gmail), GmailProfile::fromJson,
                       [self = self(), then = std::move(then)](MailResult<GmailProfile> profile) {
                         // Runs before then, which may therefore rely on email_. Once filled,
                         // email_ is not replaced by a later profile.
                         if (profile && self->email_.empty()) self->email_ = profile->emailAddress;
                         then(std::move(profile));
                       });
}

}  // namespace mail
