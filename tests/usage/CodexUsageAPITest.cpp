#include "usage/CodexUsageAPI.h"

#include "platform/Clock.h"
#include "platform/SystemLog.h"
#include "platform/posix/HttpClient.h"
#include "tests/support/HttpsStub.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace usage;
using testsupport::HttpsStub;

namespace {

constexpr const char* kWindows =
    R"("rate_limit":{"primary_window":{"used_percent":12.5,"limit_window_seconds":18000},)"
    R"("secondary_window":{"used_percent":30,"limit_window_seconds":604800}})";

class CodexUsageAPITest : public testsupport::WorldTest {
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

  CodexUsageAPI api(LiveReaderTimeouts timeouts = {}) const { return CodexUsageAPI(stub.origin(), timeouts); }
  void signIn(const std::string& json) { writeFile(".codex/auth.json", json); }

  static std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      EXPECT_EQ(entry.subsystem, "");
      EXPECT_EQ(entry.category, "");
      lines.push_back(entry.text);
    }
    return lines;
  }

  HttpsStub stub;
};

TEST_F(CodexUsageAPITest, SendsTheSignInInItsHeadersInOrder) {
  const struct {
    std::string auth;
    std::vector<std::string> names;
    std::optional<std::string> account;
  } cases[] = {
      {R"({"tokens":{"access_token":"tok-1","account_id":"acct-9"},"other":1})",
       {"Authorization", "chatgpt-account-id", "User-Agent", "originator", "Accept"}, "acct-9"},
      // Missing, empty or of the wrong type: the account header is left out.
      {R"({"tokens":{"access_token":"tok-1"}})", {"Authorization", "User-Agent", "originator", "Accept"}, std::nullopt},
      {R"({"tokens":{"access_token":"tok-1","account_id":""}})", {"Authorization", "User-Agent", "originator", "Accept"},
       std::nullopt},
      {R"({"tokens":{"access_token":"tok-1","account_id":7}})", {"Authorization", "User-Agent", "originator", "Accept"},
       std::nullopt},
  };
  for (const auto& c : cases) {
    signIn(c.auth);
    stub.enqueue(HttpsStub::json(200, "{}"));
    const std::size_t before = stub.requests().size();
    (void)api().fetchUsageAndResets();
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), before + 1) << c.auth;
    const auto& request = requests.back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/backend-api/codex/usage");
    EXPECT_EQ(request.ownHeaderNames(), c.names) << c.auth;
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(request.header("chatgpt-account-id"), c.account);
    EXPECT_EQ(request.header("User-Agent"), "codex_cli_rs/0.144.6");
    EXPECT_EQ(request.header("originator"), "codex_cli_rs");
    EXPECT_EQ(request.header("Accept"), "application/json");
  }
}

TEST_F(CodexUsageAPITest, WithoutAUsableSignInNothingIsSentAndTheResetsClear) {
  const std::string cases[] = {
      R"({"tokens":{"access_token":""}})",
      R"({"tokens":{"access_token":5}})",
      R"({"tokens":{}})",
      R"({"tokens":"tok"})",
      R"([1,2])",
      "not json",
      // A token or account id that could split a header is no sign-in.
      "{\"tokens\":{\"access_token\":\"tok\\r\\nX-Evil: 1\"}}",
      "{\"tokens\":{\"access_token\":\"tok\",\"account_id\":\"a\\u0000b\"}}",
      // Past the 1 MiB cap.
      R"({"tokens":{"access_token":"tok"},"pad":")" + std::string(1024 * 1024, 'x') + "\"}",
  };
  for (const auto& auth : cases) {
    signIn(auth);
    EXPECT_EQ(api().fetchUsageAndResets(), (CodexAPIReading{std::nullopt, CodexResetsOutcome::cleared()})) << auth.substr(0, 60);
  }
  // No file, a folder, a FIFO.
  ::unlink((home() + "/.codex/auth.json").c_str());
  EXPECT_EQ(api().fetchUsageAndResets().resets, CodexResetsOutcome::cleared());
  ASSERT_EQ(::mkdir((home() + "/.codex/auth.json").c_str(), 0700), 0);
  EXPECT_EQ(api().fetchUsageAndResets().resets, CodexResetsOutcome::cleared());
  ::rmdir((home() + "/.codex/auth.json").c_str());
  ASSERT_EQ(::mkfifo((home() + "/.codex/auth.json").c_str(), 0600), 0);
  EXPECT_EQ(api().fetchUsageAndResets().resets, CodexResetsOutcome::cleared());
  EXPECT_TRUE(stub.requests().empty());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(CodexUsageAPITest, TheAnswerGivesTheReadingAndTheResetsApart) {
  signIn(R"({"tokens":{"access_token":"tok-secret-1","account_id":"acct"}})");
  const struct {
    int status;
    std::string body;
    bool hasUsage;
    CodexResetsOutcome resets;
  } cases[] = {
      {200, R"({"rate_limit_reset_credits":{"available_count":2}})", false, CodexResetsOutcome::count(2)},
      {200, R"({"rate_limit_reset_credits":{"available_count":"2"}})", false, CodexResetsOutcome::count(2)},
      {200, std::string("{") + kWindows + ",\"plan_type\":\"plus\"}", true, CodexResetsOutcome::cleared()},
      {200, std::string("{") + kWindows + R"(,"rate_limit_reset_credits":{"available_count":3}})", true,
       CodexResetsOutcome::count(3)},
      {200, "<html>", false, CodexResetsOutcome::cleared()},
      {401, "{}", false, CodexResetsOutcome::cleared()},
      {403, "{}", false, CodexResetsOutcome::cleared()},
      {404, "{}", false, CodexResetsOutcome::unavailable()},
      {429, "{}", false, CodexResetsOutcome::unavailable()},
      {500, std::string("{") + kWindows + "}", false, CodexResetsOutcome::unavailable()},
  };
  for (const auto& c : cases) {
    platform::SystemLog::startCaptureForTesting();
    stub.enqueue(HttpsStub::json(c.status, c.body));
    const platform::Date called = platform::Clock::now();
    const CodexAPIReading reading = api().fetchUsageAndResets();
    EXPECT_EQ(reading.usage.has_value(), c.hasUsage) << c.status << " " << c.body;
    EXPECT_EQ(reading.resets, c.resets) << c.status << " " << c.body;
    if (reading.usage) {
      EXPECT_EQ(reading.usage->limitId, "codex");
      EXPECT_EQ(reading.usage->asOf, called);
      EXPECT_EQ(reading.usage->primaryPercent, 12.5);
      EXPECT_EQ(reading.usage->secondaryWindowMinutes, 10080);
    }
    EXPECT_EQ(logLines(), std::vector<std::string>{"Tarnfold codex-usage: HTTP " + std::to_string(c.status)});
  }
}

TEST_F(CodexUsageAPITest, TransportFailuresAreUnavailableAndTheTokenNeverReachesTheLog) {
  signIn(R"({"tokens":{"access_token":"tok-secret-2"}})");
  const CodexAPIReading unavailable{std::nullopt, CodexResetsOutcome::unavailable()};
  // An answer that stalls past the time limit.
  stub.enqueue(HttpsStub::Answer{200, {}, "", true});
  EXPECT_EQ(api(LiveReaderTimeouts{1, 1}).fetchUsageAndResets(), unavailable);
  stub.releaseStalled();
  // A server whose certificate is not trusted: verification stays on.
  posix::HttpClient::setTrustedCAFileForTesting(std::nullopt);
  EXPECT_EQ(api().fetchUsageAndResets(), unavailable);
  posix::HttpClient::setTrustedCAFileForTesting(stub.caFile());
  // Plain http and origins that are not just a host are refused before anything is sent.
  const std::size_t sent = stub.requests().size();
  for (const std::string& origin : std::vector<std::string>{"http://127.0.0.1:1", "ftp://x", stub.origin() + "/path", "https://user@127.0.0.1"}) {
    EXPECT_EQ(CodexUsageAPI(origin).fetchUsageAndResets(), unavailable) << origin;
  }
  EXPECT_EQ(stub.requests().size(), sent);
  const auto lines = logLines();
  EXPECT_EQ(lines, std::vector<std::string>(6, "Tarnfold codex-usage: transport error"));
  for (const auto& line : lines) EXPECT_EQ(line.find("tok-secret"), std::string::npos);
}

}  // namespace
