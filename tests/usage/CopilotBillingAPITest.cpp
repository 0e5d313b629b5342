#include "usage/CopilotBillingAPI.h"

#include "mail/auth/TokenStore.h"
#include "platform/posix/HttpClient.h"
#include "platform/sim/KeychainWorld.h"
#include "platform/SystemLog.h"
#include "tests/support/HttpsStub.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace usage;
using testsupport::HttpsStub;
using B = CopilotBillingOutcome;

namespace {

constexpr platform::Date kNow = 800000000;
constexpr const char* kItem = R"({"usageItems":[{"product":"copilot","grossQuantity":12,"netAmount":1.5}]})";

CopilotUsageItem item(double gross, double net) {
  CopilotUsageItem out;
  out.product = "copilot";
  out.grossQuantity = gross;
  out.netAmount = net;
  return out;
}

class CopilotBillingAPITest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    posix::HttpClient::setTrustedCAFileForTesting(stub.caFile());
    platform::SystemLog::startCaptureForTesting();
  }
  void TearDown() override {
    platform::SystemLog::stopCaptureForTesting();
    posix::HttpClient::setTrustedCAFileForTesting(std::nullopt);
    WorldTest::TearDown();
  }

  static void storeToken(const std::string& user, const std::string& token) {
    ASSERT_TRUE(mail::TokenStore::set(token, "copilot.pat", user));
  }
  // Answers by endpoint, whatever the order of asking.
  void answer(HttpsStub::Answer aiCredit, HttpsStub::Answer premiumRequest) {
    stub.setResponder([aiCredit, premiumRequest](const HttpsStub::Request& request) {
      return request.target.find("/ai_credit/") != std::string::npos ? aiCredit : premiumRequest;
    });
  }
  std::vector<std::string> targetsSince(std::size_t first) const {
    std::vector<std::string> out;
    const auto requests = stub.requests();
    for (std::size_t i = first; i < requests.size(); ++i) out.push_back(requests[i].target);
    return out;
  }
  static std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) lines.push_back(entry.text);
    return lines;
  }

  HttpsStub stub;
};

TEST_F(CopilotBillingAPITest, AsksBothEndpointsInOrderWithTheNameAsOneSegment) {
  const struct {
    std::string username;  // as typed
    std::string stored;    // the account the token is stored under
    std::string segment;   // as sent
  } cases[] = {
      {"octo", "octo", "octo"},
      {"  octo\n", "octo", "octo"},
      {"a b", "a b", "a%20b"},
      {"../x", "../x", "%2E%2E%2Fx"},
      {"a/b", "a/b", "a%2Fb"},
      {"q?#%", "q?#%", "q%3F%23%25"},
      {"Ünï", "Ünï", "%C3%9Cn%C3%AF"},
  };
  answer(HttpsStub::json(200, "{}"), HttpsStub::json(200, "{}"));
  for (const auto& c : cases) {
    storeToken(c.stored, "github_pat_SECRET");
    CopilotBillingAPI api(stub.origin());
    const std::size_t first = stub.requests().size();
    EXPECT_EQ(api.fetch(c.username, kNow), B{B::NoUsage{}}) << c.username;
    EXPECT_EQ(targetsSince(first), (std::vector<std::string>{"/users/" + c.segment + "/settings/billing/ai_credit/usage",
                                                             "/users/" + c.segment + "/settings/billing/premium_request/usage"}))
        << c.username;
  }
  const auto request = stub.requests().back();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.ownHeaderNames(), (std::vector<std::string>{"Authorization", "Accept", "X-GitHub-Api-Version"}));
  EXPECT_EQ(request.header("Authorization"), "Bearer github_pat_SECRET");
  EXPECT_EQ(request.header("Accept"), "application/vnd.github+json");
  EXPECT_EQ(request.header("X-GitHub-Api-Version"), "2026-03-10");
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Tarnfold copilot-billing: ai_credit → HTTP 200");
  EXPECT_EQ(lines.back(), "Tarnfold copilot-billing: premium_request → HTTP 200");
  for (const auto& line : lines) EXPECT_EQ(line.find("SECRET"), std::string::npos);
}

TEST_F(CopilotBillingAPITest, WithoutANameOrAUsableTokenNothingIsSent) {
  storeToken("empty", "");
  storeToken("split", "tok\r\nX-Evil: 1");
  CopilotBillingAPI api(stub.origin());
  for (const std::string name : {"nobody", "empty", "split"}) EXPECT_EQ(api.fetch(name, kNow), B{B::NotConnected{}}) << name;
  EXPECT_FALSE(CopilotBillingAPI::hasStoredPAT("nobody"));
  EXPECT_FALSE(CopilotBillingAPI::hasStoredPAT("empty"));
  EXPECT_FALSE(CopilotBillingAPI::hasStoredPAT("split"));
  storeToken("octo", "tok");
  EXPECT_TRUE(CopilotBillingAPI::hasStoredPAT(" octo\t"));
  EXPECT_TRUE(CopilotBillingAPI::hasStoredPAT("\u00A0octo\u2028"));
  // A blank name never reaches the store: a locked keychain would ask to be unlocked.
  driver.lockKeychain();
  EXPECT_EQ(api.fetch(" \n\t ", kNow), B{B::NotConnected{}});
  EXPECT_FALSE(CopilotBillingAPI::hasStoredPAT("  "));
  EXPECT_EQ(api.fetch("\u3000\u00A0", kNow), B{B::NotConnected{}});
  EXPECT_EQ(sim::KeychainWorld::shared().unlockPrompts(), 0);
  EXPECT_TRUE(stub.requests().empty());
}

TEST_F(CopilotBillingAPITest, TheTwoAnswersMergeIntoOneOutcome) {
  storeToken("octo", "tok");
  const struct {
    HttpsStub::Answer aiCredit;
    HttpsStub::Answer premiumRequest;
    B expected;
  } cases[] = {
      {HttpsStub::json(200, kItem), HttpsStub::json(200, "{}"), {B::Usage{{item(12, 1.5)}, "ai_credit"}}},
      {HttpsStub::json(200, R"({"usageItems":[]})"), HttpsStub::json(200, kItem), {B::Usage{{item(12, 1.5)}, "premium_request"}}},
      {HttpsStub::json(404, "{}"), HttpsStub::json(404, "{}"), {B::AuthFailure{404}}},
      {HttpsStub::json(401, "{}"), HttpsStub::json(429, "{}"), {B::AuthFailure{401}}},
      {HttpsStub::json(200, "{}"), HttpsStub::json(200, "{}"), {B::NoUsage{}}},
      {HttpsStub::json(200, "not json"), HttpsStub::json(200, R"({"usageItems":[]})"), {B::Failed{}}},
      {HttpsStub::json(200, ""), HttpsStub::json(200, "{}"), {B::Failed{}}},
      {HttpsStub::json(500, "{}"), HttpsStub::json(200, "{}"), {B::Failed{}}},
      // A wrong type or an amount beyond range makes that answer unreadable.
      {HttpsStub::json(200, R"({"usageItems":[{"netAmount":"1.5"}]})"), HttpsStub::json(200, "{}"), {B::Failed{}}},
      {HttpsStub::json(200, R"({"usageItems":[{"netAmount":1e400}]})"), HttpsStub::json(200, "{}"), {B::Failed{}}},
      {HttpsStub::json(200, R"({"usageItems":[{"grossQuantity":3}]})"), HttpsStub::json(200, "{}"),
       {B::Usage{{item(3, 0)}, "ai_credit"}}},
  };
  for (const auto& c : cases) {
    answer(c.aiCredit, c.premiumRequest);
    CopilotBillingAPI api(stub.origin());
    const std::size_t first = stub.requests().size();
    auto expected = c.expected;
    if (auto* usage = std::get_if<B::Usage>(&expected.kind); usage && usage->items[0].grossQuantity == 3) {
      usage->items[0].product.clear();
    }
    EXPECT_EQ(api.fetch("octo", kNow), expected) << c.aiCredit.body << " / " << c.premiumRequest.body;
    // Both endpoints are asked whatever the first answered.
    EXPECT_EQ(stub.requests().size(), first + 2);
  }
}

TEST_F(CopilotBillingAPITest, AThrottleHoldsFurtherReadsBackForTheWaitGitHubNames) {
  storeToken("octo", "tok");
  const std::string resetIn90 = std::to_string(static_cast<long long>(platform::unixTimeFromDate(kNow) + 90));
  const std::string resetPast = std::to_string(static_cast<long long>(platform::unixTimeFromDate(kNow) - 5));
  const struct {
    HttpsStub::Headers headers;
    std::optional<double> wait;  // as the outcome reports it
    double backoff;              // seconds from now
  } cases[] = {
      {{{"Retry-After", "120"}}, 120, 120},
      {{}, std::nullopt, 60},
      {{{"X-RateLimit-Reset", resetIn90}}, 90, 90},
      {{{"X-RateLimit-Reset", resetPast}}, std::nullopt, 60},
      {{{"Retry-After", "1e12"}}, 3600, 3600},
      {{{"Retry-After", "-5"}, {"X-RateLimit-Reset", resetIn90}}, 90, 90},
      {{{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, std::nullopt, 60},
      {{{"Retry-After", "nan"}}, std::nullopt, 60},
  };
  for (const auto& c : cases) {
    CopilotBillingAPI api(stub.origin());
    answer(HttpsStub::json(429, "{}", c.headers), HttpsStub::json(200, "{}"));
    EXPECT_EQ(api.fetch("octo", kNow), B{B::RateLimited{c.wait}});
    EXPECT_EQ(api.backoffUntil(), kNow + c.backoff);
  }

  // Items on the other endpoint still count, and the back-off still holds.
  CopilotBillingAPI api(stub.origin());
  answer(HttpsStub::json(429, "{}", {{"Retry-After", "120"}}), HttpsStub::json(200, kItem));
  EXPECT_EQ(api.fetch("octo", kNow), (B{B::Usage{{item(12, 1.5)}, "premium_request"}}));
  const std::size_t sent = stub.requests().size();
  EXPECT_EQ(api.fetch("octo", kNow + 30), B{B::RateLimited{90}});
  EXPECT_EQ(api.fetch("octo", kNow + 119.5), B{B::RateLimited{0.5}});
  EXPECT_EQ(stub.requests().size(), sent);
  // A shorter wait later never moves the back-off earlier.
  answer(HttpsStub::json(200, "{}"), HttpsStub::json(200, "{}"));
  EXPECT_EQ(api.fetch("octo", kNow + 120), B{B::NoUsage{}});
  EXPECT_EQ(stub.requests().size(), sent + 2);
  EXPECT_EQ(api.backoffUntil(), kNow + 120);
}

TEST_F(CopilotBillingAPITest, TransportFailuresAndRefusedOriginsAreFailures) {
  storeToken("octo", "tok-SECRET");
  stub.enqueue(HttpsStub::Answer{200, {}, "", true});
  stub.setResponder([](const HttpsStub::Request&) { return HttpsStub::json(200, "{}"); });
  EXPECT_EQ(CopilotBillingAPI(stub.origin(), LiveReaderTimeouts{1, 1}).fetch("octo", kNow), B{B::Failed{}});
  stub.releaseStalled();
  const std::size_t sent = stub.requests().size();
  EXPECT_EQ(CopilotBillingAPI("http://127.0.0.1:9").fetch("octo", kNow), B{B::Failed{}});
  EXPECT_EQ(stub.requests().size(), sent);
  const auto lines = logLines();
  EXPECT_EQ(lines, (std::vector<std::string>{"Tarnfold copilot-billing: ai_credit → transport error",
                                             "Tarnfold copilot-billing: premium_request → HTTP 200",
                                             "Tarnfold copilot-billing: ai_credit → transport error",
                                             "Tarnfold copilot-billing: premium_request → transport error"}));
}

}  // namespace
