/*
 * Plays the browser's part in the OAuth sign-in and checks what the provider sends, stores and
 * forgets. startSignIn begins an attempt and captures the address that was opened; redirect then
 * calls the provider's local port the way a browser would and waits for the outcome. In between, a
 * test scripts the token and profile answers, since the provider asks for them as soon as the code
 * arrives. The fixture's result holds the outcome of the latest attempt, and the driver supplies
 * the clock, the keychain and the list of opened addresses.
 */
#include "mail/auth/PKCE.h"
#include "platform/Defaults.h"
#include "platform/SystemLog.h"
#include "tests/mail/support/GmailStubWorld.h"

#include <gtest/gtest.h>

using namespace gmailtest;
using mail::GmailAPI;
using mail::MailError;
using mail::MailResult;
using mail::SignInResult;

namespace {

class GmailSignInTest : public GmailStubWorld {
 protected:
  // What the provider opened in the browser.
  struct Authorization {
    // The raw address is kept beside the decoded items because one check is about the encoding
    // itself.
    std::string url;
    std::vector<std::pair<std::string, std::string>> items;
    // Gives the first item of that name, or an empty string when there is none, so a missing
    // parameter and an empty one look the same to the caller.
    std::string value(const std::string& name) const {
      for (const auto& [key, value] : items) {
        if (key == name) return value;
      }
      return {};
    }
    // The port is whatever follows the last colon of redirect_uri. Without that parameter the text
    // is empty and std::stoi throws, which ends the test with an exception.
    std::uint16_t port() const {
      const std::string redirect = value("redirect_uri");
      return static_cast<std::uint16_t>(std::stoi(redirect.substr(redirect.rfind(':') + 1)));
    }
  };

  Authorization startSignIn(mail::GmailAPI& api) {
    // Clearing the earlier outcome matters where a test signs in several times: redirect waits for
    // a result to appear and would otherwise stop at the old one.
    result.reset();
    // Opened addresses pile up over a test, so the check is for one more than before rather than
    // for one in total.
    const std::size_t before = driver.openedURLs().size();
    api.signIn([this](MailResult<SignInResult> answer) { result = std::move(answer); });
    driver.runUntilIdle();
    const auto opened = driver.openedURLs();
    EXPECT_EQ(opened.size(), before + 1);
    Authorization authorization;
    // Calling back() on an empty list would be undefined, and with no new address it would return
    // the one of an earlier attempt.
    if (opened.size() <= before) return authorization;
    authorization.url = opened.back();
    authorization.items = queryItems(authorization.url.substr(authorization.url.find('?') + 1));
    return authorization;
  }

  // The browser comes back with the code, and the sign-in runs to its end.
  void redirect(const Authorization& authorization, const std::string& query) {
    // The page shown in the browser says "Signed in" for a forged state and for a refusal as well,
    // since those tests come through here too. The true outcome is in result.
    EXPECT_NE(visit(authorization.port(), "/?" + query).find("Signed in"), std::string::npos);
    EXPECT_TRUE(runMainQueueUntil([this] { return result.has_value(); }));
  }

  // Returns the tail of a JSON object, starting with a comma and lacking the closing brace, for
  // scriptToken to add to its answer. The scopes are deliberately unsorted and lack the gmail.send
  // that the provider asks for.
  static std::string tokenAnswer(const std::string& refresh, const std::optional<std::string>& idTokenPayload) {
    std::string extra = R"(,"refresh_token":")" + refresh + R"(","scope":"openid https://www.googleapis.com/auth/gmail.modify email")";
    if (idTokenPayload) extra += R"(,"id_token":")" + idToken(*idTokenPayload) + "\"";
    return extra;
  }

  bool storeHoldsNothing() { return driver.keychainItems().empty(); }

  std::optional<MailResult<SignInResult>> result;
};

TEST_F(GmailSignInTest, ANewAccountSignsInThroughTheBrowser) {
  const struct {
    const char* name;
    std::optional<std::string> idTokenPayload;
    std::optional<std::string> clientSecret;
    std::string key;
  } cases[] = {
      {"the ID token's subject is the key", R"({"sub":"4242","email":"ann@example.com"})", std::nullopt, "4242"},
      {"without an ID token the address is the key", std::nullopt, "shh", kEmail},
      {"an unreadable ID token counts as none", R"(["not an object"])", std::nullopt, kEmail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest runs these two once around the whole test, so calling them here gives each row a
    // fresh stub and empty stores. Without them, tokens of one row would show up in the next.
    TearDown();
    SetUp();
    auto api = provider("", "", std::nullopt, c.clientSecret);
    const Authorization authorization = startSignIn(*api);
    ASSERT_TRUE(authorization.url.starts_with(stub.origin() + "/o/oauth2/v2/auth?")) << authorization.url;
    std::vector<std::string> names;
    for (const auto& item : authorization.items) names.push_back(item.first);
    // The comparison covers the order as well as the names, so adding or moving a parameter has to
    // be reflected here.
    EXPECT_EQ(names, (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                               "code_challenge_method", "state", "access_type", "prompt",
                                               "include_granted_scopes"}));
    EXPECT_EQ(authorization.value("client_id"), "client-1");
    EXPECT_TRUE(authorization.value("redirect_uri").starts_with("http://127.0.0.1:"));
    EXPECT_EQ(authorization.value("response_type"), "code");
    EXPECT_EQ(authorization.value("scope"), "openid email https://www.googleapis.com/auth/gmail.modify "
                                            "https://www.googleapis.com/auth/gmail.send");
    // The items above are already decoded and cannot tell %20 from a plus sign; the raw address
    // shows that spaces travel as %20.
    EXPECT_NE(authorization.url.find("scope=openid%20email%20https://"), std::string::npos);
    EXPECT_EQ(authorization.value("code_challenge_method"), "S256");
    EXPECT_EQ(authorization.value("state").size(), 43u);
    EXPECT_EQ(authorization.value("access_type"), "offline");
    EXPECT_EQ(authorization.value("prompt"), "consent");
    EXPECT_EQ(authorization.value("include_granted_scopes"), "true");
    // Up to this point just the browser has been involved, so the provider must not have contacted
    // the service itself.
    EXPECT_TRUE(stub.requests().empty());

    // Both answers have to be in place before the redirect, which sets off the code exchange and
    // then the profile request.
    scriptToken("access-new", tokenAnswer("refresh-new", c.idTokenPayload));
    scriptGet("profile", HttpsStub::json(200, R"({"emailAddress":"ann@example.com","messagesTotal":3})"));
    // The code arrives percent-encoded and must be decoded once: the%2Fcode becomes the/code,
    // which is what the form is expected to carry further down.
    redirect(authorization, "state=" + authorization.value("state") + "&code=the%2Fcode");

    ASSERT_TRUE(result->has_value()) << ::testing::PrintToString(result->error());
    // The key is the ID token's subject if one can be read, otherwise the address from the
    // profile.
    EXPECT_EQ((*result)->sub, c.key);
    EXPECT_EQ((*result)->email, kEmail);
    EXPECT_EQ(api->account(), c.key);
    EXPECT_EQ(api->email(), kEmail);

    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/token");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const auto form = formFields(requests[0].body);
    EXPECT_EQ(form.at("grant_type"), "authorization_code");
    EXPECT_EQ(form.at("code"), "the/code");
    EXPECT_EQ(form.at("client_id"), "client-1");
    EXPECT_EQ(form.at("redirect_uri"), authorization.value("redirect_uri"));
    // The address opened in the browser carried just the challenge, and the verifier is first sent
    // here. Hashing it again must give that same challenge, or a PKCE server would refuse the
    // code.
    EXPECT_EQ(mail::PKCE::challengeFor(form.at("code_verifier")), authorization.value("code_challenge"));
    EXPECT_EQ(form.contains("client_secret"), c.clientSecret.has_value());
    EXPECT_EQ(requests[1].target, std::string(kMe) + "profile");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer access-new");

    EXPECT_EQ(mail::TokenStore::get(GmailAPI::kCredentialService, c.key), "refresh-new");
    // The scopes stored are those granted, not those requested: sorted and joined with spaces, so
    // "openid ... email" turns into "email ... openid", and gmail.send is absent.
    EXPECT_EQ(platform::Defaults::standard().string(std::string(GmailAPI::kScopesKeyPrefix) + c.key),
              "email https://www.googleapis.com/auth/gmail.modify openid");
    // Neither token may appear in the log, whichever way the account key was found.
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      EXPECT_EQ(entry.text.find("refresh-new"), std::string::npos);
      EXPECT_EQ(entry.text.find("access-new"), std::string::npos);
    }
  }
}

TEST_F(GmailSignInTest, ASignInThatDoesNotFinishStoresNothing) {
  auto api = provider("", "", std::nullopt);

  // No redirect: the wait gives up after 180 s.
  Authorization authorization = startSignIn(*api);
  // The two steps of the driver's clock pin the limit: nothing at 179.9 seconds, a timeout when
  // 180 is reached. No real time has to pass.
  driver.advance(179.9);
  EXPECT_FALSE(result.has_value());
  driver.advance(0.1);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, std::unexpected(MailError::auth("sign-in redirect: timeout")));

  // A redirect with another state.
  authorization = startSignIn(*api);
  // A wrong state ends the attempt at once and the code that came with it is not used, because it
  // need not belong to this sign-in.
  redirect(authorization, "state=forged&code=abc");
  EXPECT_EQ(*result, std::unexpected(MailError::auth("sign-in redirect: stateMismatch")));
  // The user refused in the browser.
  authorization = startSignIn(*api);
  redirect(authorization, "error=access_denied&state=" + authorization.value("state"));
  EXPECT_EQ(*result, std::unexpected(MailError::auth("sign-in redirect: server access_denied")));
  // None of the three attempts got as far as the token exchange, so the stub has seen nothing.
  EXPECT_TRUE(stub.requests().empty());

  // The profile cannot be read: the tokens stay in memory only.
  scriptToken("access-new", tokenAnswer("refresh-new", R"({"sub":"4242"})"));
  scriptGet("profile", HttpsStub::json(500, R"({"error":"backend"})"));
  authorization = startSignIn(*api);
  redirect(authorization, "state=" + authorization.value("state") + "&code=abc");
  EXPECT_EQ(*result, std::unexpected(MailError::http(500, R"({"error":"backend"})")));
  // The token exchange succeeded, and still nothing may be in the keychain. The refresh token is
  // stored after the profile has been read, so a failure there leaves no half-made account behind.
  EXPECT_TRUE(storeHoldsNothing());
}

// An account keyed by a subject is matched by subject alone: the first row is accepted although
// the token names another address. Keys of the older kinds, "primary" or an address, are matched
// by address, ignoring case. Where the token lacks what is needed for the comparison, the sign-in
// is refused.
TEST_F(GmailSignInTest, SigningAnAccountInAgainMustReachTheSameMailbox) {
  const struct {
    const char* name;
    std::string account;
    std::optional<std::string> idTokenPayload;
    bool accepted;
  } cases[] = {
      {"the same subject", kSub, std::string(R"({"sub":")") + kSub + R"(","email":"other@example.com"})", true},
      {"another subject", kSub, R"({"sub":"555","email":"ann@example.com"})", false},
      {"no ID token", kSub, std::nullopt, false},
      {"an unreadable ID token", kSub, R"(42)", false},
      {"an older key, the same address in other letters", "primary", R"({"sub":"555","email":"Ann@Example.COM"})", true},
      {"an older key, another address", "primary", R"({"sub":"555","email":"bob@example.com"})", false},
      {"an older key, no address in the token", "primary", R"({"sub":"555"})", false},
      {"an address as the key", kEmail, R"({"sub":"555","email":"ann@example.com"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The provider starts with a stored grant, so each row can show whether refresh-old was
    // replaced or kept.
    auto api = provider(c.account, kEmail, "refresh-old");
    scriptToken("access-new", tokenAnswer("refresh-new", c.idTokenPayload));
    scriptGet("profile", HttpsStub::json(200, R"({"emailAddress":"ann@example.com"})"));
    const Authorization authorization = startSignIn(*api);
    redirect(authorization, "state=" + authorization.value("state") + "&code=abc");
    EXPECT_EQ(api->account(), c.account);
    if (c.accepted) {
      ASSERT_TRUE(result->has_value()) << ::testing::PrintToString(result->error());
      // An accepted sign-in keeps the account's existing key. In the rows with an older key the
      // result names that key and not the subject 555, so stored data stays reachable.
      EXPECT_EQ((*result)->sub, c.account);
      EXPECT_EQ((*result)->email, kEmail);
      EXPECT_EQ(mail::TokenStore::get(GmailAPI::kCredentialService, c.account), "refresh-new");
      continue;
    }
    EXPECT_EQ(*result, std::unexpected(MailError::auth("signed in to a different account")));
    // The earlier grant stays, and nothing of the other mailbox is kept.
    EXPECT_EQ(mail::TokenStore::get(GmailAPI::kCredentialService, c.account), "refresh-old");
    EXPECT_EQ(driver.keychainItems().size(), 1u);
    EXPECT_FALSE(api->accessTokenForTesting().has_value());
    EXPECT_TRUE(api->grantedScopes().empty());
    // The refusal comes straight after the token exchange, so the profile of the other mailbox is
    // not even requested.
    EXPECT_EQ(requestsTo(std::string(kMe) + "profile").size(), 0u);
  }
}

TEST_F(GmailSignInTest, SignOutRevokesWithTheTokenInTheBodyAndAlwaysForgets) {
  const struct {
    const char* name;
    std::optional<int> revocationStatus;  // none: the service cannot be reached
  } cases[] = {{"revoked", 200}, {"refused", 400}, {"offline", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Scopes are saved beforehand so that the check after signing out can show that they outlast
    // it.
    platform::Defaults::standard().set(std::string(GmailAPI::kScopesKeyPrefix) + kSub, "email openid");
    if (!c.revocationStatus) {
      // The origins now point to port 1 on the local machine, where no server is expected, so the
      // revocation fails to connect. The answer scripted on the stub below goes unused in that
      // row.
      googleOrigins = mail::MailServiceHosts::GoogleOrigins{"https://127.0.0.1:1", "https://127.0.0.1:1", "https://127.0.0.1:1"};
    }
    auto api = provider();
    stub.script("POST", "/revoke", HttpsStub::json(c.revocationStatus.value_or(200), "{}"));
    bool ended = false;
    api->signOut([&] { ended = true; });
    driver.runUntilIdle();
    // The callback has to run whatever became of the revocation, since a caller waiting for it
    // would otherwise hang when offline.
    EXPECT_TRUE(ended);
    if (c.revocationStatus) {
      const auto revocations = requestsTo("/revoke");
      ASSERT_EQ(revocations.size(), 1u);
      EXPECT_EQ(revocations[0].method, "POST");
      // The target is compared in full to show that no query follows it: the token belongs in the
      // body, as addresses tend to end up in logs.
      EXPECT_EQ(revocations[0].target, "/revoke");
      EXPECT_EQ(revocations[0].body, "token=refresh-1");
      EXPECT_EQ(revocations[0].header("Content-Type"), "application/x-www-form-urlencoded");
    }
    EXPECT_FALSE(api->holdsRefreshTokenForTesting());
    EXPECT_EQ(api->accessTokenExpiryForTesting(), GmailAPI::kDistantPast);
    EXPECT_TRUE(driver.keychainItems().empty());
    // Signing out drops the tokens but not the identity. Key, address and granted scopes remain,
    // so the same account can be signed in again.
    EXPECT_EQ(api->account(), kSub);
    EXPECT_EQ(api->email(), kEmail);
    EXPECT_EQ(api->grantedScopes(), (std::set<std::string>{"email", "openid"}));
    // Signed out, the provider asks nothing of the network.
    const std::size_t sent = stub.requests().size();
    EXPECT_EQ(await<mail::GmailProfile>([&](auto done) { api->getProfile(done); }),
              std::unexpected(MailError::notSignedIn()));
    EXPECT_EQ(stub.requests().size(), sent);
  }

  // Without a refresh token nothing is sent.
  auto api = provider(kSub, kEmail, std::nullopt);
  bool ended = false;
  api->signOut([&] { ended = true; });
  driver.runUntilIdle();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(stub.requests().empty());
}

}  // namespace
