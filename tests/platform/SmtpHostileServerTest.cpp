#include "platform/posix/SmtpClient.h"
#include "tests/platform/ScriptedServer.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using posix::SmtpClient;
using posix::SmtpError;
using Clock = std::chrono::steady_clock;


SmtpClient::Config plainTo(const scripted::Server& server) {
  return {"127.0.0.1", server.port(), posix::ImapSecurity::plain};
}

// An EHLO reply that never ends (before STARTTLS anyone on the path could send it): the
// client stops at the reply caps, drops the connection and fails.
TEST(SmtpHostileServerTest, AReplyPastTheCapsFailsTheConnection) {
  struct Case {
    const char* what;
    std::string line;  // sent over and over as a continuation line
    int times;
  };
  const std::vector<Case> cases = {
      {"1.5 million short lines", "250-x\r\n", 1'500'000},
      {"lines within the line cap but many bytes", "250-" + std::string(60000, 'y') + "\r\n", 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Server server([&](scripted::Peer& peer) {
      if (!peer.send("220 hostile ESMTP\r\n") || !peer.readLine()) return;
      std::string batch;
      for (int i = 0; i < 1000 && i < c.times; ++i) batch += c.line;
      for (int sent = 0; sent < c.times; sent += 1000) {
        if (!peer.send(batch)) return;
      }
      (void)peer.send("250 done\r\n");
    });
    SmtpClient client(plainTo(server));
    const auto connected = client.connect();
    ASSERT_FALSE(connected.has_value());
    EXPECT_EQ(connected.error().kind, SmtpError::Kind::protocol);
    EXPECT_EQ(connected.error().text, "reply too long");
    client.disconnect();
    // At most 1,000 lines or 256 KiB of reply were held.
    EXPECT_LE(server.bytesSent(),
              std::max<std::size_t>(1000 * c.line.size(), 256 * 1024 + c.line.size()) + scripted::socketBufferBytes());
  }
}

// A server that answers each command promptly but trickles the reply to the message's end
// holds the send only until the transaction's deadline; the failure is a connection failure.
TEST(SmtpHostileServerTest, ATricklingServerFailsTheSendAtTheDeadline) {
  scripted::Server server([](scripted::Peer& peer) {
    if (!peer.send("220 slow ESMTP\r\n")) return;
    while (auto line = peer.readLine()) {
      if (line->starts_with("EHLO")) {
        if (!peer.send("250-slow\r\n250 8BITMIME\r\n")) return;
      } else if (*line == "DATA") {
        if (!peer.send("354 go on\r\n")) return;
      } else if (*line == ".") {
        for (int i = 0; i < 200; ++i) {  // 10 s at this pace
          if (!peer.send("2")) return;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the hostile server's pace
        }
      } else if (line->starts_with("MAIL") || line->starts_with("RCPT")) {
        if (!peer.send("250 ok\r\n")) return;
      }
    }
  });
  auto config = plainTo(server);
  config.readTimeout = 0.5;
  config.transactionDeadline = 1;
  SmtpClient client(config);
  const auto start = Clock::now();
  ASSERT_TRUE(client.connect().has_value());
  const auto sent = client.send("me@example.org", {"you@example.org"}, "Subject: hi\r\n\r\nHello\r\n");
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error().kind, SmtpError::Kind::connection);
  EXPECT_EQ(sent.error().text, "the send did not finish within 1 s");
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.8);
}

}  // namespace
