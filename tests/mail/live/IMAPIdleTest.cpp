/*
 * Tests the inbox watch over real IMAP connections while its timers run on a virtual clock.
 * startInboxWatch delivers a watch handle and bumps a shared counter on changes; the session
 * behind it is inspected for idling, renewals and reconnects. Two kinds of waiting are mixed:
 * driver.advance moves the timers, and waitFor gives the network time to answer. A TcpProxy
 * between client and server breaks the connection where a test needs it.
 */
#include "tests/mail/live/LiveMailTest.h"
#include "tests/mail/live/TcpProxy.h"

#include "platform/Clock.h"
#include "platform/posix/ImapIdleSession.h"

#include <atomic>

namespace livemail {
namespace {

using posix::ImapConnection;

class IMAPIdleTest : public LiveMailTest {
 protected:
  void SetUp() override {
    LiveMailTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this check
    // the set-up would go on with servers that never started.
    if (HasFatalFailure()) return;
    emptyMailboxes(user);
    imap = provider(user);
  }
  // The outer optional tells whether the answer has come, the inner pointer whether there is a
  // watch, so null is a valid answer and not a reason to keep waiting.
  std::shared_ptr<mail::MailboxWatch> startWatch(mail::IMAPMailProvider& provider) {
    std::optional<std::shared_ptr<mail::MailboxWatch>> watch;
    provider.startInboxWatch([this] { ++changes; }, [&](std::shared_ptr<mail::MailboxWatch> started) { watch = started; });
    EXPECT_TRUE(waitFor([&] { return watch.has_value(); }));
    return watch.value_or(nullptr);
  }
  // The session is fetched anew on each poll, since there may be none yet at first.
  bool idling() {
    return waitFor([&] {
      auto session = imap->lastIdleSessionForTesting();
      return session && session->isIdlingForTesting();
    });
  }
  // Waits for the count of calls to pass `before` (real events from the server).
  bool changedAfter(int before) {
    return waitFor([&] { return changes > before; });
  }
  // Makes the change from a second client, so the watching session learns of it from the server
  // alone. The mailbox must be selected before a UID command or EXPUNGE can run.
  void onAnotherConnection(const std::string& command) {
    auto other = connect(user);
    ASSERT_TRUE(other->run("SELECT INBOX").has_value());
    ASSERT_TRUE(other->run(command).has_value()) << command;
    other->close();
  }

  const std::string user = "grace@localhost";
  std::shared_ptr<mail::IMAPMailProvider> imap;
  // Atomic, so that a call from another thread would be counted correctly.
  std::atomic<int> changes = 0;
};

TEST_F(IMAPIdleTest, QuietRenewalsDoNotCallAndNewMailFlagChangesAndExpungesDo) {
  auto watch = startWatch(*imap);
  ASSERT_TRUE(watch);
  ASSERT_TRUE(idling());
  auto session = imap->lastIdleSessionForTesting();

  // 285 quiet seconds: one renewal, no call.
  driver.advance(284.9);
  EXPECT_EQ(session->renewalsForTesting(), 0);
  driver.advance(0.1);
  // Waits for idling as well as the count: the mail appended next must reach a session that is
  // listening again.
  ASSERT_TRUE(waitFor([&] { return session->renewalsForTesting() == 1 && session->isIdlingForTesting(); }));
  EXPECT_EQ(changes, 0);

  // Read before the change is made, otherwise a quick call could slip in ahead of the reading and
  // the wait would never end well.
  int before = changes;
  const auto uid = append(user, message("Pushed"));
  EXPECT_TRUE(changedAfter(before)) << "new mail";
  before = changes;
  onAnotherConnection("UID STORE " + std::to_string(uid) + " +FLAGS (\\Seen)");
  EXPECT_TRUE(changedAfter(before)) << "read elsewhere";
  before = changes;
  onAnotherConnection("UID STORE " + std::to_string(uid) + " +FLAGS.SILENT (\\Deleted)");
  // EXPUNGE removes messages already flagged \Deleted, so the STORE has to come first.
  onAnotherConnection("EXPUNGE");
  EXPECT_TRUE(changedAfter(before)) << "expunged";

  // Stopping twice runs the stop once; no call comes afterwards.
  watch->stop();
  watch->stop();
  ASSERT_TRUE(waitFor([&] { return session->hasEnded(); }));
  before = changes;
  append(user, message("After stop"));
  // Lets queued work finish, so that a late call would be seen by the check below.
  driver.runUntilIdle();
  EXPECT_EQ(changes, before);
}

TEST_F(IMAPIdleTest, ACutConnectionComesBackAfterTheBackOffAndClosingEndsTheSession) {
  TcpProxy proxy(servers.imaps);
  auto where = settings();
  where.imapPort = proxy.port();
  imap = provider(user, servers.users.at(user), where);
  auto watch = startWatch(*imap);
  ASSERT_TRUE(watch);
  ASSERT_TRUE(idling());
  auto session = imap->lastIdleSessionForTesting();
  session->setJitterSpreadForTesting(0);  // first delay: exactly 1 s
  proxy.cut();
  // The reconnect waits for the virtual clock: nothing before 1 s.
  ASSERT_TRUE(waitFor([&] { return !session->isIdlingForTesting(); }));
  driver.advance(0.5);
  EXPECT_EQ(session->reconnectsForTesting(), 0);
  // Each poll moves the clock half a second further: the first step reaches the 1 s delay, and the
  // polls after it give the real connection time to be made.
  ASSERT_TRUE(waitFor([&] {
    driver.advance(0.5);
    return session->reconnectsForTesting() == 1 && session->isIdlingForTesting();
  }));
  const int before = changes;
  append(user, message("After the cut"));
  EXPECT_TRUE(changedAfter(before));

  // Closing the shared connection ends the watch's session too; a new watch opens another.
  bool closed = false;
  imap->closeIdleConnection([&] { closed = true; });
  ASSERT_TRUE(waitFor([&] { return closed && session->hasEnded(); }));
  auto again = startWatch(*imap);
  ASSERT_TRUE(again);
  // The old session is still held here, so the new one cannot have the same address by chance.
  EXPECT_NE(imap->lastIdleSessionForTesting(), session);
  again->stop();
}

TEST_F(IMAPIdleTest, AServerThatNeverEndsIDLEFailsAfterTheDoneTimeOut) {
  TcpProxy proxy(servers.imaps);
  auto where = settings();
  where.imapPort = proxy.port();
  imap = provider(user, servers.users.at(user), where);
  auto watch = startWatch(*imap);
  ASSERT_TRUE(watch);
  ASSERT_TRUE(idling());
  auto session = imap->lastIdleSessionForTesting();
  session->setJitterSpreadForTesting(0);
  // Has to precede the advance, so that the renewal's DONE is already sent into a held connection.
  proxy.hold();
  const double renewedAt = platform::Clock::uptime() + 285;
  driver.advance(285);
  ASSERT_TRUE(waitFor([&] { return !session->isIdlingForTesting(); }));
  // The answer to DONE never comes: 15 s later the connection counts as failed, and 1 s after
  // that a new one is made. Without the time-out nothing would happen on the virtual clock.
  ASSERT_TRUE(waitFor([&] {
    driver.advance(0.5);
    return session->reconnectsForTesting() == 1 && session->isIdlingForTesting();
  }));
  // 15 s of time-out and 1 s of delay make 16; it may be more, because the clock moves on while
  // the reconnect is under way.
  EXPECT_GE(platform::Clock::uptime() - renewedAt, 16);
  watch->stop();
}

TEST_F(IMAPIdleTest, WithoutAPasswordNoWatchAndNoConnection) {
  auto nobody = provider(user, std::nullopt, settings());
  // The counter is static and covers earlier connections too, so the test compares with a reading
  // taken first.
  const int logins = ImapConnection::commandsSentForTesting("LOGIN");
  std::optional<std::shared_ptr<mail::MailboxWatch>> watch;
  nobody->startInboxWatch([] {}, [&](std::shared_ptr<mail::MailboxWatch> started) { watch = started; });
  ASSERT_TRUE(waitFor([&] { return watch.has_value(); }));
  // The callback did come, and it brought a null watch.
  EXPECT_EQ(*watch, nullptr);
  EXPECT_EQ(ImapConnection::commandsSentForTesting("LOGIN"), logins);
}

}  // namespace
}  // namespace livemail
