#include "tests/mail/live/LiveMailTest.h"

#include "mail/message/Base64URL.h"
#include "platform/posix/ImapParsing.h"
#include "platform/SystemLog.h"
#include "tests/mail/support/MailPrinters.h"

#include <algorithm>
#include <atomic>

namespace livemail {
namespace {

using mail::MailError;
using mail::MailTransportSecurity;

class IMAPSendTest : public LiveMailTest {
 protected:
  void SetUp() override {
    LiveMailTest::SetUp();
    if (HasFatalFailure()) return;
    emptyMailboxes(user);
    emptyMailboxes(user, true);
    clearDelivered();
    platform::SystemLog::startCaptureForTesting();
  }
  void TearDown() override {
    platform::SystemLog::stopCaptureForTesting();
    LiveMailTest::TearDown();
  }
  mail::MailResult<mail::SendResult> send(mail::IMAPMailProvider& imap, const std::string& bytes,
                                          std::optional<std::string> threadId = std::nullopt) {
    return await<mail::SendResult>(
        [&](auto done) { imap.sendMessage(mail::Base64URL::encode(bytes), threadId, done); });
  }
  std::vector<std::string> skippedLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      if (entry.text.starts_with("Tarnfold: IMAP Sent-copy skipped")) lines.push_back(entry.text);
    }
    return lines;
  }
  const std::string user = "alice@localhost";  // the SMTP server's one user
  const std::string bytes =
      "From: Alice <alice@localhost>\r\n"
      "To: Bob <bob@example.org>,\r\n carol@example.org\r\n"
      "Cc: BOB@example.org, dave@example.org\r\n"
      "Subject: Plans\r\n"
      "\r\n"
      "First line\r\n"
      ".a line that starts with a dot\r\n"
      "..and two\r\n"
      "Bye\r\n";
};

TEST_F(IMAPSendTest, DeliversTheExactBytesOverEachTransportAndFilesTheSameBytesInSent) {
  struct Case {
    const char* name;
    int port;
    MailTransportSecurity security;
  };
  const std::vector<Case> cases = {
      {"implicit TLS", servers.smtps, MailTransportSecurity::tls},
      {"STARTTLS, as the iCloud preset", servers.submission, MailTransportSecurity::startTLS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emptyMailboxes(user);
    clearDelivered();
    auto where = settings();
    where.smtpPort = c.port;
    where.smtpSecurity = c.security;
    auto imap = provider(user, "secret", where);
    const auto sent = send(*imap, bytes, "thread-7");
    ASSERT_TRUE(sent.has_value()) << sent.error().text;
    EXPECT_EQ(sent->id, "");
    EXPECT_EQ(sent->threadId, "thread-7");
    const auto messages = delivered();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mailFrom, user);
    EXPECT_EQ(messages[0].rcptTos,
              (std::vector<std::string>{"bob@example.org", "carol@example.org", "dave@example.org"}));
    EXPECT_EQ(messages[0].data, bytes);

    // The Sent copy holds the very bytes, read and unchanged.
    const auto copies = uids(user, "Sent");
    ASSERT_EQ(copies.size(), 1u);
    auto reading = connect(user);
    ASSERT_TRUE(reading->run("SELECT Sent").has_value());
    auto fetched = reading->run("UID FETCH " + std::to_string(copies[0]) + " (FLAGS BODY.PEEK[])");
    ASSERT_TRUE(fetched.has_value());
    const auto& response = fetched->untagged.back();
    EXPECT_EQ(posix::ImapParsing::sectionBytes(response, ""), bytes);
    EXPECT_NE(response.line.find("\\Seen"), std::string::npos);
    EXPECT_TRUE(skippedLines().empty());
  }
}

TEST_F(IMAPSendTest, RefusalsBeforeTheNetworkAndAfterIt) {
  auto imap = provider(user, "secret", settings());
  struct Case {
    const char* name;
    std::string raw;
    MailError error;
  };
  const std::vector<Case> cases = {
      {"not base64url", "***", MailError::http(0, "imap send: bad base64url payload")},
      {"no recipients", mail::Base64URL::encode("From: a@b.c\r\nBcc: x@y.z\r\n\r\nhi\r\n"),
       MailError::http(0, "imap send: no recipients")},
      {"recipient that breaks out of the brackets",
       mail::Base64URL::encode("To: ok@example.org, x>RCPT TO:<z@example.org\r\n\r\nhi\r\n"),
       MailError::http(0, "imap send: bad address")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = await<mail::SendResult>([&](auto done) { imap->sendMessage(c.raw, std::nullopt, done); });
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_TRUE(delivered().empty());

  auto noPassword = provider(user, std::nullopt, settings());
  EXPECT_EQ(send(*noPassword, bytes).error(), MailError::notSignedIn());
  auto wrong = provider(user, "wrong", settings());
  // The IMAP login would also fail; the SMTP server refuses first.
  const auto refused = send(*wrong, bytes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, MailError::Kind::auth) << refused.error().text;
  EXPECT_TRUE(delivered().empty());
}

TEST_F(IMAPSendTest, WithoutASentMailboxTheMessageIsStillDeliveredAndTheSkipLogged) {
  auto where = settings(MailTransportSecurity::tls, true);
  where.smtpPort = servers.smtps;
  auto imap = provider(user, "secret", where);
  ASSERT_TRUE(send(*imap, bytes).has_value());
  ASSERT_TRUE(send(*imap, bytes).has_value());
  EXPECT_EQ(delivered().size(), 2u);
  const auto lines = skippedLines();
  ASSERT_EQ(lines.size(), 2u);  // looked for again on the second send
  EXPECT_EQ(lines[0], "Tarnfold: IMAP Sent-copy skipped (message already delivered): "
                      "IMAP mailbox not found: no sent mailbox");
  // The shared connection survives the skipped copy.
  EXPECT_TRUE(imap->serverForTesting());
}

// In two steps: the server's acceptance is told on the sending thread before the answer, nothing
// is filed in Sent until the holder asks, and a copy that cannot be filed is the holder's error
// to retry, not a log line.
TEST_F(IMAPSendTest, TheSentCopyAsAStepOfItsOwn) {
  for (const bool withSent : {true, false}) {
    SCOPED_TRACE(withSent ? "a Sent mailbox" : "no Sent mailbox");
    auto where = settings(MailTransportSecurity::tls, !withSent);
    where.smtpPort = servers.smtps;
    if (!withSent) emptyMailboxes(user, true);
    clearDelivered();
    auto imap = provider(user, "secret", where);
    std::atomic<int> accepted = 0;
    std::atomic<std::size_t> deliveredWhenAccepted = 0;
    const auto sent = await<mail::SendResult>([&](auto done) {
      imap->submitMessage(mail::Base64URL::encode(bytes), std::nullopt,
                          [&] {
                            deliveredWhenAccepted = delivered().size();
                            ++accepted;
                          },
                          done);
    });
    ASSERT_TRUE(sent.has_value()) << sent.error().text;
    EXPECT_TRUE(sent->sentCopyToStore);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(deliveredWhenAccepted, 1u) << "told once the server has the message";
    EXPECT_EQ(withSent ? uids(user, "Sent").size() : 0u, 0u) << "not filed until asked";
    const auto filed = await<void>([&](auto done) { imap->storeSentCopy(mail::Base64URL::encode(bytes), done); });
    if (withSent) {
      EXPECT_TRUE(filed.has_value());
      EXPECT_EQ(uids(user, "Sent").size(), 1u);
    } else {
      EXPECT_EQ(filed, std::unexpected(MailError::http(0, "IMAP mailbox not found: no sent mailbox")));
    }
    EXPECT_TRUE(skippedLines().empty());
    EXPECT_EQ(delivered().size(), 1u);
  }
}

}  // namespace
}  // namespace livemail
