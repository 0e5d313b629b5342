/*
 * Starts an Outlook sign-in and reports it in two steps. The address sent to the browser is
 * printed right after the start, while the account or the error comes through the callback.
 */
#include "tools/quorvel/OutlookConsole.h"

#include "mail/graph/GraphMailAPI.h"
#include "mail/graph/OutlookConfig.h"
#include "platform/sim/Driver.h"

#include <memory>

namespace {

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

bool OutlookConsole::handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done) {
  if (args.size() != 3 || args[0] != "mail" || args[1] != "signin" || args[2] != "outlook") return false;
  // From here on the words are this command's own, so even a missing configuration returns true
  // after saying why; false would tell the caller that the command was not recognised.
  const auto config = mail::OutlookConfig::load();
  if (!config) {
    output("mail signin outlook: no usable OAuth client in " + mail::OutlookConfig::configURL());
    done();
    return true;
  }
  auto provider = std::make_shared<mail::GraphMailAPI>(*config, mail::GraphMailAPI::kCredentialService, "", "", mail::GraphMailAPI::kIdPrefix);
  // The driver's list may already hold addresses from earlier commands. Comparing its size before
  // and after signIn shows whether this call added one: with 2 before and 3 after, the last entry
  // is the new one; with 2 and 2, nothing is printed.
  const std::size_t openedBefore = sim::Driver().openedURLs().size();
  provider->signIn([output](mail::MailResult<mail::SignInResult> result) {
    if (!result) {
      output("mail signin outlook: failed: " + describe(result.error()));
      return;
    }
    output("mail signin outlook: signed in as " + result->sub + " <" + result->email + ">");
  });
  const auto opened = sim::Driver().openedURLs();
  if (opened.size() > openedBefore) output("mail signin outlook: opened " + opened.back());
  done();
  return true;
}
