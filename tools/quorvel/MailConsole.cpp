#include "tools/quorvel/MailConsole.h"

#include "tools/quorvel/GmailConsole.h"
#include "tools/quorvel/OutlookConsole.h"

#include "mail/IMAPMailProvider.h"
#include "tools/quorvel/MailIconConsole.h"
#include "tools/quorvel/MailListConsole.h"
#include "tools/quorvel/MailCommandsConsole.h"
#include "tools/quorvel/MailSendConsole.h"
#include "mail/IMAPModels.h"
#include "platform/posix/TlsStream.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: mail | mail demo | mail demo fail STATUS|off | mail compose [TO SUBJECT] | mail count [N] | mail icon FILE.png | mail servers FILE | mail signin gmail|outlook | mail signin KIND EMAIL PASSWORD | "
    "mail imap unread EMAIL | mail popover [FILE.png] | mail panel | mail commands | mail open N | mail attach N | mail search [TEXT]";

std::string describe(const mail::MailError& error) {
  static constexpr const char* kKinds[] = {"http", "auth", "decode", "notSignedIn", "insufficientScope"};
  std::string text = kKinds[static_cast<int>(error.kind)];
  if (error.kind == mail::MailError::Kind::http) text += " " + std::to_string(error.status);
  if (!error.text.empty()) text += " " + error.text;
  return text;
}

// Points every IMAP preset at the servers of a state file that tests/mail/servers.sh wrote.
std::string useServers(const std::string& path) {
  std::ifstream file(path);
  if (!file) return "mail servers: cannot read " + path;
  std::stringstream text;
  text << file.rdbuf();
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("host") || !json.contains("ca")) {
    return "mail servers: " + path + " is not a servers file";
  }
  const std::string host = json.value("host", "");
  const int imaps = json.value("imaps", 0);
  const int smtps = json.value("smtps", 0);
  const int submission = json.value("submission", 0);
  for (const auto kind : {mail::MailProviderKind::gmailIMAP, mail::MailProviderKind::icloud,
                          mail::MailProviderKind::yahoo, mail::MailProviderKind::fastmail}) {
    const bool startTLS = kind == mail::MailProviderKind::icloud;
    mail::ServerPreset::setForTesting(
        kind, mail::MailServerSettings{host, imaps, mail::MailTransportSecurity::tls, host, startTLS ? submission : smtps,
                                       startTLS ? mail::MailTransportSecurity::startTLS : mail::MailTransportSecurity::tls,
                                       mail::IMAPUsernameStyle::fullEmail});
  }
  posix::TlsStream::setTrustAnchorForTesting(json.value("ca", ""));
  return "mail servers: " + host + " imaps " + std::to_string(imaps) + " smtps " + std::to_string(smtps) +
         " submission " + std::to_string(submission);
}

}  // namespace

void addMailCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate) {
  // Signed-in providers by address, kept for the listing commands.
  auto providers = std::make_shared<std::map<std::string, std::shared_ptr<mail::IMAPMailProvider>>>();
  console.addCommand(
      "mail",
      "mail | mail demo | mail demo fail STATUS|off | mail compose [TO SUBJECT] | mail count [N] | mail icon FILE.png | mail servers FILE | signin gmail | signin outlook | signin KIND EMAIL PASSWORD | "
      "imap unread EMAIL | popover [FILE.png] | panel | commands | open N | attach N | search [TEXT]",
      "mail accounts: the status icon and its accounts, test servers, Gmail and Outlook sign-in in the browser, IMAP sign-in and unread envelopes, search over every account, compose and send",
      [output, providers, delegate](const std::vector<std::string>& args, Console::Done done) {
        if (MailSendConsole::handle(args, output, done, delegate)) return;
        if (MailIconConsole::handle(args, output, done, delegate)) return;
        if (MailListConsole::handle(args, output, done, delegate)) return;
        if (MailCommandsConsole::handle(args, output, done, delegate)) return;
        if (GmailConsole::handle(args, output, done)) return;
        if (OutlookConsole::handle(args, output, done)) return;
        if (args.size() == 3 && args[1] == "servers") {
          output(useServers(args[2]));
          done();
          return;
        }
        if (args.size() == 5 && args[1] == "signin") {
          const auto kind = mail::mailProviderKind(args[2]);
          auto provider = kind ? mail::IMAPMailProvider::make(*kind, args[3], args[4]) : nullptr;
          if (!provider) {
            output("mail signin: " + args[2] + " has no IMAP preset");
            done();
            return;
          }
          provider->signIn([output, providers, provider, done](mail::MailResult<mail::SignInResult> result) {
            if (result) {
              (*providers)[result->email] = provider;
              output("SignInResult sub=" + result->sub + " email=" + result->email);
            } else {
              output("mail signin: " + describe(result.error()));
            }
            done();
          });
          return;
        }
        if (args.size() == 4 && args[1] == "imap" && args[2] == "unread") {
          const auto found = providers->find(args[3]);
          if (found == providers->end()) {
            output("mail imap: " + args[3] + " is not signed in");
            done();
            return;
          }
          found->second->listUnread(50, [output, done](mail::MailResult<std::vector<mail::Envelope>> result) {
            if (!result) {
              output("mail imap: " + describe(result.error()));
            } else {
              output(std::to_string(result->size()) + " unread");
              for (const auto& envelope : *result) {
                output(envelope.id + "  " + envelope.from + "  " + envelope.subject +
                       (envelope.hasAttachments ? "  [attachments]" : ""));
              }
            }
            done();
          });
          return;
        }
        output(kUsage);
        done();
      });
}
