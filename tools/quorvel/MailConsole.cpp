/*
 * Registers the `mail` command and passes its words to a chain of handlers, where the first to
 * return true owns the command and its `done`. Only `mail servers FILE` is carried out here: it
 * reads a JSON state file, replaces the IMAP presets and the trusted certificate, and then
 * restarts the mail item if accounts are signed in. Words that no handler wants get the usage
 * text.
 */
#include "tools/quorvel/MailConsole.h"

#include "tools/quorvel/GmailConsole.h"
#include "tools/quorvel/OutlookConsole.h"

#include "app/AppSettings.h"
#include "launch/AppDelegate.h"
#include "mail/controller/GmailController.h"
#include "mail/imap/IMAPModels.h"
#include "platform/Defaults.h"
#include "platform/posix/TlsStream.h"
#include "tools/quorvel/MailAccountConsole.h"
#include "tools/quorvel/MailCommandsConsole.h"
#include "tools/quorvel/MailIconConsole.h"
#include "tools/quorvel/MailListConsole.h"
#include "tools/quorvel/MailSendConsole.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The same forms are listed again in the help passed to addCommand below, so a new form belongs in
// both places.
constexpr const char* kUsage =
    "usage: mail | mail compose [--attach FILE] [TO SUBJECT] | mail compose body | mail sendnow | mail undo | mail drafts [send|cancel] | mail recipients | mail count [N] | mail icon FILE.png | mail servers FILE | "
    "mail signin gmail|outlook | mail signin KIND EMAIL PASSWORD | mail imap unread EMAIL | mail check | "
    "mail popover [FILE.png] | mail panel | mail commands | mail open N | mail attach N | mail search [TEXT]";

// Points every IMAP preset at the servers of a state file that tests/mail/servers.sh wrote.
std::string useServers(const std::string& path) {
  std::ifstream file(path);
  if (!file) return "mail servers: cannot read " + path;
  std::stringstream text;
  text << file.rdbuf();
  // With exceptions switched off, text that is not JSON gives a discarded value instead of
  // throwing, and is answered like a file without `host` or `ca`. The ports are optional and
  // become 0 when left out.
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
    // iCloud sends through the submission port with STARTTLS, the other three through the `smtps`
    // port with TLS from the start; fetching uses `imaps` with TLS for all four. With `smtps` 4465
    // and `submission` 4587, iCloud gets 4587 and Yahoo 4465.
    const bool startTLS = kind == mail::MailProviderKind::icloud;
    mail::ServerPreset::setForTesting(
        kind, mail::MailServerSettings{host, imaps, mail::MailTransportSecurity::tls, host, startTLS ? submission : smtps,
                                       startTLS ? mail::MailTransportSecurity::startTLS : mail::MailTransportSecurity::tls,
                                       mail::IMAPUsernameStyle::fullEmail});
  }
  posix::TlsStream::setTrustAnchorForTesting(json.value("ca", ""));
  // The command handler looks for ` imaps ` in this answer to see that the servers were set.
  // Rewording it would stop the restart of the mail item.
  return "mail servers: " + host + " imaps " + std::to_string(imaps) + " smtps " + std::to_string(smtps) +
         " submission " + std::to_string(submission);
}

// Providers take their server settings when they are made: accounts already signed in (from an
// earlier run) only reach the new servers once the mail item starts again.
bool restartForServers(AppDelegate& app) {
  // False when there is nothing to restart: the mail item is off, or no account is signed in that
  // could hold old settings. The pointer is not used after this test, because switching the
  // feature off may end the controller.
  const auto* mail = app.gmailController();
  if (!mail || mail->contexts().empty()) return false;
  auto& store = AppSettings::shared().store();
  store.set("settings.mailEnabled", platform::Value(false));
  // The toggles have to be applied while the setting is false. With a single call at the end, the
  // setting would be true before and after, and there would be no change to act on. The setting
  // ends as true, as it was.
  app.applyFeatureToggles();
  store.set("settings.mailEnabled", platform::Value(true));
  app.applyFeatureToggles();
  return true;
}

}  // namespace

void addMailCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate) {
  console.addCommand(
      "mail",
      "mail | mail compose [--attach FILE] [TO SUBJECT] | mail compose body | mail sendnow | mail undo | mail drafts [send|cancel] | mail recipients | mail count [N] | mail icon FILE.png | mail servers FILE | signin gmail | "
      "signin outlook | signin KIND EMAIL PASSWORD | imap unread EMAIL | check | popover [FILE.png] | panel | "
      "commands | open N | attach N | search [TEXT]",
      "mail accounts: the status icon and its accounts, test servers, Gmail and Outlook sign-in in the browser, IMAP "
      "accounts added through the app-password form, checking, the drop-down, reader, search, compose and send",
      [output, delegate](const std::vector<std::string>& args, Console::Done done) {
        // The order decides who gets a command that two handlers would accept. A handler that
        // returns false must not have called `done`, since the next one or the usage text below
        // will do so.
        if (MailSendConsole::handle(args, output, done, delegate)) return;
        if (MailIconConsole::handle(args, output, done, delegate)) return;
        if (MailListConsole::handle(args, output, done, delegate)) return;
        if (MailCommandsConsole::handle(args, output, done, delegate)) return;
        if (MailAccountConsole::handle(args, output, done, delegate)) return;
        // These two get no delegate. They come after the account handler, whose sign-in needs five
        // words and so lets the three-word `mail signin gmail` and `mail signin outlook` through.
        if (GmailConsole::handle(args, output, done)) return;
        if (OutlookConsole::handle(args, output, done)) return;
        if (args.size() == 3 && args[1] == "servers") {
          const std::string answer = useServers(args[2]);
          output(answer);
          // The presets are already replaced at this point, which the restart relies on: the
          // accounts pick up their settings while the mail item starts. Without a delegate the
          // presets are still changed, but nothing is restarted.
          if (delegate && answer.find(" imaps ") != std::string::npos && restartForServers(delegate())) {
            output("mail servers: the mail item started again, so its stored accounts use these servers");
          }
          done();
          return;
        }
        output(kUsage);
        done();
      });
}
