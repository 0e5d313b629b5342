/*
 * Answers one console line, `mail signin gmail`, by starting a sign-in with the configured client.
 * It returns false for other words, so the caller can try them elsewhere, and true once it has
 * dealt with the line, even when no client is configured. The outcome is printed by the callback
 * given to `signIn`; `done` does not wait for it.
 */
#include "tools/quorvel/GmailConsole.h"

#include "mail/gmail/GmailAPI.h"
#include "mail/gmail/GmailConfig.h"
#include "platform/sim/Driver.h"

#include <memory>

namespace {

// The status number belongs to http errors alone, and the last two kinds carry no text of their
// own.
std::string describe(const mail::MailError& error) {
  switch (error.kind) {
    case mail::MailError::Kind::http: return "http " + std::to_string(error.status) + ": " + error.text;
    case mail::MailError::Kind::auth: return "auth: " + error.text;
    case mail::MailError::Kind::decode: return "decode: " + error.text;
    case mail::MailError::Kind::notSignedIn: return "notSignedIn";
    case mail::MailError::Kind::insufficientScope: return "insufficientScope";
  }
  return "unknown";
}

}  // namespace

bool GmailConsole::handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done) {
  if (args.size() != 3 || args[0] != "mail" || args[1] != "signin" || args[2] != "gmail") return false;
  const auto config = mail::GmailConfig::load();
  if (!config) {
    output("mail signin gmail: no usable OAuth client in " + mail::GmailConfig::configURL());
    done();
    return true;
  }
  auto provider = std::make_shared<mail::GmailAPI>(*config, mail::GmailAPI::kCredentialService, "", "", mail::GmailAPI::kIdPrefix);
  // Counted before the sign-in starts, so a larger count afterwards shows that it opened a page: 2
  // before and 3 after prints the newest, 2 and 2 prints nothing.
  const std::size_t openedBefore = sim::Driver().openedURLs().size();
  provider->signIn([output](mail::MailResult<mail::SignInResult> result) {
    if (!result) {
      output("mail signin gmail: failed: " + describe(result.error()));
      return;
    }
    output("mail signin gmail: signed in as " + result->sub + " <" + result->email + ">");
  });
  const auto opened = sim::Driver().openedURLs();
  if (opened.size() > openedBefore) output("mail signin gmail: opened " + opened.back());
  done();
  return true;
}
