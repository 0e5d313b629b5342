#include "platform/posix/HttpClient.h"
#include "platform/posix/RandomBytes.h"
#include "platform/posix/Sha256.h"
#include "tests/support/TestWorld.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A one-request HTTP server on loopback.
class OneShotHttpServer {
 public:
  explicit OneShotHttpServer(std::string response) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, response = std::move(response)] {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      char buffer[4096];
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      request_ = request;
      (void)!::write(client, response.data(), response.size());
      ::close(client);
    });
  }
  ~OneShotHttpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  const std::string& request() const { return request_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string request_;
};

TEST(BoringSslAndCurl, BothWorkInOneProcess) {
  // BoringSSL's digest, while libcurl (which pulls in OpenSSL through libssh2) is linked too.
  EXPECT_EQ(posix::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const auto first = posix::randomBytes(32);
  const auto second = posix::randomBytes(32);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_NE(first, second);

  OneShotHttpServer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  posix::HttpClient::setAllowsLoopbackHttp(true);
  posix::HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/probe";
  request.headers = {{"X-Test", "1"}};
  const auto response = posix::HttpClient::perform(request);
  posix::HttpClient::setAllowsLoopbackHttp(false);
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "hello");
  EXPECT_EQ(response->headers.at("content-type"), "text/plain");
}

TEST(HttpClient, RefusesPlainHttpUnlessLoopbackWasAllowed) {
  posix::HttpRequest request;
  request.url = "http://127.0.0.1:9/";
  const auto refused = posix::HttpClient::perform(request);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, posix::HttpError::Kind::refusedPlainHttp);

  posix::HttpClient::setAllowsLoopbackHttp(true);
  request.url = "http://example.test/";
  EXPECT_EQ(posix::HttpClient::perform(request).error().kind, posix::HttpError::Kind::refusedPlainHttp);
  request.url = "ftp://127.0.0.1/";
  EXPECT_EQ(posix::HttpClient::perform(request).error().kind, posix::HttpError::Kind::invalidURL);
  posix::HttpClient::setAllowsLoopbackHttp(false);
}

class HttpSendTest : public testsupport::WorldTest {};

TEST_F(HttpSendTest, CompletionComesBackOnTheMainQueue) {
  OneShotHttpServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  posix::HttpClient::setAllowsLoopbackHttp(true);
  std::optional<long> status;
  posix::HttpClient::send({"GET", "http://127.0.0.1:" + std::to_string(server.port()) + "/", {}, "", 5, std::nullopt},
                          [&](auto result) { status = result ? result->status : -1; });
  EXPECT_FALSE(status.has_value());
  driver.runUntilIdle();
  posix::HttpClient::setAllowsLoopbackHttp(false);
  EXPECT_EQ(status, 404);
}

}  // namespace
