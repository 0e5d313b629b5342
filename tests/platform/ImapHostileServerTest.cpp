#include "platform/posix/ImapClient.h"
#include "platform/posix/ImapConnection.h"
#include "platform/posix/ImapIdleSession.h"
#include "platform/posix/ImapValue.h"
#include "tests/platform/ScriptedServer.h"
#include "tests/support/TestWorld.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

using posix::ImapConnection;
using posix::ImapError;
using Clock = std::chrono::steady_clock;

constexpr const char* kGreeting = "* OK [CAPABILITY IMAP4rev1 IDLE] ready\r\n";

std::unique_ptr<ImapConnection> imapOn(scripted::Server& server) {
  auto connection = ImapConnection::open("127.0.0.1", server.port(), posix::ImapSecurity::plain);
  EXPECT_TRUE(connection.has_value()) << connection.error().description();
  return connection ? std::move(*connection) : nullptr;
}

// The tag of a command line ("a1 NOOP" -> "a1").
std::string tagOf(const std::string& line) { return line.substr(0, line.find(' ')); }

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Servers that answer with far more than any real answer holds: the client stops reading,
// drops the connection and fails the command, holding no more than its caps allow.
TEST(ImapHostileServerTest, AnswersPastTheCapsDropTheConnection) {
  const std::string block(1u << 20, 'x');
  struct Case {
    const char* what;
    std::function<void(scripted::Peer&, const std::string& tag)> answer;
    std::size_t mostHeld;  // bytes the client may have read before it gave up
    std::string error;
  };
  const std::vector<Case> cases = {
      {"16 literals of the largest size allowed, in one response",
       [&](scripted::Peer& peer, const std::string& tag) {
         const std::size_t size = posix::kImapMostLiteralBytes;
         if (!peer.send("* 1 FETCH (UID 1")) return;
         for (int literal = 0; literal < 16; ++literal) {
           if (!peer.send(" BODY[" + std::to_string(literal + 1) + "] {" + std::to_string(size) + "}\r\n")) return;
           for (std::size_t left = size; left > 0; left -= std::min(left, block.size())) {
             if (!peer.send(std::string_view(block).substr(0, std::min(left, block.size())))) return;
           }
         }
         (void)peer.send(")\r\n" + tag + " OK done\r\n");
       },
       posix::kImapMostResponseBytes, "response too large"},
      {"2 million untagged lines",
       [&](scripted::Peer& peer, const std::string& tag) {
         std::string lines;
         for (int i = 0; i < 100000; ++i) lines += "* 1 EXISTS\r\n";
         for (int round = 0; round < 20; ++round) {
           if (!peer.send(lines)) return;
         }
         (void)peer.send(tag + " OK done\r\n");
       },
       posix::kImapMostUntaggedResponses * 12, "too many responses to one command"},
      // Each response within its own cap, together past the cap on one command's answers: the
      // second is refused at its first literal, before its bytes are read.
      {"5 responses of two 60 MB literals each",
       [&](scripted::Peer& peer, const std::string& tag) {
         const std::size_t size = 60u << 20;
         for (int response = 1; response <= 5; ++response) {
           if (!peer.send("* " + std::to_string(response) + " FETCH (UID " + std::to_string(response))) return;
           for (int literal = 1; literal <= 2; ++literal) {
             if (!peer.send(" BODY[" + std::to_string(literal) + "] {" + std::to_string(size) + "}\r\n")) return;
             for (std::size_t left = size; left > 0; left -= std::min(left, block.size())) {
               if (!peer.send(std::string_view(block).substr(0, std::min(left, block.size())))) return;
             }
           }
           if (!peer.send(")\r\n")) return;
         }
         (void)peer.send(tag + " OK done\r\n");
       },
       posix::kImapMostUntaggedBytes, "too many responses to one command: more than 134217728 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Server server([&](scripted::Peer& peer) {
      if (!peer.send(kGreeting)) return;
      const auto command = peer.readLine();
      if (command) c.answer(peer, tagOf(*command));
    });
    auto connection = imapOn(server);
    ASSERT_TRUE(connection);
    const auto done = connection->run("UID FETCH 1 (BODY[1])");
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().kind, ImapError::Kind::protocol);
    EXPECT_EQ(done.error().text, c.error);
    EXPECT_FALSE(connection->isOpen());
    connection.reset();
    EXPECT_LE(server.bytesSent(), c.mostHeld + scripted::socketBufferBytes());
  }
}

// A server that trickles its answer, each byte well within the read time-out, loses the
// connection when the command's deadline passes: while connecting, and during a command.
// What the parsed answers keep counts against the budget, not their bytes of text: a flood of
// one-letter atoms, empty lists or empty literals keeps 30 to 60 times its size once parsed.
TEST(ImapHostileServerTest, TheBudgetCountsWhatTheParsedAnswersKeep) {
  constexpr std::size_t kBudget = 4u << 20;
  const auto lineOf = [](const std::string& item) {
    std::string line = "* 1 FETCH (UID 1 X (";
    while (line.size() + item.size() < 1'000'000) line += item;
    return line + "))\r\n";
  };
  struct Case {
    const char* what;
    std::string line;  // sent until the client gives up
  };
  const std::vector<Case> cases = {
      {"atoms", lineOf("a ")},
      {"empty lists", lineOf("() ")},
      {"empty literals", [] {
         std::string line = "* 1 FETCH (UID 1 X (";
         for (int i = 0; i < 20'000; ++i) line += "{0}\r\n ";
         return line + "))\r\n";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImapConnection::setUntaggedBudgetForTesting(kBudget);
    std::size_t sent = 0;
    scripted::Server server([&](scripted::Peer& peer) {
      if (!peer.send(kGreeting)) return;
      const auto command = peer.readLine();
      if (!command) return;
      // Three times the budget in text: before, the budget counted only these bytes.
      while (sent < 3 * kBudget && peer.send(c.line)) sent += c.line.size();
      (void)peer.send(tagOf(*command) + " OK done\r\n");
    });
    auto connection = imapOn(server);
    ASSERT_TRUE(connection);
    const auto done = connection->run("UID FETCH 1 (X)");
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().kind, ImapError::Kind::protocol);
    EXPECT_EQ(done.error().text, "too many responses to one command: more than 4194304 bytes");
    EXPECT_FALSE(connection->isOpen());
    EXPECT_LE(ImapConnection::mostKeptBytesForTesting(), kBudget);
    connection.reset();
  }

  // An ordinary answer of the same text size, in many short responses, still comes through, and
  // what it keeps is what it was counted at.
  ImapConnection::setUntaggedBudgetForTesting(kBudget);
  scripted::Server server([&](scripted::Peer& peer) {
    if (!peer.send(kGreeting)) return;
    const auto command = peer.readLine();
    if (!command) return;
    std::string lines;
    for (int i = 1; i <= 2000; ++i) lines += "* " + std::to_string(i) + " FETCH (UID " + std::to_string(i) + " FLAGS (\\Seen))\r\n";
    (void)peer.send(lines + tagOf(*command) + " OK done\r\n");
  });
  auto connection = imapOn(server);
  ASSERT_TRUE(connection);
  const auto done = connection->run("UID FETCH 1:* (FLAGS)");
  ASSERT_TRUE(done.has_value()) << done.error().description();
  ASSERT_EQ(done->untagged.size(), 2000u);
  std::size_t kept = 0;
  for (const auto& response : done->untagged) kept += posix::imapKeptBytes(response);
  EXPECT_EQ(ImapConnection::mostKeptBytesForTesting(), kept);
  EXPECT_GE(kept, 2000u * 6 * sizeof(posix::ImapValue)) << "each response's six values at least";
  ImapConnection::setUntaggedBudgetForTesting(std::nullopt);
}

TEST(ImapHostileServerTest, ATricklingServerFailsTheCommandAtItsDeadline) {
  const posix::ImapTimeouts quick{.read = 0.5, .command = 1};
  const auto trickle = [](scripted::Peer& peer, std::string_view text) {
    for (const char c : text) {
      if (!peer.send(std::string_view(&c, 1))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the hostile server's pace, not the test's
    }
  };
  const std::string endless(200, 'z');  // 10 s at that pace
  {
    SCOPED_TRACE("greeting");
    scripted::Server server([&](scripted::Peer& peer) { trickle(peer, "* OK " + endless); });
    const auto start = Clock::now();
    auto connection = ImapConnection::open("127.0.0.1", server.port(), posix::ImapSecurity::plain, quick);
    ASSERT_FALSE(connection.has_value());
    EXPECT_EQ(connection.error().kind, ImapError::Kind::connection);
    EXPECT_EQ(connection.error().text, "no complete answer within 1 s");
    EXPECT_LT(secondsSince(start), 1.8);
  }
  {
    SCOPED_TRACE("command, through the client");
    scripted::Server server([&](scripted::Peer& peer) {
      if (!peer.send(kGreeting) || !peer.readLine()) return;
      trickle(peer, "* 1 EXISTS" + endless);
    });
    posix::ImapClient client({"127.0.0.1", server.port(), posix::ImapSecurity::plain, quick});
    ASSERT_TRUE(client.connect().has_value());
    const auto start = Clock::now();
    const auto selected = client.select("INBOX");
    ASSERT_FALSE(selected.has_value());
    EXPECT_EQ(selected.error().kind, ImapError::Kind::connection);
    EXPECT_EQ(selected.error().text, "no complete answer within 1 s");
    EXPECT_LT(secondsSince(start), 1.8);
    EXPECT_FALSE(client.isConnected());
  }
}

// Work that throws on the client's thread is logged; the thread goes on with the next work
// instead of ending the program.
TEST(ImapHostileServerTest, WorkThatThrowsLeavesTheClientThreadRunning) {
  posix::ImapClient client({"127.0.0.1", 1, posix::ImapSecurity::plain});
  std::mutex mutex;
  std::condition_variable ran;
  bool after = false;
  client.perform([] { throw std::out_of_range("basic_string::substr"); });
  client.perform([&] {
    std::lock_guard lock(mutex);
    after = true;
    ran.notify_one();
  });
  std::unique_lock lock(mutex);
  EXPECT_TRUE(ran.wait_for(lock, std::chrono::seconds(2), [&] { return after; }));
}

class ImapIdleBatchTest : public testsupport::WorldTest {
 protected:
  // A server that idles on demand. `afterIdle` follows the first go-ahead in a write of its
  // own; `beforeDone` comes in one write with the tagged end of IDLE.
  void serve(std::string afterIdle, std::string beforeDone) {
    server = std::make_unique<scripted::Server>([afterIdle, beforeDone](scripted::Peer& peer) {
      if (!peer.send(kGreeting)) return;
      std::string idleTag;
      bool first = true;
      while (auto line = peer.readLine()) {
        if (line->ends_with(" IDLE")) {
          idleTag = tagOf(*line);
          if (!peer.send("+ idling\r\n")) return;
          if (first && !afterIdle.empty() && !peer.send(afterIdle)) return;
          first = false;
        } else if (*line == "DONE") {
          if (!peer.send(beforeDone + idleTag + " OK IDLE done\r\n")) return;
        } else {
          if (!peer.send("* BYE\r\n" + tagOf(*line) + " OK bye\r\n")) return;
          return;
        }
      }
    });
  }
  std::shared_ptr<posix::ImapIdleSession> start() {
    const std::uint16_t port = server->port();
    auto session = posix::ImapIdleSession::start(
        [port] {
          return ImapConnection::open("127.0.0.1", port, posix::ImapSecurity::plain, {.read = 1, .command = 2});
        },
        {}, [this](const posix::ImapIdleEvent& event) {
          std::lock_guard lock(mutex);
          if (event.kind == posix::ImapIdleEvent::Kind::exists) exists.push_back(event.number);
        });
    EXPECT_TRUE(session.has_value());
    return session.value_or(nullptr);
  }
  std::vector<std::uint32_t> existsSeen() {
    std::lock_guard lock(mutex);
    return exists;
  }
  void TearDown() override {
    if (session) session->end();
    server.reset();  // waits for the session to close its connection
    WorldTest::TearDown();
  }

  std::unique_ptr<scripted::Server> server;
  std::shared_ptr<posix::ImapIdleSession> session;
  std::mutex mutex;
  std::vector<std::uint32_t> exists;
};

TEST_F(ImapIdleBatchTest, EventsThatArriveInOneWriteAreAllDeliveredAtOnce) {
  serve("* 1 EXISTS\r\n* 2 EXISTS\r\n", "");
  session = start();
  ASSERT_TRUE(session);
  EXPECT_TRUE(runMainQueueUntil([&] { return existsSeen().size() == 2; }));
  EXPECT_EQ(existsSeen(), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(ImapIdleBatchTest, AnEventAndTheEndOfIdleTogetherEndTheRenewalCleanly) {
  serve("", "* 3 EXISTS\r\n");
  session = start();
  ASSERT_TRUE(session);
  ASSERT_TRUE(runMainQueueUntil([&] { return session->isIdlingForTesting(); }));
  driver.advance(posix::ImapIdleConfig{}.renewalInterval);
  EXPECT_TRUE(runMainQueueUntil([&] { return session->renewalsForTesting() == 1 && session->isIdlingForTesting(); }));
  EXPECT_EQ(session->reconnectsForTesting(), 0);
  EXPECT_EQ(existsSeen(), (std::vector<std::uint32_t>{3}));
}

}  // namespace
