/*
 * Sends real socket traffic to a loopback listener and checks both the page the client gets and
 * the result the app gets. The fixture starts a listener, wait() registers a callback that records
 * its outcome, a Client sends bytes and reads the reply, and the driver then runs so the callback
 * can arrive. The reply comes back before the driver runs, so answering a browser must not depend
 * on the driver. Time-outs are reached by advancing the driver's clock, not by sleeping.
 */
#include "mail/auth/LoopbackListener.h"

#include "tests/support/TestWorld.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using mail::OAuthError;
using Result = mail::LoopbackListener::Result;

// The exact bytes a browser gets back, whatever it sent.
const std::string kAnswer =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Connection: close\r\n"
    "Content-Length: 227\r\n"
    "\r\n"
    "<!doctype html><html><head><meta charset=\"utf-8\"></head>\n"
    "<body style=\"font-family:-apple-system,Helvetica;text-align:center;padding-top:80px\">\n"
    "<h2>Signed in</h2><p>You can close this tab and return to the app.</p></body></html>";

// Holds nothing but letters, digits, "-" and "_", so the tests can put it into a query without
// escaping it.
const std::string kState = "Vq3x0-state_of_43_characters_xxxxxxxxxxxxxx";

// A blocking client socket connected to the listener's port over IPv4 or IPv6 loopback.
class Client {
 public:
  // A failed connect is recorded instead of failing the test, because some tests expect to be
  // turned away once the listener has decided or timed out.
  Client(std::uint16_t port, int family = AF_INET) {
    fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (family == AF_INET) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port);
      connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    } else {
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_addr = in6addr_loopback;
      address.sin6_port = htons(port);
      connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
  }
  ~Client() { ::close(fd_); }
  bool connected() const { return connected_; }

  // Sends the bytes, ends the sending side and reads until the listener closes.
  std::string exchange(const std::string& request) {
    std::string_view rest = request;
    while (!rest.empty()) {
      // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error return; without it SIGPIPE would end the whole test
      // process.
      const ssize_t sent = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    ::shutdown(fd_, SHUT_WR);
    // The shutdown above closed the sending half alone, so the reply can still arrive. For the
    // empty connection that end of stream is the one thing the listener gets to see.
    std::string reply;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(got));
    }
    return reply;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class LoopbackListenerTest : public testsupport::WorldTest {
 protected:
  // The base set-up runs first so that the simulated world exists before the listener starts. The
  // port is not fixed in advance: start() reports it, and the clients must use that number.
  void SetUp() override {
    WorldTest::SetUp();
    listener = mail::LoopbackListener::create();
    auto started = listener->start();
    ASSERT_TRUE(started.has_value()) << started.error().text;
    port = *started;
    ASSERT_NE(port, 0);
  }
  // completions is counted apart from outcome because a second callback would overwrite outcome
  // unnoticed. The lambda captures the fixture, so it must not run after the test ends.
  void wait(const std::string& expectedState = kState, double timeout = 180) {
    listener->waitForCallback(expectedState, timeout, [this](Result result) {
      ++completions;
      outcome = std::move(result);
    });
  }

  std::shared_ptr<mail::LoopbackListener> listener;
  std::uint16_t port = 0;
  std::optional<Result> outcome;
  int completions = 0;
};

TEST_F(LoopbackListenerTest, TheFirstRequestDecidesAndEveryoneGetsThePage) {
  // beforeTheWait marks requests sent while the listener does not yet know which state to expect.
  struct Case {
    const char* name;
    std::string request;
    bool beforeTheWait;
    Result result;
  };
  const std::string get = "GET /?";
  const std::string tail = " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
  // Error comes before state and state before code, so the second case gives server although its
  // state is wrong. Bytes that hold no readable request count as a missing state and give
  // stateMismatch, not an error of their own. In the case of more than 16 KB, 20,000 filler
  // letters push the state and the code past what is read, so they do not count although they are
  // correct.
  const std::vector<Case> cases = {
      {"the code", get + "state=" + kState + "&code=abc" + tail, false, "abc"},
      {"error, wrong state and no code give server", get + "error=access_denied&state=nope" + tail, false,
       std::unexpected(OAuthError::server("access_denied"))},
      {"a percent-encoded code is decoded", get + "code=4%2F0AfJ%2Bz%3D&state=" + kState + tail, false, "4/0AfJ+z="},
      {"a state one character short", get + "state=" + kState.substr(1) + "&code=abc" + tail, false,
       std::unexpected(OAuthError::stateMismatch())},
      {"no state", get + "code=abc" + tail, false, std::unexpected(OAuthError::stateMismatch())},
      {"the right state without a code", get + "state=" + kState + tail, false, std::unexpected(OAuthError::noCode())},
      {"an early request is judged against the real state", get + "state=" + kState + "&code=early" + tail, true,
       "early"},
      {"an empty state sent before the wait", get + "state=&code=X" + tail, true,
       std::unexpected(OAuthError::stateMismatch())},
      {"an empty connection", "", false, std::unexpected(OAuthError::stateMismatch())},
      {"a request line with only a method", "GET\r\n\r\n", false, std::unexpected(OAuthError::stateMismatch())},
      {"binary bytes", std::string("\x16\x03\x01\x02\x00\x01\x00\xff\xfe", 9), false,
       std::unexpected(OAuthError::stateMismatch())},
      {"more than 16 KB", "GET /?pad=" + std::string(20000, 'a') + "&state=" + kState + "&code=abc" + tail, false,
       std::unexpected(OAuthError::stateMismatch())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A listener decides once, so each case replaces the one made in SetUp and clears the recorded
    // outcome.
    listener = mail::LoopbackListener::create();
    auto started = listener->start();
    ASSERT_TRUE(started.has_value());
    outcome.reset();
    completions = 0;
    if (!c.beforeTheWait) wait();
    Client client(*started);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.exchange(c.request), kAnswer);
    // An early request gets its page at once, but its result is held until wait() supplies the
    // state. The empty-state case guards this: judged too soon, "" could match an expectation that
    // is not set yet.
    if (c.beforeTheWait) {
      driver.runUntilIdle();
      EXPECT_FALSE(outcome.has_value());
      wait();
    }
    driver.runUntilIdle();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, c.result);
    // Long after, the time-out changes nothing.
    driver.advance(200);
    // 200 is past the default time-out of 180, so a timer left running after the decision would
    // have raised the count to 2.
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(LoopbackListenerTest, ASecondConnectionGetsThePageAndChangesNothing) {
  wait();
  Client second(port);  // connected before the first request is decided
  ASSERT_TRUE(second.connected());
  Client first(port);
  EXPECT_EQ(first.exchange("GET /?state=" + kState + "&code=abc HTTP/1.1\r\n\r\n"), kAnswer);
  // Were this request judged as well, the outcome would become server("late") or the count would
  // reach 2.
  EXPECT_EQ(second.exchange("GET /?error=late HTTP/1.1\r\n\r\n"), kAnswer);
  driver.runUntilIdle();
  EXPECT_EQ(outcome, Result("abc"));
  EXPECT_EQ(completions, 1);
  // Decided: nobody new gets in.
  Client third(port);
  EXPECT_FALSE(third.connected());
}

TEST_F(LoopbackListenerTest, NoRequestWithinTheTimeOut) {
  wait(kState, 180);
  // Stops just short of the 180 limit, and the next step of 0.001 reaches it, so the test catches
  // a time-out that fires early as well as one that fires late.
  driver.advance(179.999);
  EXPECT_FALSE(outcome.has_value());
  driver.advance(0.001);
  EXPECT_EQ(outcome, Result(std::unexpected(OAuthError::timeout())));
  // A redirect racing the close is refused or answered, and reaches nobody either way.
  Client late(port);
  if (late.connected()) {
    const std::string reply = late.exchange("GET /?state=" + kState + "&code=abc HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(reply.empty() || reply == kAnswer) << reply;
  }
  driver.runUntilIdle();
  EXPECT_EQ(completions, 1);
}

TEST_F(LoopbackListenerTest, LocalhostOverIPv6ReachesTheSameListener) {
  // The listener starts even where IPv6 loopback is absent, so its absence skips the test instead
  // of failing it.
  if (!listener->listensOnIPv6ForTesting()) GTEST_SKIP() << "no ::1 on this machine";
  wait();
  Client client(port, AF_INET6);
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(client.exchange("GET /?state=" + kState + "&code=v6 HTTP/1.1\r\n\r\n"), kAnswer);
  driver.runUntilIdle();
  EXPECT_EQ(outcome, Result("v6"));
}

TEST_F(LoopbackListenerTest, AListenerGoneBeforeItsRedirectCallsNobody) {
  wait();
  Client client(port);
  // Drops the fixture's listener while a client is connected and a wait is pending. Advancing by
  // 200 also passes the time-out, so neither the open connection nor the timer may reach the
  // callback.
  listener.reset();
  driver.runUntilIdle();
  driver.advance(200);
  EXPECT_EQ(completions, 0);
}

}  // namespace
