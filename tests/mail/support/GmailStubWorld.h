#pragma once

// A Gmail provider pointed at the HTTPS stub over real TLS, on the virtual clock.

#include "mail/auth/TokenStore.h"
#include "mail/gmail/GmailAPI.h"
#include "mail/message/Base64URL.h"
#include "mail/model/MailServiceHosts.h"
#include "platform/posix/HttpClient.h"
#include "tests/support/HttpsStub.h"
#include "tests/support/TestWorld.h"

#include <arpa/inet.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace mail {
inline void PrintTo(const MailError& error, std::ostream* os) {
  *os << "MailError{" << static_cast<int>(error.kind) << ", " << error.status << ", \"" << error.text.substr(0, 200) << "\"}";
}
}  // namespace mail

namespace gmailtest {

using testsupport::HttpsStub;

inline constexpr const char* kSub = "109876543210987654321";
inline constexpr const char* kEmail = "ann@example.com";
inline constexpr const char* kMe = "/gmail/v1/users/me/";

// A compact token whose payload is the given JSON (the signature is not looked at).
inline std::string idToken(const std::string& payloadJSON) {
  return mail::Base64URL::encode(std::string(R"({"alg":"RS256"})")) + "." + mail::Base64URL::encode(payloadJSON) + ".sig";
}

inline std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// name=value pairs joined with "&", decoded, in order.
inline std::vector<std::pair<std::string, std::string>> queryItems(const std::string& query) {
  std::vector<std::pair<std::string, std::string>> items;
  std::size_t start = 0;
  while (start < query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(start, end - start);
    const std::size_t equals = piece.find('=');
    items.emplace_back(percentDecoded(piece.substr(0, equals)),
                       equals == std::string::npos ? "" : percentDecoded(piece.substr(equals + 1)));
    start = end + 1;
  }
  return items;
}

inline std::map<std::string, std::string> formFields(const std::string& body) {
  std::map<std::string, std::string> fields;
  for (auto& [name, value] : queryItems(body)) fields[name] = value;
  return fields;
}

// Plays the browser: sends the redirect to the loopback listener and reads the page.
inline std::string visit(std::uint16_t port, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return reply;
}

class GmailStubWorld : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    posix::HttpClient::setTrustedCAFileForTesting(stub.caFile());
    googleOrigins = mail::MailServiceHosts::GoogleOrigins{stub.origin(), stub.origin(), stub.origin()};
  }
  void TearDown() override {
    stub.reset();
    posix::HttpClient::setTrustedCAFileForTesting(std::nullopt);
    WorldTest::TearDown();
  }

  // A provider for a configured account; with a refresh token it is signed in.
  std::shared_ptr<mail::GmailAPI> provider(const std::string& account = kSub, const std::string& email = kEmail,
                                           std::optional<std::string> refreshToken = "refresh-1",
                                           std::optional<std::string> clientSecret = std::nullopt) {
    if (refreshToken) {
      EXPECT_TRUE(mail::TokenStore::set(*refreshToken, mail::GmailAPI::kCredentialService, account));
    }
    return std::make_shared<mail::GmailAPI>(mail::GmailConfig{"client-1", std::move(clientSecret)},
                                            mail::GmailAPI::kCredentialService, account, email, mail::GmailAPI::kIdPrefix,
                                            googleOrigins);
  }

  // Runs one operation to its completion.
  template <class T, class Start>
  mail::MailResult<T> await(Start start) {
    std::optional<mail::MailResult<T>> result;
    start([&](mail::MailResult<T> answer) { result = std::move(answer); });
    driver.runUntilIdle();
    EXPECT_TRUE(result.has_value()) << "the operation did not end";
    if (!result) return std::unexpected(mail::MailError::http(-999, "did not end"));
    return std::move(*result);
  }

  // The token endpoint's next answers: a fresh access token, used for an hour.
  void scriptToken(const std::string& accessToken = "access-1", const std::string& extra = "") {
    stub.script("POST", "/token",
                HttpsStub::json(200, R"({"access_token":")" + accessToken + R"(","expires_in":3600)" + extra + "}"));
  }
  void scriptGet(const std::string& resource, HttpsStub::Answer answer) {
    stub.script("GET", std::string(kMe) + resource, std::move(answer));
  }

  std::vector<HttpsStub::Request> requestsTo(const std::string& path) const {
    std::vector<HttpsStub::Request> matching;
    for (auto& request : stub.requests()) {
      if (request.path() == path) matching.push_back(request);
    }
    return matching;
  }
  std::size_t tokenRequests() const { return requestsTo("/token").size(); }
  std::vector<HttpsStub::Request> gmailRequests() const {
    std::vector<HttpsStub::Request> matching;
    for (auto& request : stub.requests()) {
      if (request.path().starts_with(kMe)) matching.push_back(request);
    }
    return matching;
  }

  static nlohmann::json parsedJSON(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

  HttpsStub stub;
  // Where the providers `provider()` makes send their requests: the stub unless a test says.
  mail::MailServiceHosts::GoogleOrigins googleOrigins;
};

}  // namespace gmailtest
