/*
 * Runs the Microsoft Graph mail provider against a scripted HTTPS stub and checks both what it
 * sends and what its callers get back. The tests follow a call along its path: find or refresh an
 * access token, send the request with it, retry once after a 401, then decode and map the answer.
 * Sign-in tests also play the browser by visiting the local redirect address the provider listens
 * on. Answers must be scripted before the request that needs them. Many tests plant an access
 * token first, which keeps token requests out of the log they examine.
 */
#include "mail/auth/PKCE.h"
#include "mail/model/MailJson.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"
#include "tests/mail/support/GraphStubWorld.h"

#include <gtest/gtest.h>

using namespace graphtest;
using gmailtest::formFields;
using gmailtest::idToken;
using gmailtest::queryItems;
using gmailtest::visit;
using mail::GraphMailAPI;
using mail::MailError;
using mail::MailResult;

namespace {

const std::string kInbox = "/v1.0/me/mailFolders/inbox";

class GraphProviderTest : public GraphStubWorld {
 protected:
  // A short call that needs a token, one request and a decoded answer, which makes it the probe
  // for the token and error tests.
  MailResult<std::int64_t> unread(GraphMailAPI& api) {
    return await<std::int64_t>([&](auto done) { api.inboxUnreadCount(done); });
  }
  // The default count of 4 is what the token tests compare with, so changing it here means
  // changing them too.
  void scriptCounts(int status = 200, const std::string& body = R"({"unreadItemCount":4})") {
    stub.script("GET", kInbox, HttpsStub::json(status, body));
  }
  // The headers we chose, in order (the transport adds the body's length).
  static std::vector<std::string> ownHeaders(const HttpsStub::Request& request) {
    std::vector<std::string> names;
    for (const std::string& name : request.ownHeaderNames()) {
      if (name != "Content-Length") names.push_back(name);
    }
    return names;
  }
  // Needs an earlier Graph request, since back() on an empty list is undefined. Token requests are
  // kept in a separate count.
  std::string lastBearer() const { return graphRequests().back().header("Authorization").value_or(""); }
};

// --- Tokens ---

TEST_F(GraphProviderTest, AnAccessTokenServesUntilAMinuteBeforeItExpires) {
  // A token serves only while more than 60 seconds are left: 61 is enough, exactly 60 already
  // calls for a refresh.
  const struct {
    double left;
    bool refreshes;
  } cases[] = {{61, false}, {60, true}, {59, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    stub.reset();
    auto api = graph();
    api->setAccessTokenForTesting("old", platform::Clock::now() + c.left);
    // Scripted for the 61-second case too. An unused answer does no harm, and the request count
    // shows whether it was taken.
    scriptGraphToken("new");
    scriptCounts();
    ASSERT_EQ(unread(*api), 4);
    EXPECT_EQ(graphTokenRequests(), c.refreshes ? 1u : 0u);
    EXPECT_EQ(lastBearer(), c.refreshes ? "Bearer new" : "Bearer old");
  }
  // The log holds only the last case, 59 seconds left, because each round resets the stub. That
  // case did refresh, so there is a first token request to read.
  const auto form = formFields(requestsTo(kToken)[0].body);
  EXPECT_EQ(form.at("grant_type"), "refresh_token");
  EXPECT_EQ(form.at("refresh_token"), "refresh-1");
  // The scope depends on the server's origin, so the expected text is computed with the stub's.
  EXPECT_EQ(form.at("scope"), GraphMailAPI::requiredScope(stub.origin()));
  EXPECT_FALSE(form.contains("client_secret"));
}

TEST_F(GraphProviderTest, ConcurrentCallersShareOneRefresh) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    stub.reset();
    auto api = graph();
    if (succeeds) scriptGraphToken("shared");
    else stub.script("POST", kToken, HttpsStub::json(500, "busy"));
    scriptCounts();
    std::vector<MailResult<std::int64_t>> results;
    // The calls are all begun before the queue runs, so the later two join the first one's
    // refresh. The lambdas write to a local vector, which is why the test waits for all three
    // answers before it goes on.
    for (int i = 0; i < 3; ++i) api->inboxUnreadCount([&](MailResult<std::int64_t> r) { results.push_back(r); });
    ASSERT_TRUE(runMainQueueUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(graphTokenRequests(), 1u);
    for (const auto& result : results) {
      if (succeeds) EXPECT_EQ(result, 4);
      else EXPECT_EQ(result, std::unexpected(MailError::auth("token 500: busy")));
    }
    EXPECT_EQ(api->refreshTokenForTesting(), "refresh-1");  // a 500 keeps it
  }
}

TEST_F(GraphProviderTest, ARotatedRefreshTokenIsStoredOnlyWhenItChanged) {
  const struct {
    const char* extra;
    const char* kept;
  } cases[] = {{"", "refresh-1"}, {R"(,"refresh_token":"refresh-1")", "refresh-1"}, {R"(,"refresh_token":"refresh-2")", "refresh-2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    stub.reset();
    auto api = graph();
    // The marker goes into the store after graph() has put refresh-1 there, while the provider
    // still holds refresh-1 in memory. A needless write of an unchanged token would overwrite the
    // marker, so finding it afterwards proves that nothing was written. Only refresh-2, a token
    // that differs, replaces it.
    ASSERT_TRUE(mail::TokenStore::set("stored-marker", GraphMailAPI::kCredentialService, kOid));
    scriptGraphToken("a", c.extra);
    scriptCounts();
    ASSERT_EQ(unread(*api), 4);
    EXPECT_EQ(api->refreshTokenForTesting(), c.kept);
    EXPECT_EQ(stored(), std::string(c.kept) == "refresh-2" ? "refresh-2" : "stored-marker");
  }
}

TEST_F(GraphProviderTest, ARevokedGrantSignsOut) {
  auto api = graph();
  stub.script("POST", kToken, HttpsStub::json(400, R"({"error":"invalid_grant"})"));
  EXPECT_EQ(unread(*api), std::unexpected(MailError::notSignedIn()));
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(unread(*api), std::unexpected(MailError::notSignedIn()));
  // The one request is the refused token call. The first unread() never reached Graph, and the
  // second was answered without the network.
  EXPECT_EQ(stub.requests().size(), 1u);

  // A 401 whose forced refresh meets a revoked grant.
  stub.reset();
  auto other = graph();
  // With an hour left the token counts as fresh, so the inbox request goes out first. Its 401 then
  // forces a refresh despite the expiry time, and the refused grant ends the call as not signed in
  // instead of as a 401, with no second inbox request.
  other->setAccessTokenForTesting("old", platform::Clock::now() + 3600);
  scriptCounts(401, "{}");
  stub.script("POST", kToken, HttpsStub::json(400, R"({"error":"invalid_grant"})"));
  EXPECT_EQ(unread(*other), std::unexpected(MailError::notSignedIn()));
  EXPECT_EQ(graphRequests().size(), 1u);
}

TEST_F(GraphProviderTest, ARefreshEndingAfterSignOutRestoresNothing) {
  auto api = graph();
  scriptGraphToken("late", R"(,"refresh_token":"r9")");
  std::optional<MailResult<std::int64_t>> result;
  api->inboxUnreadCount([&](MailResult<std::int64_t> r) { result = r; });
  // Signed out while the token request is on its way.
  bool signedOut = false;
  api->signOut([&] { signedOut = true; });
  // Both completions are awaited: the pending call must still be answered after sign-out, not
  // dropped.
  ASSERT_TRUE(runMainQueueUntil([&] { return result.has_value() && signedOut; }));
  // The token request had been sent, so it is the sign-out that keeps "late" and r9 from being
  // taken, in memory as well as in the store.
  EXPECT_EQ(graphTokenRequests(), 1u);
  EXPECT_EQ(*result, std::unexpected(MailError::notSignedIn()));
  EXPECT_EQ(api->accessTokenForTesting(), std::nullopt);
  EXPECT_EQ(api->refreshTokenForTesting(), std::nullopt);
  EXPECT_EQ(stored(), std::nullopt);
}

// --- Sign-in ---

class GraphSignInTest : public GraphProviderTest {
 protected:
  // The authorize URL the provider asked the browser to open, with its query taken apart. The
  // items keep their order so that a test can check it; value() gives the first match, or an empty
  // string when the name is absent.
  struct Authorization {
    std::string url;
    std::vector<std::pair<std::string, std::string>> items;
    std::string value(const std::string& name) const {
      for (const auto& [key, value] : items) {
        if (key == name) return value;
      }
      return {};
    }
  };
  // Begins a sign-in and returns the page it opened, leaving the provider waiting for the
  // redirect. The answer lands in the fixture's result, which outlives this call, because it comes
  // only after redirect().
  Authorization start(GraphMailAPI& api) {
    result.reset();
    const std::size_t before = driver.openedURLs().size();
    api.signIn([this](MailResult<mail::SignInResult> answer) { result = std::move(answer); });
    driver.runUntilIdle();
    const auto opened = driver.openedURLs();
    Authorization authorization;
    // The driver's list keeps earlier URLs. Without this check back() could return the page of a
    // former sign-in, or read an empty list.
    if (opened.size() <= before) return authorization;
    authorization.url = opened.back();
    authorization.items = queryItems(authorization.url.substr(authorization.url.find('?') + 1));
    return authorization;
  }
  // Finishes a sign-in as the browser would: it takes the port after the last colon of
  // redirect_uri, visits it with the state from the authorize URL and the code c1, then runs the
  // queue until the provider has answered. The token answer has to be scripted before this call,
  // since the code is exchanged during it.
  void redirect(const Authorization& authorization) {
    const std::string redirect = authorization.value("redirect_uri");
    const auto port = static_cast<std::uint16_t>(std::stoi(redirect.substr(redirect.rfind(':') + 1)));
    EXPECT_NE(visit(port, "/?state=" + authorization.value("state") + "&code=c1").find("Signed in"), std::string::npos);
    EXPECT_TRUE(runMainQueueUntil([this] { return result.has_value(); }));
  }
  // The text is spliced into a JSON object behind other fields, hence the leading comma. Without
  // an ID token only the refresh token is added.
  static std::string tokenExtra(const std::optional<std::string>& idTokenText) {
    std::string extra = R"(,"refresh_token":"refresh-new")";
    if (idTokenText) extra += R"(,"id_token":")" + *idTokenText + "\"";
    return extra;
  }
  // Empty until the sign-in under way has ended; start() clears it, so an answer from an earlier
  // round cannot pass for a new one.
  std::optional<MailResult<mail::SignInResult>> result;
};

TEST_F(GraphSignInTest, ANewAccountIsNamedByTheIDToken) {
  const std::string both = idToken(R"({"oid":"o1","sub":"s1","email":"e@x.org"})");
  const struct {
    const char* name;
    std::optional<std::string> idTokenText;
    std::string key, email;
    bool asksProfile;
  } cases[] = {
      {"oid first", both, "o1", "e@x.org", false},
      {"sub without oid", idToken(R"({"sub":"s1","preferred_username":"p@x.org"})"), "s1", "p@x.org", false},
      {"the address without ids", idToken(R"({"email":"e@x.org"})"), "e@x.org", "e@x.org", false},
      {"two pieces", "a.b", "u@x.org", "u@x.org", true},
      {"four pieces", "a.b.c.d", "u@x.org", "u@x.org", true},
      {"a payload that is not JSON", "a.bm90IGpzb24.c", "u@x.org", "u@x.org", true},
      {"no ID token", std::nullopt, "u@x.org", "u@x.org", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new world, since stored tokens, opened URLs and log entries would
    // otherwise carry over. The calls stay in balance: this TearDown ends the SetUp before it, and
    // the test framework's own TearDown ends the last one.
    TearDown();
    SetUp();
    // No account key, no address and no refresh token: the provider has nothing to compare the new
    // account with, so any account is accepted.
    auto api = graph("", "", std::nullopt);
    const Authorization authorization = start(*api);
    ASSERT_TRUE(authorization.url.starts_with(stub.origin() + "/common/oauth2/v2.0/authorize?")) << authorization.url;
    std::vector<std::string> names;
    for (const auto& item : authorization.items) names.push_back(item.first);
    // The whole list is compared, so a parameter that is added, lost or moved fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "response_mode", "scope",
                                               "code_challenge", "code_challenge_method", "state", "prompt"}));
    EXPECT_TRUE(authorization.value("redirect_uri").starts_with("http://localhost:"));
    EXPECT_EQ(authorization.value("response_mode"), "query");
    EXPECT_EQ(authorization.value("prompt"), "select_account");
    // Spaces between scopes must be sent as %20, and this searches the raw URL because the decoded
    // items would hide the difference.
    EXPECT_NE(authorization.url.find("scope=openid%20profile%20email%20offline_access%20https://"), std::string::npos);
    EXPECT_EQ(authorization.url.find("client_secret"), std::string::npos);

    scriptGraphToken("access-new", tokenExtra(c.idTokenText));
    // Scripted in every case; the request count below tells whether it was needed. As mail is
    // null, the address comes from userPrincipalName.
    stub.script("GET", kMe, HttpsStub::json(200, R"({"mail":null,"userPrincipalName":"u@x.org"})"));
    redirect(authorization);
    ASSERT_TRUE(result->has_value()) << ::testing::PrintToString(result->error());
    EXPECT_EQ((*result)->sub, c.key);
    EXPECT_EQ((*result)->email, c.email);
    EXPECT_EQ(requestsTo(kMe).size(), c.asksProfile ? 1u : 0u);
    EXPECT_EQ(stored(c.key), "refresh-new");
    const auto form = formFields(requestsTo(kToken)[0].body);
    EXPECT_EQ(form.at("grant_type"), "authorization_code");
    // OAuth requires the exchange to repeat the redirect address of the authorize request, port
    // included.
    EXPECT_EQ(form.at("redirect_uri"), authorization.value("redirect_uri"));
    // The verifier stays with the provider until the exchange. Hashing it must give the challenge
    // sent earlier, or a real server would turn the code down.
    EXPECT_EQ(mail::PKCE::challengeFor(form.at("code_verifier")), authorization.value("code_challenge"));
    // Neither token may appear in a log entry, whichever way the account was named.
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      EXPECT_EQ(entry.text.find("refresh-new"), std::string::npos);
      EXPECT_EQ(entry.text.find("access-new"), std::string::npos);
    }
  }
}

TEST_F(GraphSignInTest, ReconsentMustReachTheSameAccount) {
  const struct {
    const char* name;
    std::string account, email, idTokenText;
    bool accepted;
  } cases[] = {
      {"same oid", kOid, kEmail, idToken(std::string(R"({"oid":")") + kOid + R"(","email":"new@x.org"})"), true},
      {"another oid", kOid, kEmail, idToken(R"({"oid":"intruder","email":"bo@example.com"})"), false},
      {"address key, same address", kEmail, kEmail, idToken(R"({"oid":"o","email":"BO@example.com"})"), true},
      {"address key, another address", kEmail, kEmail, idToken(R"({"oid":"o","email":"eve@x.org"})"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto api = graph(c.account, c.email, "refresh-old");
    const Authorization authorization = start(*api);
    scriptGraphToken("access-new", tokenExtra(c.idTokenText));
    redirect(authorization);
    if (c.accepted) {
      ASSERT_TRUE(result->has_value());
      EXPECT_EQ((*result)->sub, c.account);
      EXPECT_EQ((*result)->email, c.email);
      EXPECT_EQ(stored(c.account), "refresh-new");
    } else {
      EXPECT_EQ(*result, std::unexpected(MailError::auth("signed in to a different account")));
      // The server has already handed out refresh-new by now. It must be dropped, in the store and
      // in memory, so that the old account goes on working.
      EXPECT_EQ(stored(c.account), "refresh-old");
      EXPECT_EQ(api->refreshTokenForTesting(), "refresh-old");
    }
  }
}

TEST_F(GraphSignInTest, ATenantThatWouldReshapeThePathIsRefused) {
  // The tenant becomes part of the URL path, where slashes and dots would lead to another address.
  // Sign-in and refresh each build such a URL, so both must fail with the same error before
  // anything is sent.
  auto api = graph(kOid, kEmail, "refresh-1", "evil/../x");
  EXPECT_EQ(await<mail::SignInResult>([&](auto done) { api->signIn(done); }), std::unexpected(MailError::auth("bad auth URL")));
  EXPECT_EQ(unread(*api), std::unexpected(MailError::auth("bad auth URL")));
  EXPECT_TRUE(stub.requests().empty());
  // Dots within a domain name and the hyphens of a GUID are ordinary tenant text and must pass.
  EXPECT_TRUE(GraphMailAPI::isUsableTenant("contoso.onmicrosoft.com"));
  EXPECT_TRUE(GraphMailAPI::isUsableTenant("9188040d-6c67-4c5b-b112-36a304b66dad"));

  // Signing out a provider that never had a grant must still call its completion, or a caller
  // waiting for it would hang.
  auto never = graph("", "", std::nullopt);
  bool ended = false;
  never->signOut([&] { ended = true; });
  driver.runUntilIdle();
  EXPECT_TRUE(ended);
}

// --- Request core ---

TEST_F(GraphProviderTest, A401IsRetriedOnceWithAFreshToken) {
  for (const bool secondSucceeds : {true, false}) {
    SCOPED_TRACE(secondSucceeds);
    stub.reset();
    auto api = graph();
    // The planted token is fresh by the clock, so only the 401 can cause the one token request
    // counted below.
    api->setAccessTokenForTesting("old", platform::Clock::now() + 3600);
    scriptGraphToken("new");
    stub.script("GET", kInbox, HttpsStub::json(401, "{}"));
    // This second answer meets the retry. If it is a 401 again, the caller gets that status with
    // its body "no", and there is neither a third request nor a second refresh.
    stub.script("GET", kInbox, HttpsStub::json(secondSucceeds ? 200 : 401, secondSucceeds ? R"({"unreadItemCount":2})" : "no"));
    const auto result = unread(*api);
    if (secondSucceeds) EXPECT_EQ(result, 2);
    else EXPECT_EQ(result, std::unexpected(MailError::http(401, "no")));
    EXPECT_EQ(graphRequests().size(), 2u);
    EXPECT_EQ(graphTokenRequests(), 1u);
    EXPECT_EQ(lastBearer(), "Bearer new");
  }
}

TEST_F(GraphProviderTest, FailuresBecomeErrors) {
  // A 403 means a missing scope only with one of the two access codes; with another code, or a
  // body that is not JSON, it stays a plain HTTP error with its text. A body that is not valid
  // UTF-8 leaves the text empty. A 204 counts as success, so its empty body fails later, in
  // decoding.
  const struct {
    int status;
    std::string body;
    MailError expected;
  } cases[] = {
      {403, R"({"error":{"code":"ErrorAccessDenied"}})", MailError::insufficientScope()},
      {403, R"({"error":{"code":"Authorization_RequestDenied"}})", MailError::insufficientScope()},
      {403, R"({"error":{"code":"ErrorItemNotFound"}})", MailError::http(403, R"({"error":{"code":"ErrorItemNotFound"}})")},
      {403, "nope", MailError::http(403, "nope")},
      {500, "\xff\xfe", MailError::http(500, "")},
      {204, "", MailError::decode("GraphFolderCounts: ")},
      {200, "<html>", MailError::decode("GraphFolderCounts: ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    stub.reset();
    auto api = graph();
    api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
    scriptCounts(c.status, c.body);
    const auto result = unread(*api);
    ASSERT_FALSE(result.has_value());
    // For decode errors only the kind and the prefix are fixed; the detail behind the prefix is
    // not compared.
    if (c.expected.kind == MailError::Kind::decode) {
      EXPECT_EQ(result.error().kind, MailError::Kind::decode);
      EXPECT_TRUE(result.error().text.starts_with(c.expected.text)) << result.error().text;
    } else {
      EXPECT_EQ(result.error(), c.expected);
    }
  }
}

TEST_F(GraphProviderTest, BadIdsFailWithoutARequest) {
  auto api = graph();
  // As a path segment, an empty id or one made of dots would make the URL point at a different
  // resource. They are turned down before sending, with -1 because there is no HTTP status.
  for (const char* id : {"", ".", ".."}) {
    EXPECT_EQ(await<mail::MessageBytes>([&](auto done) { api->fetchRawMessage(id, done); }),
              std::unexpected(MailError::http(-1, "bad url")));
  }
  EXPECT_TRUE(stub.requests().empty());
}

// --- Actions and sending ---

TEST_F(GraphProviderTest, ActionsSendTheirBodies) {
  auto api = graph();
  api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
  // One responder answers everything with success here, so the checks rest on the last logged
  // request alone.
  stub.setResponder([](const HttpsStub::Request&) { return HttpsStub::json(200, "{}"); });
  using Action = std::function<void(mail::MailCompletion<void>)>;
  // Archive, spam and trash are all moves and differ only in the folder name they send. The slash
  // in "a/b" must become %2F, otherwise the id would split into two path segments.
  const struct {
    Action run;
    std::string method, target, body;
  } cases[] = {
      {[&](auto d) { api->markRead("a/b", d); }, "PATCH", "/v1.0/me/messages/a%2Fb", R"({"isRead":true})"},
      {[&](auto d) { api->markUnread("m", d); }, "PATCH", "/v1.0/me/messages/m", R"({"isRead":false})"},
      {[&](auto d) { api->archive("m", d); }, "POST", "/v1.0/me/messages/m/move", R"({"destinationId":"archive"})"},
      {[&](auto d) { api->reportSpam("m", d); }, "POST", "/v1.0/me/messages/m/move", R"({"destinationId":"junkemail"})"},
      {[&](auto d) { api->trash("m", d); }, "POST", "/v1.0/me/messages/m/move", R"({"destinationId":"deleteditems"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + c.body);
    EXPECT_TRUE(await<void>(c.run).has_value());
    const auto request = stub.requests().back();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(ownHeaders(request), (std::vector<std::string>{"Authorization", "Content-Type"}));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
  }

  // Raw and attachment bytes as received; "$value" stays literal.
  stub.setResponder([](const HttpsStub::Request&) { return HttpsStub::Answer{200, {}, std::string("\0\x01raw", 5)}; });
  // The answer starts with a zero byte, which is why the string above is built with its length of
  // 5. All five bytes must arrive, with no text decoding in between.
  EXPECT_EQ(await<mail::MessageBytes>([&](auto d) { api->fetchAttachment("m", "a#1", d); }),
            (mail::MessageBytes{0, 1, 'r', 'a', 'w'}));
  // The # in the id is escaped as %23, since a bare one would begin a fragment and cut off the
  // rest of the path.
  EXPECT_EQ(stub.requests().back().target, "/v1.0/me/messages/m/attachments/a%231/$value");
  EXPECT_EQ(ownHeaders(stub.requests().back()), std::vector<std::string>{"Authorization"});

  // Sending: unpadded base64url in, padded standard base64 out.
  const std::string message = "Subject: ?>\r\n\r\nhi";
  const auto sent = await<mail::SendResult>([&](auto d) { api->sendMessage(mail::Base64URL::encode(message), "conv", d); });
  ASSERT_TRUE(sent.has_value());
  // The new message's id is not known after sending, so it stays empty, and the thread is the one
  // the caller passed in.
  EXPECT_EQ(sent->id, "");
  EXPECT_EQ(sent->threadId, "conv");
  EXPECT_EQ(stub.requests().back().target, "/v1.0/me/sendMail");
  EXPECT_EQ(stub.requests().back().header("Content-Type"), "text/plain");
  EXPECT_EQ(stub.requests().back().body, "U3ViamVjdDogPz4NCg0KaGk=");
  // Counted again because a payload that cannot be decoded must fail before a request is made.
  const std::size_t before = stub.requests().size();
  EXPECT_EQ(await<mail::SendResult>([&](auto d) { api->sendMessage("not base64!", std::nullopt, d); }),
            std::unexpected(MailError::decode("send: bad base64url payload")));
  EXPECT_EQ(stub.requests().size(), before);
}

// --- Reading ---

TEST_F(GraphProviderTest, ListingsAskInOrderAndComeBackNewestFirst) {
  auto api = graph();
  api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
  // The server's order is old, a, b, yet the caller must get a, b, old. The provider sorts by date
  // itself, and a and b, which share one instant, keep the order in which they came.
  const std::string list = R"({"value":[
    {"id":"old","receivedDateTime":"2024-01-01T00:00:00Z"},
    {"id":"a","receivedDateTime":"2024-02-01T00:00:00Z","isRead":false},
    {"id":"b","receivedDateTime":"2024-02-01T00:00:00Z"}]})";
  stub.setResponder([&](const HttpsStub::Request&) { return HttpsStub::json(200, list); });
  // value() throws when the listing failed, so an error ends the test here and is not mistaken for
  // an empty list.
  const auto ids = [](const MailResult<std::vector<mail::Envelope>>& result) {
    std::vector<std::string> out;
    for (const auto& envelope : result.value()) out.push_back(envelope.id);
    return out;
  };
  const auto unreadList = await<std::vector<mail::Envelope>>([&](auto d) { api->listUnread(25, d); });
  EXPECT_EQ(ids(unreadList), (std::vector<std::string>{"a", "b", "old"}));
  EXPECT_EQ(unreadList->front().accountId, std::string("outlook:") + kOid);
  // 2024-01-01T00:00:00Z counted from 2001-01-01 UTC (`date -u -d ... +%s` less 978307200).
  EXPECT_EQ(unreadList->back().date, 725760000.0);
  auto request = stub.requests().back();
  EXPECT_EQ(request.path(), kInbox + "/messages");
  // The pairs are compared in order, with $filter ahead of $top and $orderby.
  EXPECT_EQ(queryItems(request.target.substr(request.target.find('?') + 1)),
            (std::vector<std::pair<std::string, std::string>>{{"$filter", "isRead eq false"},
                                                              {"$top", "25"},
                                                              {"$orderby", "receivedDateTime desc"},
                                                              {"$select", GraphMailAPI::kEnvelopeFields}}));
  (void)await<std::vector<mail::Envelope>>([&](auto d) { api->listInbox(25, d); });
  request = stub.requests().back();
  // The inbox listing takes read messages too, so it has no $filter and $top comes first.
  EXPECT_EQ(queryItems(request.target.substr(request.target.find('?') + 1)).front().first, "$top");

  // The characters &, #, + and % each have a meaning in a query string. That queryItems gives back
  // the same text shows they were encoded on the way out.
  EXPECT_TRUE(await<std::vector<mail::Envelope>>([&](auto d) { api->search("a&b #c+\"d\" 100%", 5, d); }).has_value());
  request = stub.requests().back();
  EXPECT_EQ(request.path(), "/v1.0/me/messages");
  // A search sends no $orderby, unlike the listings. The whole phrase is wrapped in one pair of
  // quotes.
  EXPECT_EQ(queryItems(request.target.substr(request.target.find('?') + 1)),
            (std::vector<std::pair<std::string, std::string>>{
                {"$search", "\"a&b #c+\"d\" 100%\""}, {"$top", "5"}, {"$select", GraphMailAPI::kEnvelopeFields}}));
  // Only the search adds ConsistencyLevel, and it must be named after Authorization for this
  // ordered comparison to hold.
  EXPECT_EQ(ownHeaders(request), (std::vector<std::string>{"Authorization", "ConsistencyLevel"}));
  EXPECT_EQ(request.header("ConsistencyLevel"), "eventual");

  // An answer without a value field means no messages, not a failure.
  stub.setResponder([](const HttpsStub::Request&) { return HttpsStub::json(200, "{}"); });
  const auto none = await<std::vector<mail::Envelope>>([&](auto d) { api->listInbox(5, d); });
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

TEST_F(GraphProviderTest, TheProfileIsAskedOnlyWithoutAnAddress) {
  auto known = graph();
  EXPECT_EQ(await<mail::GmailProfile>([&](auto d) { known->getProfile(d); })->emailAddress, kEmail);
  // A provider that knows its address answers by itself, without even asking for a token.
  EXPECT_TRUE(stub.requests().empty());
  const struct {
    const char* body;
    const char* address;
  } cases[] = {{R"({"mail":"m@x.org","userPrincipalName":"u@x.org"})", "m@x.org"}, {R"({"userPrincipalName":"u@x.org"})", "u@x.org"}};
  for (const auto& c : cases) {
    // An empty address makes the provider ask. The mail field wins when both are given, and
    // userPrincipalName stands in when it is absent.
    auto api = graph("k", "");
    api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
    stub.script("GET", kMe, HttpsStub::json(200, c.body));
    EXPECT_EQ(await<mail::GmailProfile>([&](auto d) { api->getProfile(d); })->emailAddress, c.address);
    // The answer is also kept in the provider, so email() now gives the address.
    EXPECT_EQ(api->email(), c.address);
    stub.reset();
  }
}

TEST_F(GraphProviderTest, ReplyHeadersAskForTheirFields) {
  auto api = graph();
  api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
  stub.script("GET", "/v1.0/me/messages/m",
              HttpsStub::json(200, R"({"id":"m","conversationId":"c","subject":"Hi","from":{"emailAddress":{"name":"Ann","address":"a@x.org"}},
                                       "replyTo":[],"internetMessageHeaders":[{"name":"References","value":"<r>"}]})"));
  const auto headers = await<mail::ReplyHeaders>([&](auto d) { api->fetchHeadersForReply("m", d); });
  ASSERT_TRUE(headers.has_value());
  EXPECT_EQ(headers->threadId, "c");
  EXPECT_EQ(headers->from, "Ann <a@x.org>");
  // The answer holds an empty replyTo list, which must read as no reply address, so that a reply
  // can go to the sender.
  EXPECT_EQ(headers->replyTo, std::nullopt);
  EXPECT_EQ(headers->references, "<r>");
  // Compared after decoding, so the test fixes the fields and their order but not how "$" and the
  // commas are escaped.
  EXPECT_EQ(gmailtest::percentDecoded(stub.requests().back().target),
            "/v1.0/me/messages/m?$select=conversationId,internetMessageId,subject,from,toRecipients,ccRecipients,replyTo,"
            "internetMessageHeaders");
}

TEST_F(GraphProviderTest, FullMessagesEmbedInlineImagesWithinTheirLimits) {
  const auto image = [](std::size_t size) { return HttpsStub::Answer{200, {}, std::string(size, 'x')}; };
  // The first case shows that a refused image costs nothing: 6,000,000 bytes are too many for one
  // image, yet 4,000,000 + 4,000,000 + 100 still fit. In the second the first two images use
  // 8,000,000, and the third would bring the total to 12,000,000, so its cid link stays. Keep the
  // sizes on their sides if the limits change.
  const struct {
    const char* name;
    std::vector<std::size_t> sizes;
    std::vector<bool> embedded;
    std::size_t duplicateFetches;
  } cases[] = {
      // The first copy of img0 is too large; its later, small copy is fetched and embedded.
      {"a too big image leaves room for later ones", {6'000'000, 4'000'000, 4'000'000}, {true, true, true}, 1},
      {"the budget runs out", {4'000'000, 4'000'000, 4'000'000}, {true, true, false}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stub.reset();
    auto api = graph();
    api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
    std::string html = "<p>";
    std::string list = R"({"value":[)";
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      const std::string n = std::to_string(i);
      html += "<img src=\"cid:img" + n + "\">";
      // The content id is in angle brackets here, as in a mail header, while the body names it
      // without them. The two must still be matched.
      list += R"({"id":"a)" + n + R"(","contentType":"image/png","isInline":true,"contentId":"<img)" + n + R"(>"},)";
      stub.script("GET", "/v1.0/me/messages/m/attachments/a" + n + "/$value", image(c.sizes[i]));
    }
    // A duplicate content id is fetched only while its image is not embedded yet; an image the
    // body never names is not fetched.
    list += R"({"id":"dup","isInline":true,"contentId":"img0"},{"id":"lonely","isInline":true,"contentId":"nobody"}]})";
    stub.script("GET", "/v1.0/me/messages/m/attachments/dup/$value", image(100));
    // hasAttachments is false although there are inline images, as Graph does not count those. The
    // cid links in the body must be enough to make the provider ask for the list.
    stub.script("GET", "/v1.0/me/messages/m",
                HttpsStub::json(200, mail::MailJson::Json{{"id", "m"}, {"hasAttachments", false},
                                                          {"body", {{"contentType", "HTML"}, {"content", html}}}}
                                         .dump()));
    stub.script("GET", "/v1.0/me/messages/m/attachments", HttpsStub::json(200, list));
    const auto full = await<mail::GmailFullMessage>([&](auto d) { api->fetchFullMessage("m", d); });
    ASSERT_TRUE(full.has_value());
    ASSERT_TRUE(full->bodyHTML.has_value());
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      // An embedded image has its link replaced by the data, so the cid text is gone; one left out
      // keeps it.
      EXPECT_EQ(full->bodyHTML->find("cid:img" + std::to_string(i)) == std::string::npos, c.embedded[i]) << i;
    }
    // In the first case img0 is still missing after its large copy was refused, so the duplicate
    // is fetched once. In the second img0 is already embedded and the duplicate is skipped.
    EXPECT_EQ(requestsTo("/v1.0/me/messages/m/attachments/dup/$value").size(), c.duplicateFetches);
    EXPECT_EQ(requestsTo("/v1.0/me/messages/m/attachments/lonely/$value").size(), 0u);
    // Embedding does not shorten the attachment list: the three images, the duplicate and the
    // unnamed one are all there, five in total.
    EXPECT_EQ(full->attachments.size(), c.sizes.size() + 2);
  }

  // A failing attachment list leaves the message without attachments; a plain body stays text.
  stub.reset();
  auto api = graph();
  api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
  stub.script("GET", "/v1.0/me/messages/p",
              HttpsStub::json(200, R"({"id":"p","hasAttachments":true,"body":{"contentType":"Text","content":"hi"}})"));
  // The message itself was read, so a 500 for its attachments must not fail the whole call.
  stub.script("GET", "/v1.0/me/messages/p/attachments", HttpsStub::json(500, "down"));
  const auto plain = await<mail::GmailFullMessage>([&](auto d) { api->fetchFullMessage("p", d); });
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->bodyText, "hi");
  EXPECT_EQ(plain->bodyHTML, std::nullopt);
  EXPECT_TRUE(plain->attachments.empty());
}

// Only "html" and "text" name a body; the sender's text stays even when empty; an inline image
// whose id cannot be one path segment is skipped without a request.
TEST_F(GraphProviderTest, FullMessagesReadOnlyTheTwoBodyTypesAndRefuseBadImageIds) {
  // The type is matched without regard to case, as TEXT and Html show. A body of another type, or
  // with no type at all, fills neither field, even though it has content.
  const struct {
    mail::MailJson::Json body;
    std::optional<std::string> html, text;
  } cases[] = {
      {{{"contentType", "TEXT"}, {"content", "hi"}}, std::nullopt, "hi"},
      {{{"contentType", "Html"}, {"content", "<b>hi</b>"}}, "<b>hi</b>", std::nullopt},
      {{{"contentType", "rtf"}, {"content", "hi"}}, std::nullopt, std::nullopt},
      {{{"content", "hi"}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    stub.reset();
    auto api = graph();
    api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
    stub.script("GET", "/v1.0/me/messages/m",
                HttpsStub::json(200, mail::MailJson::Json{{"id", "m"}, {"body", c.body}}.dump()));
    const auto full = await<mail::GmailFullMessage>([&](auto d) { api->fetchFullMessage("m", d); });
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->bodyHTML, c.html);
    EXPECT_EQ(full->bodyText, c.text);
    EXPECT_EQ(full->fromFull, std::optional<std::string>("")) << "no sender: an empty text, kept";
  }

  stub.reset();
  auto api = graph();
  api->setAccessTokenForTesting("t", platform::Clock::now() + 3600);
  stub.script("GET", "/v1.0/me/messages/m",
              HttpsStub::json(200, R"({"id":"m","body":{"contentType":"html","content":"<img src=\"cid:pic\">"}})"));
  // Two attachments claim the same content id. The first has "..", which cannot be used in a path,
  // so it must be passed over without ending the search, and the second must supply the image.
  stub.script("GET", "/v1.0/me/messages/m/attachments",
              HttpsStub::json(200, R"({"value":[{"id":"..","isInline":true,"contentId":"pic"},)"
                                   R"({"id":"ok","isInline":true,"contentId":"pic","contentType":"image/png"}]})"));
  stub.script("GET", "/v1.0/me/messages/m/attachments/ok/$value", HttpsStub::Answer{200, {}, "PNG"});
  const auto full = await<mail::GmailFullMessage>([&](auto d) { api->fetchFullMessage("m", d); });
  ASSERT_TRUE(full.has_value());
  ASSERT_TRUE(full->bodyHTML);
  EXPECT_EQ(full->bodyHTML->find("cid:pic"), std::string::npos) << "the usable copy is embedded";
  // Checks each request that was sent, so a bad id shows up even if the image was embedded in the
  // end: it would leave an empty or a ".." segment in the path.
  for (const auto& request : stub.requests()) {
    EXPECT_EQ(request.target.find("/attachments//"), std::string::npos) << request.target;
    EXPECT_EQ(request.target.find("/attachments/../"), std::string::npos) << request.target;
  }
  EXPECT_EQ(requestsTo("/v1.0/me/messages/m/attachments/ok/$value").size(), 1u);
}

}  // namespace
