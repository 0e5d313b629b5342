#include "tests/mail/live/LiveMailTest.h"

#include "platform/Alert.h"
#include "platform/SecureTextField.h"
#include "platform/TextField.h"
#include "platform/posix/ImapParsing.h"
#include "platform/sim/Desktop.h"
#include "platform/posix/TlsStream.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace livemail {
namespace {

MailServers load() {
  std::ifstream file(QUORVEL_MAIL_SERVERS);
  std::stringstream text;
  text << file.rdbuf();
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  MailServers servers;
  if (json.is_discarded()) return servers;
  servers.host = json.value("host", "");
  servers.ca = json.value("ca", "");
  servers.imap = json.value("imap", 0);
  servers.imaps = json.value("imaps", 0);
  servers.fallbackImap = json.value("fallbackImap", 0);
  servers.fallbackImaps = json.value("fallbackImaps", 0);
  servers.smtps = json.value("smtps", 0);
  servers.submission = json.value("submission", 0);
  servers.smtpPlain = json.value("smtpPlain", 0);
  servers.selfSigned = json.value("selfSigned", 0);
  servers.wrongHost = json.value("wrongHost", 0);
  servers.expired = json.value("expired", 0);
  servers.smtpOutbox = json.value("smtpOutbox", "");
  const nlohmann::json users = json.value("users", nlohmann::json::object());
  for (const auto& [user, password] : users.items()) {
    servers.users[user] = password.get<std::string>();
  }
  return servers;
}

}  // namespace

void LiveMailTest::SetUp() {
  WorldTest::SetUp();
  servers = load();
  // The servers are part of the test run: missing ones fail, never skip.
  ASSERT_FALSE(servers.host.empty()) << "no mail servers: run tests/mail/servers.sh start " << QUORVEL_MAIL_SERVERS;
  posix::TlsStream::setTrustAnchorForTesting(servers.ca);
}

void LiveMailTest::TearDown() {
  posix::TlsStream::setTrustAnchorForTesting(std::nullopt);
  WorldTest::TearDown();
}

mail::MailServerSettings LiveMailTest::settings(mail::MailTransportSecurity imap, bool fallback) const {
  const int imapPort = imap == mail::MailTransportSecurity::tls ? (fallback ? servers.fallbackImaps : servers.imaps)
                                                                : (fallback ? servers.fallbackImap : servers.imap);
  return {servers.host, imapPort, imap, servers.host, servers.smtps, mail::MailTransportSecurity::tls,
          mail::IMAPUsernameStyle::fullEmail};
}

std::shared_ptr<mail::IMAPMailProvider> LiveMailTest::provider(const std::string& user,
                                                               std::optional<std::string> password,
                                                               const mail::MailServerSettings& where) {
  return std::make_shared<mail::IMAPMailProvider>(mail::MailProviderKind::icloud, where, user, std::move(password));
}

std::unique_ptr<posix::ImapConnection> LiveMailTest::connect(const std::string& user, bool fallback) {
  auto connection = posix::ImapConnection::open(servers.host, static_cast<std::uint16_t>(fallback ? servers.fallbackImaps : servers.imaps),
                                                posix::ImapSecurity::tls);
  EXPECT_TRUE(connection.has_value()) << connection.error().description();
  if (!connection) return nullptr;
  auto loggedIn = (*connection)->login(user, servers.users.at(user));
  EXPECT_TRUE(loggedIn.has_value()) << loggedIn.error().description();
  return std::move(*connection);
}

void LiveMailTest::emptyMailboxes(const std::string& user, bool fallback) {
  auto connection = connect(user, fallback);
  ASSERT_TRUE(connection);
  auto listed = connection->run("LIST \"\" \"*\"");
  ASSERT_TRUE(listed.has_value());
  for (const auto& response : listed->untagged) {
    const auto mailbox = posix::ImapParsing::listEntry(response);
    if (!mailbox) continue;
    ASSERT_TRUE(connection->run({{"SELECT "}, {mailbox->name, true}}).has_value());
    ASSERT_TRUE(connection->run("UID STORE 1:* +FLAGS.SILENT (\\Deleted)").has_value());
    ASSERT_TRUE(connection->run("EXPUNGE").has_value());
  }
  connection->close();
}

std::uint32_t LiveMailTest::append(const std::string& user, const std::string& text, const std::string& flags,
                                   const std::string& mailbox, bool fallback) {
  auto connection = connect(user, fallback);
  if (!connection) return 0;
  auto done = connection->run({{"APPEND "}, {mailbox, true}, {" (" + flags + ") "}, {text, true, true}});
  EXPECT_TRUE(done.has_value());
  connection->close();
  if (!done) return 0;
  // "OK [APPENDUID validity uid]"
  const std::string& line = done->tagged.line;
  const std::size_t at = line.find("[APPENDUID ");
  if (at == std::string::npos) return 0;
  std::istringstream words(line.substr(at + 11));
  std::uint32_t validity = 0;
  std::uint32_t uid = 0;
  words >> validity >> uid;
  return uid;
}

std::vector<std::uint32_t> LiveMailTest::uids(const std::string& user, const std::string& mailbox, bool fallback) {
  auto connection = connect(user, fallback);
  if (!connection) return {};
  std::vector<std::uint32_t> found;
  if (connection->run({{"SELECT "}, {mailbox, true}})) {
    if (auto done = connection->run("UID SEARCH ALL")) {
      for (const auto& response : done->untagged) {
        if (auto set = posix::ImapParsing::search(response)) found = set->highest(100000);
      }
    }
  }
  connection->close();
  return found;
}

std::vector<Delivered> LiveMailTest::delivered() const {
  std::vector<Delivered> messages;
  for (const auto& entry : std::filesystem::directory_iterator(servers.smtpOutbox)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) continue;
    const auto bytes = posix::ImapParsing::decodeBase64(json.value("data", ""));
    messages.push_back({json.value("mailFrom", ""), json.value("rcptTos", std::vector<std::string>{}), bytes});
  }
  return messages;
}

void LiveMailTest::clearDelivered() const {
  for (const auto& entry : std::filesystem::directory_iterator(servers.smtpOutbox)) std::filesystem::remove(entry.path());
}

bool LiveMailTest::waitFor(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    driver.runUntilIdle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
}

void answerIMAPForm(const std::string& address, const std::string& password) {
  sim::Desktop::shared().queueAlertAnswer(0, [address, password](const platform::Alert& alert) {
    for (const auto& view : alert.accessoryView->subviews()) {
      if (auto* secure = dynamic_cast<platform::SecureTextField*>(view.get())) {
        secure->setStringValue(password);
      } else if (auto* field = dynamic_cast<platform::TextField*>(view.get())) {
        field->setStringValue(address);
      }
    }
  });
}

std::string message(const std::string& subject, const std::string& extraHeaders, const std::string& body) {
  return "From: Sender Person <sender@example.org>\r\n"
         "To: alice@localhost\r\n"
         "Subject: " + subject + "\r\n"
         "Date: Mon, 2 Mar 2026 10:00:00 +0000\r\n"
         "Message-ID: <" + subject.substr(0, 20) + "@example.org>\r\n" + extraHeaders +
         "MIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "\r\n" + body;
}

}  // namespace livemail
