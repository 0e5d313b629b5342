/*
 * Checks the small building blocks of an OAuth sign-in, each on its own and without network or
 * simulated world. They follow the flow: random state and PKCE values go out, the redirect's
 * request line is read and judged against the state, form fields are encoded, and the ID token's
 * payload is decoded. Malformed input is expected to give an empty result or an error value, not
 * an exception. Two helpers at the top, for the URL-safe alphabet and for decoded text, serve
 * several tests.
 */
#include "mail/auth/ConstantTimeEquals.h"
#include "mail/auth/IDTokenClaims.h"
#include "mail/auth/OAuthRedirect.h"
#include "mail/auth/PKCE.h"
#include "mail/auth/RandomURLSafe.h"
#include "mail/message/Base64URL.h"
#include "mail/rest/FormURLEncode.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Also fails on "=", so it proves that encoded text carries no padding. Empty text passes.
bool isBase64URLText(const std::string& text) {
  return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

// Keeps refused input (nullopt) apart from input that decodes to nothing (an empty string).
std::optional<std::string> decodedText(std::string_view text) {
  const auto bytes = mail::Base64URL::decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(PKCE, LengthsAlphabetAndTheS256Challenge) {
  const auto first = mail::PKCE::generate();
  const auto second = mail::PKCE::generate();
  // Unpadded Base64 takes one letter for every 6 bits, rounded up: 64 bytes give 86 letters, and
  // the 32 bytes of a SHA-256 digest give 43.
  EXPECT_EQ(first.verifier.size(), 86u);
  EXPECT_EQ(first.challenge.size(), 43u);
  EXPECT_TRUE(isBase64URLText(first.verifier)) << first.verifier;
  EXPECT_TRUE(isBase64URLText(first.challenge)) << first.challenge;
  EXPECT_NE(first.verifier, second.verifier);
  EXPECT_EQ(first.challenge, mail::PKCE::challengeFor(first.verifier));
  // The worked example of the PKCE standard.
  EXPECT_EQ(mail::PKCE::challengeFor("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // The argument counts random bytes, not letters: 32 bytes become 43 letters, and a single byte
  // already needs 2.
  const std::string state = mail::randomURLSafe(32);
  EXPECT_EQ(state.size(), 43u);
  EXPECT_TRUE(isBase64URLText(state));
  EXPECT_EQ(mail::randomURLSafe(0), "");
  EXPECT_EQ(mail::randomURLSafe(1).size(), 2u);
}

TEST(Base64URL, DecodesUnpaddedTextAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  // "-_8" stands for the values 62, 63 and 60, in bits 111110 111111 111100. The first 16 bits are
  // the bytes fb and ff, and the last two are dropped. Padding is accepted at the end even when it
  // is one sign short, as in "YQ=", but not in the middle.
  const Case cases[] = {
      {"", ""},
      {"YQ", "a"},          // 2 mod 4
      {"YWI", "ab"},        // 3 mod 4
      {"YWJj", "abc"},
      {"YQ==", "a"},        // padding may be given
      {"YQ=", "a"},
      {"-_8", "\xfb\xff"},  // the two URL-safe letters
      {"Y", std::nullopt},  // no encoder writes 1 mod 4
      {"YW I", std::nullopt},
      {"YQ\n", std::nullopt},
      {" YQ", std::nullopt},
      {"YQ!", std::nullopt},
      {"Y=Q", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decodedText(c.text), c.bytes);
  }
  const std::string all = [] {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
  }();
  // Lengths 0 to 7 cover each remainder modulo 3, and so each form of the last group. The slices
  // end just below byte 250, so for length 7 they hold bytes 243 to 249, which are not ASCII.
  for (std::size_t length = 0; length < 8; ++length) {
    const std::string encoded = mail::Base64URL::encode(std::string_view(all).substr(250 - length, length));
    EXPECT_TRUE(isBase64URLText(encoded)) << encoded;
    EXPECT_EQ(decodedText(encoded), all.substr(250 - length, length));
  }
}

TEST(FormURLEncode, OnlyUnreservedASCIIStaysAsItIs) {
  // A space becomes %20, not the "+" often seen in form data. "&" and "=" inside a value must be
  // escaped, or they would read as separators.
  EXPECT_EQ(mail::formURLEncode({{"value", "a b&c=d"}}), "value=a%20b%26c%3Dd");
  EXPECT_EQ(mail::formURLEncode({{"k", "-._~AZaz09"}}), "k=-._~AZaz09");
  EXPECT_EQ(mail::formURLEncode({{"k", "+/%?#"}}), "k=%2B%2F%25%3F%23");
  // Letters outside ASCII are escaped byte by byte, upper-case hex.
  EXPECT_EQ(mail::formURLEncode({{"naïve", "é\xe2\x82\xac"}}), "na%C3%AFve=%C3%A9%E2%82%AC");
  // Fields keep the order given, and an empty value still writes its "=".
  EXPECT_EQ(mail::formURLEncode({{"grant_type", "authorization_code"}, {"code", "4/0A"}, {"empty", ""}}),
            "grant_type=authorization_code&code=4%2F0A&empty=");
  EXPECT_EQ(mail::formURLEncode({}), "");
}

// Checks the answers, not the time taken to reach them.
TEST(ConstantTimeEquals, ComparesBytes) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  // The strings with a zero byte are given a length of 3. Built from the bare literal, both would
  // stop at "a" and compare equal, so the case would prove nothing.
  const Case cases[] = {
      {"", "", true},
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "ab", false},  // a prefix is not equal
      {"", "a", false},
      {std::string("a\0b", 3), std::string("a\0c", 3), false},
      {"\xc3\xa9", "e\xcc\x81", false},  // same letter, other bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mail::constantTimeEquals(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // Swapping the arguments must not change the answer, which matters when one is a prefix of the
    // other.
    EXPECT_EQ(mail::constantTimeEquals(c.b, c.a), c.equal);
  }
}

TEST(IDTokenClaims, ThreePiecesAndASubject) {
  // The last piece of these tokens is plain filler, not a real signature, so the decoder is
  // expected to read claims without verifying them.
  const auto piece = [](const std::string& json) { return mail::Base64URL::encode(json); };
  const std::string header = piece(R"({"alg":"RS256"})");
  const std::string full = piece(R"({"sub":"1234","email":"ann@example.com","aud":"x"})");
  struct Case {
    const char* name;
    std::string token;
    std::optional<mail::IDTokenClaims> claims;
  };
  // Empty pieces are not counted, so a token ending in a dot has two pieces and is refused. A
  // missing or null email is fine, but one of the wrong type spoils the token even when sub is
  // good.
  const std::vector<Case> cases = {
      {"sub and email", header + "." + full + ".sig", mail::IDTokenClaims{"1234", "ann@example.com"}},
      {"no email", header + "." + piece(R"({"sub":"1234"})") + ".sig", mail::IDTokenClaims{"1234", std::nullopt}},
      {"null email", header + "." + piece(R"({"sub":"1234","email":null})") + ".sig",
       mail::IDTokenClaims{"1234", std::nullopt}},
      {"no sub", header + "." + piece(R"({"email":"ann@example.com"})") + ".sig", std::nullopt},
      {"numeric sub", header + "." + piece(R"({"sub":1234})") + ".sig", std::nullopt},
      {"email of the wrong type", header + "." + piece(R"({"sub":"1","email":true})") + ".sig", std::nullopt},
      {"two pieces", header + "." + full, std::nullopt},
      {"four pieces", header + "." + full + ".sig.more", std::nullopt},
      {"an empty signature leaves two pieces", header + "." + full + ".", std::nullopt},
      {"a payload that is not base64url", header + ".e30!.sig", std::nullopt},
      {"a payload that is not an object", header + "." + piece("[1]") + ".sig", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mail::decodeIDTokenClaims(c.token), c.claims);
  }
}

TEST(OAuthRedirect, ReadsTheRequestLineOfAnyBytes) {
  struct Case {
    const char* name;
    std::string request;
    mail::OAuthRedirect expected;
  };
  // Takes code, state and error in that order. {} means the item has no value, while "" means it
  // was given with an empty one; the cases below depend on the difference.
  const auto items = [](std::optional<std::string> code, std::optional<std::string> state,
                        std::optional<std::string> error = std::nullopt) {
    return mail::OAuthRedirect{std::move(code), std::move(state), std::move(error)};
  };
  // Percent escapes are decoded but "+" stays, so "4%2F0A+b%20c" gives "4/0A+b c". Damage has two
  // reaches: a raw byte that is not UTF-8, a broken escape or a forbidden character voids the
  // whole target, while a well-formed escape such as %FF costs just its own item. The first item
  // of a name counts even without a value, so "code&code=two" gives no code.
  const std::vector<Case> cases = {
      {"a browser's redirect", "GET /?state=s1&code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", items("abc", "s1")},
      {"percent-decoded, plus kept", "GET /cb?code=4%2F0A+b%20c&state=%73%31 HTTP/1.1\r\n", items("4/0A+b c", "s1")},
      {"the first item of a name wins", "GET /?code=one&code=two&state=s HTTP/1.1\r\n", items("one", "s")},
      {"an item without = has no value and still comes first", "GET /?code&code=two HTTP/1.1\r\n", items({}, {})},
      {"an empty value is a value", "GET /?error=&state= HTTP/1.1\r\n", items({}, "", "")},
      {"any path", "GET /some/where?error=access_denied HTTP/1.1\r\n", items({}, {}, "access_denied")},
      {"several spaces between the parts", "GET    /?code=c&state=s   HTTP/1.1\r\n", items("c", "s")},
      {"no CR LF at all", "GET /?code=c&state=s", items("c", "s")},
      {"only the request line counts", "GET / HTTP/1.1\r\nX: /?code=c&state=s\r\n", items({}, {})},
      {"only a method", "GET\r\n", items({}, {})},
      {"nothing", "", items({}, {})},
      {"not UTF-8", "GET /?code=c&state=s \xff\r\n", items({}, {})},
      {"a broken escape spoils the target", "GET /?code=c%zz&state=s HTTP/1.1\r\n", items({}, {})},
      {"a character no URL holds", "GET /?code=c&state=s<x> HTTP/1.1\r\n", items({}, {})},
      {"a fragment ends the query", "GET /?code=c#&state=s HTTP/1.1\r\n", items("c", {})},
      {"an escape that is not UTF-8 gives no value", "GET /?code=%FF&state=s HTTP/1.1\r\n", items({}, "s")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mail::OAuthRedirect::fromRequest(c.request), c.expected);
  }
}

TEST(OAuthRedirect, ErrorThenStateThenCode) {
  using mail::OAuthError;
  struct Case {
    const char* name;
    mail::OAuthRedirect redirect;
    const char* expectedState;
    std::expected<std::string, OAuthError> result;
  };
  // The second case fails all three checks and must report the server's error, which shows that
  // the error is looked at first. The last case needs a rule beyond comparing: "" equals "", yet
  // an empty state must be refused, or a redirect without a real state could pass.
  const std::vector<Case> cases = {
      {"the code", {"abc", "s1", {}}, "s1", "abc"},
      {"an error before a wrong state and no code", {{}, "wrong", "access_denied"}, "s1",
       std::unexpected(OAuthError::server("access_denied"))},
      {"a state of another length", {"abc", "s12", {}}, "s1", std::unexpected(OAuthError::stateMismatch())},
      {"no state", {"abc", {}, {}}, "s1", std::unexpected(OAuthError::stateMismatch())},
      {"no code", {{}, "s1", {}}, "s1", std::unexpected(OAuthError::noCode())},
      {"an empty state never matches, even an empty expectation", {"abc", "", {}}, "",
       std::unexpected(OAuthError::stateMismatch())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.redirect.judge(c.expectedState), c.result);
  }
}

}  // namespace
