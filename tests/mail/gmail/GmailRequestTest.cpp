/*
 * Runs the Gmail provider against a local HTTPS stub and checks both what it sends and what it
 * makes of the answers. A test scripts the stub first, then starts an operation through await,
 * which hands back what the callback received, and finally inspects the recorded requests. The
 * stub and the googleOrigins setting belong to the fixture, so a test that goes through several
 * situations calls stub.reset() between them.
 */
#include "tests/mail/support/GmailStubWorld.h"

#include <gtest/gtest.h>

using namespace gmailtest;
using mail::GmailAPI;
using mail::GmailProfile;
using mail::MailError;
using mail::MailResult;

namespace {

class GmailRequestTest : public GmailStubWorld {};

// These bodies have names because the same text is needed more than once: as the scripted answer,
// inside the expected error, or in the separate test of isInsufficientScope.
const std::string kDenied = R"({"error":{"code":403,"status":"PERMISSION_DENIED","message":"Request had insufficient authentication scopes."}})";
const std::string kMixedList = R"({"error":{"errors":[{"reason":"insufficientPermissions"},"x"]}})";
const std::string kForbidden = R"({"error":{"code":403,"errors":[{"reason":"forbidden"}],"status":"FORBIDDEN"}})";

// A 401 leads to one token refresh and one repeat of the request, and the second answer is final
// whatever it is. The other error statuses are reported at once, and a 403 is first checked for
// being a scope refusal.
TEST_F(GmailRequestTest, EveryAnswerBecomesABodyOrOneError) {
  const auto ok = HttpsStub::json(200, R"({"emailAddress":"ann@example.com"})");
  const struct {
    const char* name;
    std::vector<HttpsStub::Answer> answers;  // the profile's, in order
    std::vector<HttpsStub::Answer> tokens;   // the token endpoint's, in order
    std::optional<MailError> error;
    std::size_t profileRequests;
    std::size_t tokenRequests;
  } cases[] = {
      {"a success", {ok}, {}, std::nullopt, 1, 1},
      {"401, then a success after one refresh", {HttpsStub::json(401, "stale"), ok}, {}, std::nullopt, 2, 2},
      {"401 twice", {HttpsStub::json(401, "stale"), HttpsStub::json(401, "still")}, {}, MailError::http(401, "still"), 2, 2},
      {"401 while the grant was revoked: no second request",
       {HttpsStub::json(401, "stale"), ok},
       {HttpsStub::json(200, R"({"access_token":"a","expires_in":3600})"), HttpsStub::json(400, R"({"error":"invalid_grant"})")},
       MailError::notSignedIn(), 1, 2},
      {"403 with the status of a scope refusal", {HttpsStub::json(403, kDenied)}, {}, MailError::insufficientScope(), 1, 1},
      {"403 with a scope reason",
       {HttpsStub::json(403, R"({"error":{"errors":[{"domain":"global"},{"reason":"insufficientPermissions"}]}})")},
       {}, MailError::insufficientScope(), 1, 1},
      {"403 of another kind", {HttpsStub::json(403, kForbidden)}, {}, MailError::http(403, kForbidden), 1, 1},
      {"403 that is not JSON", {HttpsStub::json(403, "<html>no</html>")}, {}, MailError::http(403, "<html>no</html>"), 1, 1},
      // A list that is not all objects is not Google's error list, even with a scope reason in it.
      {"403 whose error list holds a value that is no object",
       {HttpsStub::json(403, kMixedList)}, {}, MailError::http(403, kMixedList), 1, 1},
      {"403 after a 401 is judged alike", {HttpsStub::json(401, ""), HttpsStub::json(403, kDenied)}, {},
       MailError::insufficientScope(), 2, 2},
      {"500, not retried", {HttpsStub::json(500, "oops")}, {}, MailError::http(500, "oops"), 1, 1},
      {"an error body that is not UTF-8", {HttpsStub::json(502, "\xc3\x28")}, {}, MailError::http(502, ""), 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stub.reset();
    for (const auto& answer : c.answers) scriptGet("profile", answer);
    // One scripted token answer has to serve more than one request: the rows that expect two token
    // requests without listing answers depend on the stub giving it again.
    if (c.tokens.empty()) {
      stub.script("POST", "/token", HttpsStub::json(200, R"({"access_token":"a","expires_in":3600})"));
    }
    for (const auto& token : c.tokens) stub.script("POST", "/token", token);
    // Each row gets a new provider without an access token, so the first token request is part of
    // every count. A 401 then adds the refresh, which makes two.
    auto api = provider();
    const auto result = await<GmailProfile>([&](auto done) { api->getProfile(done); });
    if (c.error) {
      // The error carries the server's body as text. Bytes that are not valid UTF-8, as in the 502
      // row, are reported as an empty text while the status is kept.
      EXPECT_EQ(result, std::unexpected(*c.error));
    } else {
      ASSERT_TRUE(result.has_value()) << ::testing::PrintToString(result.error());
      EXPECT_EQ(result->emailAddress, kEmail);
    }
    const auto profiles = requestsTo(std::string(kMe) + "profile");
    EXPECT_EQ(profiles.size(), c.profileRequests);
    EXPECT_EQ(tokenRequests(), c.tokenRequests);
    // The repeat after a 401 is checked like the first request, so it too must be a GET with the
    // bearer token. A GET has no body and therefore no Content-Type.
    for (const auto& request : profiles) {
      EXPECT_EQ(request.method, "GET");
      EXPECT_EQ(request.header("Authorization"), "Bearer a");
      EXPECT_FALSE(request.header("Content-Type").has_value());
    }
  }
}

TEST_F(GmailRequestTest, AnEmptySuccessAndAnUnreadableProfile) {
  auto api = provider("", "");
  scriptToken("a");
  // An operation that returns nothing must accept a 204 with an empty body; trying to decode that
  // body would turn a success into an error.
  stub.script("POST", std::string(kMe) + "messages/m1/modify", HttpsStub::Answer{204, {}, "", false});
  EXPECT_TRUE(await<void>([&](auto done) { api->markRead("m1", done); }).has_value());

  // An answer without the address is a decode failure whose text names the missing key, and the
  // provider's own address stays empty.
  scriptGet("profile", HttpsStub::json(200, R"({"messagesTotal":4})"));
  const auto missing = await<GmailProfile>([&](auto done) { api->getProfile(done); });
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, MailError::Kind::decode);
  EXPECT_TRUE(missing.error().text.starts_with("GmailProfile: ")) << missing.error().text;
  EXPECT_NE(missing.error().text.find("emailAddress"), std::string::npos);
  EXPECT_EQ(api->email(), "");
}

TEST_F(GmailRequestTest, TheProfileFillsOnlyAnEmptyAddress) {
  scriptToken("a");
  scriptGet("profile", HttpsStub::json(200, R"({"emailAddress":"new@example.com","messagesTotal":10,"threadsTotal":7})"));
  for (const std::string email : {"", "old@example.com"}) {
    auto api = provider(kSub, email);
    const auto profile = await<GmailProfile>([&](auto done) { api->getProfile(done); });
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->messagesTotal, 10);
    EXPECT_EQ(profile->threadsTotal, 7);
    EXPECT_EQ(api->email(), email.empty() ? "new@example.com" : email);
  }
}

TEST_F(GmailRequestTest, AScopeRefusalIsReadFromGooglesErrorObject) {
  const struct {
    std::string body;
    bool refusal;
  } cases[] = {
      {kDenied, true},
      {R"({"error":{"errors":[{"reason":"ACCESS_TOKEN_SCOPE_INSUFFICIENT"}]}})", true},
      {R"({"error":{"errors":[{"reason":7},{"reason":"insufficientPermissions"}]}})", true},
      {R"({"error":{"status":"PERMISSION_DENIED_LATER"}})", false},
      {R"({"error":{"errors":[{"reason":"rateLimitExceeded"}]}})", false},
      {R"({"error":{"errors":{"reason":"insufficientPermissions"}}})", false},
      {R"({"error":{"errors":[{"reason":"insufficientPermissions"},7]}})", false},
      {R"({"error":{"errors":[null,{"reason":"insufficientPermissions"}]}})", false},
      {R"({"error":{"errors":[["insufficientPermissions"]]}})", false},
      {R"({"error":"PERMISSION_DENIED"})", false},
      {R"({"status":"PERMISSION_DENIED"})", false},
      {R"([{"error":{"status":"PERMISSION_DENIED"}}])", false},
      {"", false},
      {"not json", false},
      {std::string(100000, '['), false},
  };
  // The status has to match exactly, so PERMISSION_DENIED_LATER does not count. In the errors list
  // an object with a numeric reason is passed over, but any element that is no object voids the
  // whole list. Malformed input, including 100000 open brackets, has to give false; the substr
  // keeps that row from flooding the failure message.
  for (const auto& c : cases) {
    EXPECT_EQ(GmailAPI::isInsufficientScope(c.body), c.refusal) << c.body.substr(0, 80);
  }
}

TEST_F(GmailRequestTest, IdsTravelAsExactlyOnePathSegment) {
  auto api = provider();
  scriptToken("a");
  // The responder answers any path, so a wrongly built address would still be recorded and fail
  // the comparisons below.
  stub.setResponder([](const HttpsStub::Request&) { return HttpsStub::json(200, R"({"id":"x","threadId":"t"})"); });
  // The id holds the characters that could end a path segment or start an escape. They become %2F,
  // %3F, %23, %25 and %20, while dots inside a longer id stay.
  EXPECT_TRUE(await<void>([&](auto done) { api->trash("a/b?c#d%e f..", done); }).has_value());
  EXPECT_TRUE(await<void>([&](auto done) { api->archive("../labels", done); }).has_value());
  (void)await<mail::ReplyHeaders>([&](auto done) { api->fetchHeadersForReply("x/../../profile", done); });
  (void)await<mail::MessageBytes>([&](auto done) { api->fetchAttachment("m?1", "att/2", done); });
  const auto requests = gmailRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].target, std::string(kMe) + "messages/a%2Fb%3Fc%23d%25e%20f../trash");
  EXPECT_EQ(requests[1].target, std::string(kMe) + "messages/..%2Flabels/modify");
  // The path is compared without the query here, while the other three requests are compared by
  // their full target.
  EXPECT_EQ(requests[2].path(), std::string(kMe) + "messages/x%2F..%2F..%2Fprofile");
  EXPECT_EQ(requests[3].target, std::string(kMe) + "messages/m%3F1/attachments/att%2F2");

  // Ids that would name another resource form no address, and nothing is sent.
  stub.reset();
  // Percent-encoding cannot defuse these three: an empty segment vanishes, and . and .. are
  // resolved as path steps by URL rules. They are refused before a request is made, with status -1
  // because no server answered.
  for (const std::string id : {"", ".", ".."}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(await<void>([&](auto done) { api->markUnread(id, done); }), std::unexpected(MailError::http(-1, "bad url")));
    EXPECT_EQ(await<mail::ReplyHeaders>([&](auto done) { api->fetchHeadersForReply(id, done); }),
              std::unexpected(MailError::http(-1, "bad url")));
    EXPECT_EQ(await<mail::MessageBytes>([&](auto done) { api->fetchAttachment("m1", id, done); }),
              std::unexpected(MailError::http(-1, "bad url")));
  }
  EXPECT_TRUE(stub.requests().empty());
}

TEST_F(GmailRequestTest, SearchTextTravelsOnlyAsAQueryValue) {
  auto api = provider();
  scriptToken("a");
  scriptGet("messages", HttpsStub::json(200, R"({"resultSizeEstimate":0})"));
  // The text holds the characters that would end a value or split the query if they went out
  // unescaped, such as &, #, = and %.
  const std::string text = "from:bob@example.com subject:\"a & b\" #tag ?x=1 100%/..";
  const auto found = await<std::vector<mail::Envelope>>([&](auto done) { api->search(text, 5, done); });
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->empty());
  const auto requests = gmailRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path(), std::string(kMe) + "messages");
  const auto items = queryItems(requests[0].target.substr(requests[0].target.find('?') + 1));
  // Comparing the full list of decoded pairs, in order, would reveal an extra or a split parameter
  // as well as a damaged search text.
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"q", text}, {"maxResults", "5"}}));
}

TEST_F(GmailRequestTest, OnlyAServerInsideTheTrustAnchorIsReached) {
  // Reached by name as well as by address.
  const std::string byName = "https://localhost" + stub.origin().substr(stub.origin().rfind(':'));
  googleOrigins = mail::MailServiceHosts::GoogleOrigins{byName, byName, byName};
  scriptGet("profile", HttpsStub::json(200, R"({"emailAddress":"ann@example.com"})"));
  scriptToken("a");
  auto named = provider();
  EXPECT_TRUE(await<GmailProfile>([&](auto done) { named->getProfile(done); }).has_value());

  stub.reset();
  googleOrigins = mail::MailServiceHosts::GoogleOrigins{stub.origin(), stub.origin(), stub.origin()};
  HttpsStub other;  // its own test CA, which the client now trusts instead
  // From here on the client trusts the other stub's CA, so the certificate of the stub it talks to
  // no longer leads to a trusted root. The address is right, and just the trust is missing.
  posix::HttpClient::setTrustedCAFileForTesting(other.caFile());
  auto api = provider();
  scriptToken("a");
  const auto result = await<GmailProfile>([&](auto done) { api->getProfile(done); });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, MailError::Kind::http);
  EXPECT_EQ(result.error().status, -1);
  // The connection has to fail during the TLS handshake, before any request and thus any token
  // leaves the client. Status -1 marks a failure without an HTTP answer.
  EXPECT_TRUE(stub.requests().empty());
  EXPECT_TRUE(other.requests().empty());
  // A failed connection says nothing about the grant, so the refresh token must be kept for a
  // later attempt.
  EXPECT_TRUE(api->holdsRefreshTokenForTesting());
}

}  // namespace
