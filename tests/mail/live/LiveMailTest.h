#pragma once

#include "mail/imap/IMAPMailProvider.h"
#include "mail/imap/IMAPModels.h"
#include "platform/posix/ImapConnection.h"
#include "tests/support/TestWorld.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace livemail {

// The servers the fixture script started, as its state file tells.
struct MailServers {
  std::string host;
  std::string ca;
  int imap = 0, imaps = 0, fallbackImap = 0, fallbackImaps = 0;
  int smtps = 0, submission = 0, smtpPlain = 0, selfSigned = 0, wrongHost = 0, expired = 0;
  std::string smtpOutbox;
  std::map<std::string, std::string> users;  // address -> password
};

// One message the SMTP server accepted.
struct Delivered {
  std::string mailFrom;
  std::vector<std::string> rcptTos;
  std::string data;
};

// A fresh world, the test CA as the only trust anchor, and helpers that drive one user's
// mailboxes over a connection of the test's own.
class LiveMailTest : public testsupport::WorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  mail::MailServerSettings settings(mail::MailTransportSecurity imap = mail::MailTransportSecurity::tls,
                                    bool fallback = false) const;
  std::shared_ptr<mail::IMAPMailProvider> provider(const std::string& user,
                                                   std::optional<std::string> password,
                                                   const mail::MailServerSettings& where);
  std::shared_ptr<mail::IMAPMailProvider> provider(const std::string& user) {
    return provider(user, servers.users.at(user), settings());
  }

  // A logged-in connection of the test's own to the main (or fallback) server.
  std::unique_ptr<posix::ImapConnection> connect(const std::string& user, bool fallback = false);
  // Empties INBOX and every other mailbox of the user.
  void emptyMailboxes(const std::string& user, bool fallback = false);
  // Appends a message and answers its UID.
  std::uint32_t append(const std::string& user, const std::string& message, const std::string& flags = "",
                       const std::string& mailbox = "INBOX", bool fallback = false);
  // UIDs in a mailbox.
  std::vector<std::uint32_t> uids(const std::string& user, const std::string& mailbox, bool fallback = false);
  std::vector<Delivered> delivered() const;
  void clearDelivered() const;

  // Runs the main queue until `done`, at most 20 real seconds (real servers answer).
  bool waitFor(const std::function<bool()>& done, double seconds = 20);

  template <class T>
  mail::MailResult<T> await(const std::function<void(mail::MailCompletion<T>)>& start) {
    std::optional<mail::MailResult<T>> got;
    start([&](mail::MailResult<T> result) { got = std::move(result); });
    if (!waitFor([&] { return got.has_value(); })) return std::unexpected(mail::MailError::http(-99, "no answer"));
    return std::move(*got);
  }

  MailServers servers;
};

// Fills the next app-password form the program shows with an address and a password, and
// presses Add Account.
void answerIMAPForm(const std::string& address, const std::string& password);

// A plain message with the given headers over a short text body.
std::string message(const std::string& subject, const std::string& extraHeaders = "",
                    const std::string& body = "Hello.\r\n");

}  // namespace livemail
