/*
 * Checks how IMAP and SMTP client failures become a MailError, what the outbox decides from that
 * error, and how a failed sign-in is worded for the log. The first test sends each failure in a
 * table through mapError and hands the result to OutboxLogic::classify, so the mapping and the
 * decision to retry are checked as one chain. The second calls the log formatter directly with a
 * provider kind, a reason and a password. The tests pass no data to each other, so neither needs
 * the other to run first.
 */
#include "mail/imap/IMAPMailProvider.h"

#include "mail/controller/OutboxLogic.h"
#include "mail/imap/IMAPFormText.h"
#include "platform/posix/ImapTypes.h"
#include "platform/posix/SmtpClient.h"
#include "tests/mail/support/MailPrinters.h"

#include <gtest/gtest.h>

#include <variant>

using mail::MailError;
using mail::SendOutcome;

namespace {

// What the outbox makes of each client failure: connection trouble and SMTP "try later"
// replies pass; refusals of the message, the password or the secure channel do not.
TEST(IMAPMailProviderTest, ClientFailuresMapToTemporaryOrPermanentKeepingTheirText) {
  using Imap = posix::ImapError::Kind;
  using Smtp = posix::SmtpError::Kind;
  // The variant lets failures of two unrelated client types share one table; expected is the error
  // that mapError must return for the one held.
  struct Case {
    std::variant<posix::ImapError, posix::SmtpError> failure;
    MailError expected;
  };
  // Status -1 marks a failure worth another try. The outbox check below looks for exactly this
  // number together with the http kind.
  const auto temporary = [](std::string text) { return MailError::http(-1, std::move(text)); };
  // Status 0 marks a refusal. The kind is the same as for a temporary failure, so the status is
  // what separates the two.
  const auto refusal = [](std::string text) { return MailError::http(0, std::move(text)); };
  // The failure kind alone does not settle the outcome. Imap::connection maps to -1 for "read
  // timed out" but to 0 for "server does not offer STARTTLS", so the text decides, and rewording a
  // client message can change whether mail is retried. SMTP replies go by their code: 421, 450,
  // 451 and 452 are temporary, 550 and 554 are not. Under authenticationFailed, 454 is still
  // temporary while 535 becomes an auth error. Auth errors carry the bare text; the others put a
  // prefix before it.
  const std::vector<Case> cases = {
      {posix::ImapError{Imap::connection, "cannot connect to localhost:1: Connection refused"},
       temporary("IMAP connection error: cannot connect to localhost:1: Connection refused")},
      {posix::ImapError{Imap::connection, "cannot resolve mail.example: Name or service not known"},
       temporary("IMAP connection error: cannot resolve mail.example: Name or service not known")},
      {posix::ImapError{Imap::connection, "connection closed by the server"},
       temporary("IMAP connection error: connection closed by the server")},
      {posix::ImapError{Imap::connection, "read timed out"}, temporary("IMAP connection error: read timed out")},
      {posix::ImapError{Imap::connection, "TLS handshake timed out"},
       temporary("IMAP connection error: TLS handshake timed out")},
      {posix::ImapError{Imap::connection, "certificate of 127.0.0.1 not trusted: self-signed certificate"},
       refusal("IMAP connection error: certificate of 127.0.0.1 not trusted: self-signed certificate")},
      {posix::ImapError{Imap::connection, "TLS handshake with localhost failed: WRONG_VERSION_NUMBER"},
       refusal("IMAP connection error: TLS handshake with localhost failed: WRONG_VERSION_NUMBER")},
      {posix::ImapError{Imap::connection, "server does not offer STARTTLS"},
       refusal("IMAP connection error: server does not offer STARTTLS")},
      {posix::ImapError{Imap::connection, "plain IMAP is allowed only to this computer"},
       refusal("IMAP connection error: plain IMAP is allowed only to this computer")},
      {posix::ImapError{Imap::loginFailed, "[AUTHENTICATIONFAILED] Authentication failed."},
       MailError::auth("[AUTHENTICATIONFAILED] Authentication failed.")},
      // The sign-in service is down: the password was not judged.
      {posix::ImapError{Imap::loginFailed, "[UNAVAILABLE] Temporary authentication failure."},
       temporary("IMAP login failed: [UNAVAILABLE] Temporary authentication failure.")},
      {posix::ImapError{Imap::commandFailed, "[TRYCREATE] Mailbox doesn't exist"},
       refusal("IMAP command failed: [TRYCREATE] Mailbox doesn't exist")},
      {posix::ImapError{Imap::protocol, "literal too large"}, refusal("IMAP protocol error: literal too large")},
      {posix::SmtpError{Smtp::connection, "cannot connect to localhost:2: Connection refused"},
       temporary("SMTP connection error: cannot connect to localhost:2: Connection refused")},
      {posix::SmtpError{Smtp::connection, "connection lost"}, temporary("SMTP connection error: connection lost")},
      {posix::SmtpError{Smtp::connection, "certificate of localhost not trusted: certificate has expired"},
       refusal("SMTP connection error: certificate of localhost not trusted: certificate has expired")},
      {posix::SmtpError{Smtp::rejected, "421 4.3.2 Service shutting down"},
       temporary("SMTP server refused: 421 4.3.2 Service shutting down")},
      {posix::SmtpError{Smtp::rejected, "450 4.2.1 Mailbox busy"}, temporary("SMTP server refused: 450 4.2.1 Mailbox busy")},
      {posix::SmtpError{Smtp::rejected, "451 4.3.0 Try again later"},
       temporary("SMTP server refused: 451 4.3.0 Try again later")},
      {posix::SmtpError{Smtp::rejected, "452 4.3.1 Insufficient storage"},
       temporary("SMTP server refused: 452 4.3.1 Insufficient storage")},
      {posix::SmtpError{Smtp::rejected, "550 5.1.1 No such user"}, refusal("SMTP server refused: 550 5.1.1 No such user")},
      {posix::SmtpError{Smtp::rejected, "554 5.6.0 Message rejected"},
       refusal("SMTP server refused: 554 5.6.0 Message rejected")},
      {posix::SmtpError{Smtp::authenticationFailed, "535 5.7.8 Bad credentials"}, MailError::auth("535 5.7.8 Bad credentials")},
      {posix::SmtpError{Smtp::authenticationFailed, "454 4.7.0 Temporary authentication failure"},
       temporary("SMTP authentication failed: 454 4.7.0 Temporary authentication failure")},
      {posix::SmtpError{Smtp::badAddress, "recipient"}, refusal("SMTP bad address: recipient")},
      {posix::SmtpError{Smtp::protocol, "reply too long"}, refusal("SMTP protocol error: reply too long")},
  };
  for (const auto& c : cases) {
    // The generic lambda is instantiated for each type in the variant, so overload resolution
    // picks the right mapError. A further type added to the variant must have a mapError that
    // accepts it, or this does not compile.
    const MailError mapped = std::visit([](const auto& failure) { return mail::IMAPMailProvider::mapError(failure); },
                                        c.failure);
    EXPECT_EQ(mapped, c.expected);
    // Derived from the expected error, not the mapped one, so a wrong mapping cannot shift the
    // expected outcome along with it. An auth error fails the kind test and therefore counts as
    // permanent.
    const bool passing = c.expected.kind == MailError::Kind::http && c.expected.status == -1;
    EXPECT_EQ(mail::OutboxLogic::classify(mapped), passing ? SendOutcome::transient : SendOutcome::permanent)
        << c.expected.text;
  }
}

// The password is passed in so that it can be blanked, not printed. In the first case it does not
// occur in the reason, which must come through unchanged.
TEST(IMAPMailProviderTest, TheSignInLogLineKeepsTheReasonAndBlanksThePassword) {
  EXPECT_EQ(mail::IMAPFormText::failureLogLine(mail::MailProviderKind::fastmail,
                                               "IMAP connection error: certificate of mail.example not trusted: "
                                               "self-signed certificate",
                                               "abcdabcdabcdabcd"),
            "Tarnfold: Fastmail sign-in failed: IMAP connection error: certificate of mail.example not trusted: "
            "self-signed certificate");
  // A reason can quote text from the server, and that text may contain the password. Here hunter2
  // occurs twice and both must go. Each becomes three bullets, although it has seven characters,
  // so its length does not show.
  EXPECT_EQ(mail::IMAPFormText::failureLogLine(mail::MailProviderKind::icloud,
                                               "IMAP protocol error: unexpected greeting: * hunter2 hunter2", "hunter2"),
            "Tarnfold: iCloud sign-in failed: IMAP protocol error: unexpected greeting: * \u2022\u2022\u2022 "
            "\u2022\u2022\u2022");
}

}  // namespace
