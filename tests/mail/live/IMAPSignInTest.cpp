#include "tests/mail/live/LiveMailTest.h"
#include "tests/mail/live/TcpProxy.h"

#include "mail/auth/TokenStore.h"
#include "platform/posix/ImapClient.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace livemail {
namespace {

using mail::MailError;
using mail::MailTransportSecurity;
using posix::ImapConnection;

class IMAPSignInTest : public LiveMailTest {};

TEST_F(IMAPSignInTest, SignsInOverImplicitTLSAndSTARTTLSAndStoresThePassword) {
  struct Case {
    const char* name;
    std::string user;
    MailTransportSecurity security;
  };
  const std::vector<Case> cases = {
      {"implicit TLS", "alice@localhost", MailTransportSecurity::tls},
      {"STARTTLS", "alice@localhost", MailTransportSecurity::startTLS},
      {"password with quote, backslash and space", "bob@localhost", MailTransportSecurity::tls},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto imap = provider(c.user, servers.users.at(c.user), settings(c.security));
    const auto result = await<mail::SignInResult>([&](auto done) { imap->signIn(done); });
    ASSERT_TRUE(result.has_value()) << result.error().text;
    EXPECT_EQ(result->sub, c.user);
    EXPECT_EQ(result->email, c.user);
    EXPECT_EQ(mail::TokenStore::get(mail::IMAPMailProvider::kCredentialService, "icloud:" + c.user),
              servers.users.at(c.user));
    // The sign-in's connection is the shared one: the next operation logs in no more.
    const int logins = ImapConnection::commandsSentForTesting("LOGIN");
    EXPECT_TRUE(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).has_value());
    EXPECT_EQ(ImapConnection::commandsSentForTesting("LOGIN"), logins);
  }
}

TEST_F(IMAPSignInTest, WrongOrMissingPasswordAndUntrustedServersFailBeforeAnyLogin) {
  // A wrong password reaches the caller as auth with the server's words.
  auto wrong = provider("alice@localhost", "not it", settings());
  const auto refused = await<mail::SignInResult>([&](auto done) { wrong->signIn(done); });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, MailError::Kind::auth);
  EXPECT_NE(refused.error().text.find("Authentication failed"), std::string::npos) << refused.error().text;
  EXPECT_FALSE(mail::TokenStore::get(mail::IMAPMailProvider::kCredentialService, "icloud:alice@localhost"));
  // The caller that started the refused attempt and one that waited for it both hear it.
  std::optional<mail::MailResult<std::int64_t>> starter;
  std::optional<mail::MailResult<std::vector<mail::Envelope>>> waiter;
  wrong->inboxUnreadCount([&](auto result) { starter = result; });
  wrong->listUnread(5, [&](auto result) { waiter = result; });
  ASSERT_TRUE(waitFor([&] { return starter && waiter; }));
  EXPECT_EQ(starter->error(), refused.error());
  EXPECT_EQ(waiter->error(), refused.error());

  struct Case {
    const char* name;
    int port;
    std::string host;
    MailTransportSecurity security;
    MailError::Kind kind;
    const char* words;
  };
  const std::vector<Case> cases = {
      {"no password", servers.imaps, servers.host, MailTransportSecurity::tls, MailError::Kind::notSignedIn, ""},
      {"self-signed certificate", servers.selfSigned, "127.0.0.1", MailTransportSecurity::tls, MailError::Kind::http,
       "not trusted"},
      {"certificate for another host", servers.wrongHost, "127.0.0.1", MailTransportSecurity::tls,
       MailError::Kind::http, "not trusted"},
      {"expired certificate", servers.expired, "localhost", MailTransportSecurity::tls, MailError::Kind::http,
       "expired"},
      {"plain text to a remote host", 143, "192.0.2.1", MailTransportSecurity::plain, MailError::Kind::http,
       "only to this computer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto where = settings(c.security);
    where.imapHost = c.host;
    where.imapPort = c.port;
    const bool withPassword = c.kind != MailError::Kind::notSignedIn;
    auto imap = provider("alice@localhost", withPassword ? std::optional<std::string>("secret") : std::nullopt, where);
    const int logins = ImapConnection::commandsSentForTesting("LOGIN");
    const auto result = await<mail::SignInResult>([&](auto done) { imap->signIn(done); });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, c.kind) << result.error().text;
    if (c.kind == MailError::Kind::http) {
      EXPECT_EQ(result.error().status, 0);
    }
    EXPECT_NE(result.error().text.find(c.words), std::string::npos) << result.error().text;
    EXPECT_EQ(ImapConnection::commandsSentForTesting("LOGIN"), logins);
  }
}

// A server that greets without offering STARTTLS and records every byte it is sent.
class NoStartTLSServer {
 public:
  NoStartTLSServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    (void)::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      const std::string greeting = "* OK [CAPABILITY IMAP4rev1 LITERAL+ AUTH=PLAIN] ready\r\n";
      (void)!::send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL);
      char buffer[1024];
      for (;;) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        std::string chunk(buffer, static_cast<std::size_t>(got));
        received_ += chunk;
        if (chunk.find("CAPABILITY") != std::string::npos) {
          const std::string tag = chunk.substr(0, chunk.find(' '));
          const std::string answer = "* CAPABILITY IMAP4rev1 LITERAL+ AUTH=PLAIN\r\n" + tag + " OK done\r\n";
          (void)!::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
      }
      ::close(client);
    });
  }
  ~NoStartTLSServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  std::string received() const { return received_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::string received_;
  std::thread thread_;
};

TEST_F(IMAPSignInTest, ASTARTTLSServerWithoutTheUpgradeNeverSeesTheLogin) {
  std::string received;
  {
    NoStartTLSServer server;
    auto where = settings(MailTransportSecurity::startTLS);
    where.imapHost = "127.0.0.1";
    where.imapPort = server.port();
    auto imap = provider("alice@localhost", "secret", where);
    const auto result = await<mail::SignInResult>([&](auto done) { imap->signIn(done); });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), MailError::http(0, "IMAP connection error: server does not offer STARTTLS"));
    imap.reset();
    driver.runUntilIdle();
    received = server.received();
  }
  EXPECT_EQ(received.find("LOGIN"), std::string::npos) << received;
  EXPECT_EQ(received.find("secret"), std::string::npos) << received;
}

TEST_F(IMAPSignInTest, ConcurrentOperationsShareOneLoginAndAFailureReplacesTheConnection) {
  emptyMailboxes("carol@localhost");
  auto imap = provider("carol@localhost");
  const int logins = ImapConnection::commandsSentForTesting("LOGIN");
  std::optional<mail::MailResult<std::int64_t>> first;
  std::optional<mail::MailResult<std::vector<mail::Envelope>>> second;
  imap->inboxUnreadCount([&](auto result) { first = result; });
  imap->listInbox(10, [&](auto result) { second = result; });
  ASSERT_TRUE(waitFor([&] { return first && second; }));
  ASSERT_TRUE(first->has_value());
  ASSERT_TRUE(second->has_value());
  EXPECT_EQ(ImapConnection::commandsSentForTesting("LOGIN"), logins + 1);
  std::weak_ptr<posix::ImapClient> used = imap->serverForTesting();
  ASSERT_FALSE(used.expired());

  // A message that is gone fails the operation and drops the connection; the next logs in anew.
  const auto missing = await<mail::MessageBytes>([&](auto done) { imap->fetchRawMessage("999999", done); });
  EXPECT_EQ(missing.error(), MailError::decode("imap: message 999999 not found"));
  EXPECT_FALSE(imap->serverForTesting());
  EXPECT_TRUE(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).has_value());
  EXPECT_EQ(ImapConnection::commandsSentForTesting("LOGIN"), logins + 2);
  // Nothing uses the dropped client any more, so it is gone and its connection closed.
  EXPECT_TRUE(waitFor([&] { return used.expired(); }));

}

TEST_F(IMAPSignInTest, AConnectionCutOnTheNetworkIsNoticedAndReplaced) {
  TcpProxy proxy(servers.imaps);
  auto where = settings();
  where.imapPort = proxy.port();
  auto imap = provider("carol@localhost", servers.users.at("carol@localhost"), where);
  const int logins = ImapConnection::commandsSentForTesting("LOGIN");
  ASSERT_TRUE(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).has_value());
  proxy.cut();
  // The up-check sees the closed connection once the cut has reached it.
  ASSERT_TRUE(waitFor([&] { return !imap->serverForTesting()->isConnected(); }));
  EXPECT_TRUE(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).has_value());
  EXPECT_EQ(ImapConnection::commandsSentForTesting("LOGIN"), logins + 2);
  EXPECT_EQ(proxy.connectionsForTesting(), 2);
}

TEST_F(IMAPSignInTest, OfflineAnswersAndSignOut) {
  auto where = settings();
  where.imapPort = 1;  // nothing listens
  auto imap = provider("dave@localhost", "secret", where);
  const auto profile = await<mail::GmailProfile>([&](auto done) { imap->getProfile(done); });
  ASSERT_TRUE(profile.has_value());
  EXPECT_EQ(profile->emailAddress, "dave@localhost");
  EXPECT_FALSE(profile->messagesTotal);
  EXPECT_EQ(await<std::vector<mail::Envelope>>([&](auto done) { imap->search("x", 5, done); }).error(),
            MailError::notSignedIn());
  EXPECT_EQ(await<std::vector<mail::GmailLabel>>([&](auto done) { imap->listLabels(done); }).error(),
            MailError::notSignedIn());
  const auto unreachable = await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); });
  EXPECT_EQ(unreachable.error().kind, MailError::Kind::http);
  EXPECT_EQ(unreachable.error().status, -1) << "refused: worth trying again";

  ASSERT_TRUE(mail::TokenStore::set("secret", mail::IMAPMailProvider::kCredentialService, "icloud:dave@localhost"));
  bool signedOut = false;
  imap->signOut([&] { signedOut = true; });
  ASSERT_TRUE(waitFor([&] { return signedOut; }));
  EXPECT_FALSE(mail::TokenStore::get(mail::IMAPMailProvider::kCredentialService, "icloud:dave@localhost"));
  EXPECT_EQ(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).error(), MailError::notSignedIn());
  // Closing twice: the second does nothing.
  int closed = 0;
  imap->closeIdleConnection([&] { ++closed; });
  imap->closeIdleConnection([&] { ++closed; });
  EXPECT_TRUE(waitFor([&] { return closed == 2; }));
}

}  // namespace
}  // namespace livemail
