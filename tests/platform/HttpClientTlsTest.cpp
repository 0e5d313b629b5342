#include "platform/posix/HttpClient.h"

#include "tests/support/HttpsStub.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using testsupport::HttpsStub;

class HttpClientTlsTest : public ::testing::Test {
 protected:
  void SetUp() override { posix::HttpClient::setTrustedCAFileForTesting(stub.caFile()); }
  void TearDown() override { posix::HttpClient::setTrustedCAFileForTesting(std::nullopt); }

  posix::HttpRequest get(const std::string& url) const {
    posix::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = 10;
    return request;
  }

  HttpsStub stub{"IP:127.0.0.1"};
};

TEST_F(HttpClientTlsTest, SendsHeadersInOrderToAPeerItCanVerify) {
  stub.enqueue(HttpsStub::json(201, R"({"ok":true})", {{"Retry-After", "7"}}));
  auto request = get(stub.origin() + "/a%20b?q=1");
  request.headers = {{"Zeta", "1"}, {"Alpha", "2"}, {"Accept", "text/plain"}};
  const auto response = posix::HttpClient::perform(request);
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->status, 201);
  EXPECT_EQ(response->body, R"({"ok":true})");
  EXPECT_EQ(response->headers.at("retry-after"), "7");
  const auto sent = stub.requests().at(0);
  EXPECT_EQ(sent.target, "/a%20b?q=1");
  EXPECT_EQ(sent.ownHeaderNames(), (std::vector<std::string>{"Zeta", "Alpha", "Accept"}));
}

TEST_F(HttpClientTlsTest, PeerAndHostAreAlwaysVerified) {
  // The certificate names 127.0.0.1 only.
  const std::string port = stub.origin().substr(stub.origin().rfind(':'));
  EXPECT_EQ(posix::HttpClient::perform(get("https://localhost" + port + "/")).error().kind, posix::HttpError::Kind::transport);
  // Without the test CA the peer is a stranger.
  posix::HttpClient::setTrustedCAFileForTesting(std::nullopt);
  EXPECT_EQ(posix::HttpClient::perform(get(stub.origin() + "/")).error().kind, posix::HttpError::Kind::transport);
  EXPECT_TRUE(stub.requests().empty());
}

TEST_F(HttpClientTlsTest, AnIdlePeerTimesOutBeforeTheWholeTransferLimit) {
  stub.enqueue(HttpsStub::Answer{200, {}, "", true});
  auto request = get(stub.origin() + "/");
  request.timeoutSeconds = 30;
  request.idleTimeoutSeconds = 1;
  const auto started = std::chrono::steady_clock::now();
  const auto response = posix::HttpClient::perform(request);
  const auto waited = std::chrono::steady_clock::now() - started;
  stub.releaseStalled();
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, posix::HttpError::Kind::timedOut);
  EXPECT_LT(waited, std::chrono::seconds(10));
}

}  // namespace
