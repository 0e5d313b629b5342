#include "app/AppSettings.h"
#include "app/WindowCoordinator.h"
#include "mail/auth/TokenStore.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "tests/mail/live/LiveMailTest.h"
#include "tests/mail/live/ScriptedSmtpServer.h"
#include "tests/mail/support/MailPrinters.h"

namespace livemail {
namespace {

using mail::MailProviderKind;
using mail::OutboxState;

// An iCloud account on the real IMAP server whose mail goes out through a scripted SMTP
// server, which starts down. Outbox ticks and back-off run on the virtual clock; each attempt
// talks to the real sockets.
class IMAPRetryTest : public LiveMailTest {
 protected:
  void SetUp() override {
    LiveMailTest::SetUp();
    if (HasFatalFailure()) return;
    auto where = settings();
    where.smtpHost = "127.0.0.1";
    where.smtpPort = smtp.port();
    where.smtpSecurity = mail::MailTransportSecurity::plain;
    mail::ServerPreset::setForTesting(MailProviderKind::icloud, where);
    emptyMailboxes(user);
    ASSERT_TRUE(mail::TokenStore::set(servers.users.at(user), mail::IMAPMailProvider::kCredentialService,
                                      "icloud:" + user));
    mail::AccountStore().upsert({user, user, MailProviderKind::icloud, false});
    controller = std::make_unique<mail::GmailController>(notifier, *windows);
    ASSERT_TRUE(waitFor([&] { return controller->lastChecked().has_value(); }));
  }
  void TearDown() override {
    if (controller) controller->tearDown();
    controller.reset();
    driver.runUntilIdle();
    mail::ServerPreset::setForTesting(MailProviderKind::icloud, std::nullopt);
    LiveMailTest::TearDown();
  }
  static void setUndo(bool on) {
    AppSettings::shared().store().set("settings.gmailUndoSendEnabled", platform::Value(on));
  }
  // What the compose window would show: none when the message was taken.
  std::optional<std::string> send(const std::string& subject) {
    mail::ComposeDraft draft;
    draft.from = user;
    draft.fromAccountId = "icloud:" + user;
    draft.to = "Bob <bob@example.org>";
    draft.subject = subject;
    draft.body = "Hello";
    std::optional<std::optional<std::string>> answer;
    controller->send(draft, [&](std::optional<std::string> text) { answer = std::move(text); });
    EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
    return answer.value_or("no answer");
  }
  const mail::QueuedSend* only() const {
    return controller->outbox().size() == 1 ? &controller->outbox().front() : nullptr;
  }
  // Lets the attempt under way finish: its answer comes from the real servers.
  bool settled() {
    return waitFor([&] { return controller->outbox().empty() || only()->state == OutboxState::failed ||
                                only()->nextAttemptAt > platform::Clock::now(); });
  }
  const std::string user = "alice@localhost";
  ScriptedSmtpServer smtp;
  mail::GmailNotifier notifier;
  std::shared_ptr<WindowCoordinator> windows = std::make_shared<WindowCoordinator>();
  std::unique_ptr<mail::GmailController> controller;
};

TEST_F(IMAPRetryTest, ASendWhileTheServerIsDownGoesOutUnaskedOnceItIsBack) {
  setUndo(false);
  // Refused: the message is taken, and the window closes.
  EXPECT_EQ(send("While down"), std::nullopt);
  ASSERT_TRUE(only());
  EXPECT_EQ(only()->state, OutboxState::queued);
  EXPECT_EQ(only()->attempts, 0);
  EXPECT_EQ(controller->outboxSummary(), std::optional<std::string>("1 sending"));

  // The first outbox tick, 20 s on, is refused again: the next try waits 15 s.
  driver.advance(20);
  ASSERT_TRUE(settled());
  ASSERT_TRUE(only());
  EXPECT_EQ(only()->attempts, 1);
  EXPECT_EQ(only()->nextAttemptAt - platform::Clock::now(), 15);
  EXPECT_EQ(smtp.connections(), 0);

  smtp.open();
  driver.advance(19.9);  // no tick yet
  EXPECT_EQ(smtp.connections(), 0);
  driver.advance(0.1);
  ASSERT_TRUE(waitFor([&] { return controller->outbox().empty(); }));
  EXPECT_EQ(smtp.connections(), 1);
  ASSERT_EQ(smtp.accepted().size(), 1u);
  EXPECT_NE(smtp.accepted()[0].find("Subject: While down\r\n"), std::string::npos);
  EXPECT_EQ(uids(user, "Sent").size(), 1u);
  EXPECT_FALSE(controller->outboxTimer());
  EXPECT_FALSE(controller->outboxSummary());
}

TEST_F(IMAPRetryTest, TryLaterRepliesAreRetriedAndRefusalsAreNot) {
  smtp.open();
  const double hold = static_cast<double>(std::max<std::int64_t>(AppSettings::shared().gmailUndoSendSeconds(), 1));
  struct Case {
    const char* name;
    const char* step;
    const char* reply;
    bool retried;
  };
  const std::vector<Case> cases = {
      {"421 greeting", "greeting", "421 4.3.2 Service shutting down", true},
      {"450 to the sender", "MAIL", "450 4.2.1 Mailbox busy", true},
      {"451 to the recipient", "RCPT", "451 4.3.0 Try again later", true},
      {"452 after the message", "message", "452 4.3.1 Insufficient storage", true},
      {"550 to the recipient", "RCPT", "550 5.1.1 No such user", false},
      {"554 after the message", "message", "554 5.6.0 Message refused", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int connections = smtp.connections();
    const std::size_t accepted = smtp.accepted().size();
    smtp.answerOnce(c.step, c.reply);
    // The message waits out the undo hold, then goes to the outbox and is tried at once.
    EXPECT_EQ(send(c.name), std::nullopt);
    driver.advance(hold);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(only());
    EXPECT_EQ(smtp.connections(), connections + 1);
    if (c.retried) {
      EXPECT_EQ(only()->state, OutboxState::queued);
      EXPECT_EQ(only()->attempts, 1);
      driver.advance(20);
      ASSERT_TRUE(waitFor([&] { return controller->outbox().empty(); }));
      EXPECT_EQ(smtp.connections(), connections + 2);
      EXPECT_EQ(smtp.accepted().size(), accepted + 1);
      continue;
    }
    EXPECT_EQ(only()->state, OutboxState::failed);
    EXPECT_EQ(only()->attempts, 0);
    EXPECT_EQ(controller->outboxSummary(), std::optional<std::string>("1 didn\u2019t send"));
    driver.advance(600);
    driver.runUntilIdle();
    EXPECT_EQ(smtp.connections(), connections + 1);
    EXPECT_EQ(smtp.accepted().size(), accepted);
    controller->discardFailedSends();
  }
}

}  // namespace
}  // namespace livemail
