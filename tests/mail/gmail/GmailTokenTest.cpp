/*
 * Drives the Gmail provider against a scripted HTTPS stub and a clock the tests move by hand, to
 * pin down when it fetches, shares, renews and gives up its tokens. Asking for the profile is the
 * usual trigger: without a fresh access token the provider first posts its refresh token to
 * /token, then sends the profile request with the new bearer. Assertions read the stub's request
 * log, the token store and the stored scopes. Loops over cases reset the stub, which clears its
 * scripted answers and its log, so counts belong to one case.
 */
#include "platform/Defaults.h"
#include "tests/mail/support/GmailStubWorld.h"

#include <gtest/gtest.h>

using namespace gmailtest;
using mail::GmailAPI;
using mail::GmailProfile;
using mail::MailError;
using mail::MailResult;

namespace {

class GmailTokenTest : public GmailStubWorld {
 protected:
  // The one profile answer scripted here serves repeated calls. A test that calls stub.reset()
  // loses it and must script it again if its calls get past the token step.
  void SetUp() override {
    GmailStubWorld::SetUp();
    scriptGet("profile", HttpsStub::json(200, R"({"emailAddress":"ann@example.com"})"));
  }
  MailResult<GmailProfile> profile(mail::GmailAPI& api) {
    return await<GmailProfile>([&](auto done) { api.getProfile(done); });
  }
  // Needs an earlier Gmail request, since back() on an empty list is undefined. Token requests are
  // not in this list.
  std::string lastBearer() const { return gmailRequests().back().header("Authorization").value_or(""); }
};

TEST_F(GmailTokenTest, AnAccessTokenServesUntilAMinuteBeforeItExpires) {
  auto api = provider();
  scriptToken("access-1");
  scriptToken("access-2");
  ASSERT_TRUE(profile(*api).has_value());
  EXPECT_EQ(tokenRequests(), 1u);
  const auto form = formFields(requestsTo("/token")[0].body);
  EXPECT_EQ(form.at("grant_type"), "refresh_token");
  EXPECT_EQ(form.at("refresh_token"), "refresh-1");
  EXPECT_EQ(form.at("client_id"), "client-1");
  EXPECT_FALSE(form.contains("client_secret"));

  // The margin is inclusive. With a lifetime of 3600 seconds the token serves up to 3600 - 60 =
  // 3540: at 3539.5 it is still sent, and half a second later, at exactly 3540, a new one is
  // fetched.
  driver.advance(3539.5);
  ASSERT_TRUE(profile(*api).has_value());
  EXPECT_EQ(tokenRequests(), 1u);
  EXPECT_EQ(lastBearer(), "Bearer access-1");
  driver.advance(0.5);
  ASSERT_TRUE(profile(*api).has_value());
  EXPECT_EQ(tokenRequests(), 2u);
  EXPECT_EQ(lastBearer(), "Bearer access-2");
}

TEST_F(GmailTokenTest, CallersThatFindTheTokenStaleShareOneRefresh) {
  const struct {
    const char* name;
    HttpsStub::Answer token;
    bool succeeds;
  } cases[] = {
      {"the refresh succeeds", HttpsStub::json(200, R"({"access_token":"shared","expires_in":3600})"), true},
      {"the refresh fails", HttpsStub::json(503, "busy"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stub.reset();
    scriptGet("profile", HttpsStub::json(200, R"({"emailAddress":"ann@example.com"})"));
    stub.script("POST", "/token", c.token);
    auto api = provider();
    std::vector<MailResult<GmailProfile>> results;
    // All three calls start before the loop is run, so the second and third find the refresh begun
    // by the first and wait for its answer.
    for (int caller = 0; caller < 3; ++caller) api->getProfile([&](MailResult<GmailProfile> r) { results.push_back(r); });
    driver.runUntilIdle();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(tokenRequests(), 1u);
    for (const auto& result : results) {
      if (c.succeeds) {
        EXPECT_TRUE(result.has_value());
      } else {
        EXPECT_EQ(result, std::unexpected(MailError::auth("token 503: busy")));
      }
    }
    if (c.succeeds) {
      ASSERT_EQ(gmailRequests().size(), 3u);
      for (const auto& request : gmailRequests()) EXPECT_EQ(request.header("Authorization"), "Bearer shared");
    } else {
      EXPECT_TRUE(gmailRequests().empty());
    }
  }
}

TEST_F(GmailTokenTest, ARefusedGrantSignsTheProviderOut) {
  auto api = provider();
  stub.script("POST", "/token", HttpsStub::json(400, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})"));
  EXPECT_EQ(profile(*api), std::unexpected(MailError::notSignedIn()));
  EXPECT_FALSE(api->holdsRefreshTokenForTesting());
  EXPECT_FALSE(api->accessTokenForTesting().has_value());
  EXPECT_TRUE(driver.keychainItems().empty());
  // Counted after the refusal, so the equal count at the end proves that a signed-out provider
  // answers both calls without any request.
  const std::size_t sent = stub.requests().size();
  EXPECT_EQ(profile(*api), std::unexpected(MailError::notSignedIn()));
  EXPECT_EQ(await<std::int64_t>([&](auto done) { api->inboxUnreadCount(done); }), std::unexpected(MailError::notSignedIn()));
  EXPECT_EQ(stub.requests().size(), sent);
}

TEST_F(GmailTokenTest, OtherRefreshFailuresKeepTheGrantForTheNextCall) {
  const struct {
    const char* name;
    HttpsStub::Answer answer;
    MailError error;
  } cases[] = {
      {"a server error", HttpsStub::json(500, R"({"error":"internal"})"), MailError::auth(R"(token 500: {"error":"internal"})")},
      {"another refusal", HttpsStub::json(401, R"({"error":"invalid_client"})"),
       MailError::auth(R"(token 401: {"error":"invalid_client"})")},
      {"an error body that is not text", HttpsStub::json(500, "\xff\xfe\xfd"), MailError::auth("token 500: ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stub.reset();
    scriptGet("profile", HttpsStub::json(200, R"({"emailAddress":"ann@example.com"})"));
    stub.script("POST", "/token", c.answer);
    // Answers are used in the order they were scripted: the first call gets the failure, the
    // second gets access-2 with the same refresh token.
    scriptToken("access-2");
    auto api = provider();
    EXPECT_EQ(profile(*api), std::unexpected(c.error));
    EXPECT_TRUE(api->holdsRefreshTokenForTesting());
    EXPECT_EQ(mail::TokenStore::get(GmailAPI::kCredentialService, kSub), "refresh-1");
    ASSERT_TRUE(profile(*api).has_value());
    EXPECT_EQ(tokenRequests(), 2u);
  }

  // Offline: the transport's failure, and the grant stays.
  googleOrigins = mail::MailServiceHosts::GoogleOrigins{"https://127.0.0.1:1", "https://127.0.0.1:1", "https://127.0.0.1:1"};
  auto offline = provider();
  const auto failed = profile(*offline);
  ASSERT_FALSE(failed.has_value());
  // No HTTP answer arrives here, so the error is of kind http with status -1, not an auth error
  // like those above.
  EXPECT_EQ(failed.error().kind, MailError::Kind::http);
  EXPECT_EQ(failed.error().status, -1);
  EXPECT_TRUE(offline->holdsRefreshTokenForTesting());
}

TEST_F(GmailTokenTest, TokenAnswersThatDoNotDecodeAreDecodeErrors) {
  const struct {
    const char* body;
    // Only the start is compared, because for text that is not JSON further detail may follow the
    // prefix.
    const char* startsWith;
  } cases[] = {
      {"not json", "token: "},
      {R"({"expires_in":3600})", "token: missing key \"access_token\""},
      {R"({"access_token":"a"})", "token: missing key \"expires_in\""},
      {R"({"access_token":"a","expires_in":"3600"})", "token: expected an integer for \"expires_in\""},
      {R"({"access_token":"a","expires_in":1e300})", "token: expected an integer for \"expires_in\""},
      {R"({"access_token":"a","expires_in":3600,"scope":7})", "token: expected a string for \"scope\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    stub.reset();
    stub.script("POST", "/token", HttpsStub::json(200, c.body));
    auto api = provider();
    const auto result = profile(*api);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, MailError::Kind::decode);
    EXPECT_TRUE(result.error().text.starts_with(c.startsWith)) << result.error().text;
    EXPECT_TRUE(api->holdsRefreshTokenForTesting());
  }
}

TEST_F(GmailTokenTest, TheGrantedScopesChangeOnlyWhenAnAnswerNamesThem) {
  const std::string key = std::string(GmailAPI::kScopesKeyPrefix) + kSub;
  // The double space must not yield an empty scope: the text splits into three names, and the set
  // sorts them.
  platform::Defaults::standard().set(key, "openid email  extra");
  auto api = provider();
  EXPECT_EQ(api->grantedScopes(), (std::set<std::string>{"email", "extra", "openid"}));

  // The steps share one provider, so each starts from the scopes the last one left. A missing or
  // empty scope leaves the stored text untouched, double space included; named scopes replace it,
  // sorted and joined by single spaces.
  const struct {
    const char* extra;
    std::set<std::string> scopes;
    std::string stored;
  } steps[] = {
      {"", {"email", "extra", "openid"}, "openid email  extra"},
      {R"(,"scope":"")", {"email", "extra", "openid"}, "openid email  extra"},
      {R"(,"scope":"zeta alpha  beta","refresh_token":"ignored-on-refresh")", {"alpha", "beta", "zeta"}, "alpha beta zeta"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.extra);
    stub.reset();
    scriptGet("profile", HttpsStub::json(200, R"({"emailAddress":"ann@example.com"})"));
    scriptToken("access", step.extra);
    driver.advance(4000);  // the last token has run out
    ASSERT_TRUE(profile(*api).has_value());
    EXPECT_EQ(api->grantedScopes(), step.scopes);
    EXPECT_EQ(platform::Defaults::standard().string(key), step.stored);
  }
  // The refresh_token in the last answer is not taken over: a Gmail refresh keeps the token it was
  // made with.
  EXPECT_EQ(mail::TokenStore::get(GmailAPI::kCredentialService, kSub), "refresh-1");
}

}  // namespace
