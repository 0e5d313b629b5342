#pragma once

#include "mail/auth/OAuthTokenResponse.h"
#include "mail/model/MailProvider.h"
#include "mail/rest/RestHttp.h"
#include "platform/Time.h"
#include "platform/posix/HttpClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mail {

// The base of the REST providers (Gmail, Graph) and what they share under their calls: the
// browser half of a sign-in; the access token and its refresh, which every request waiting at
// the time shares; a signed request that, when its token is refused, refreshes once and tries
// once more; the token endpoint's request; and the reading of an answer into a body or a
// MailError. A provider keeps its own addresses, request shapes and refresh form. State lives
// on the main thread, as the provider's does.
class RestRequestCore : public MailProvider {
 public:
  static constexpr platform::TimeInterval kRequestSeconds = 60;
  // How long a sign-in waits for the browser to come back.
  static constexpr platform::TimeInterval kSignInSeconds = 180;
  // An access token is handed out only until this long before it expires.
  static constexpr platform::TimeInterval kExpiryMargin = 60;
  // The expiry of no token, or of one marked expired: the first instant of year 1.
  static constexpr platform::Date kDistantPast = -63114076800.0;

  template <class T>
  using Then = std::function<void(MailResult<T>)>;
  using Form = std::vector<std::pair<std::string, std::string>>;
  // The request to send, signed with the access token given.
  using SignedRequest = std::function<posix::HttpRequest(const std::string& token)>;
  // Whether a 403 answer's body says the grant does not allow the request.
  using ScopeRefusal = bool (*)(std::string_view body);
  // The authorization address a sign-in opens in the browser.
  using AuthorizationURL =
      std::function<std::string(const std::string& redirectURI, const std::string& codeChallenge, const std::string& state)>;

  // Turns a body into a T through `decode`; a failure to get the body passes through.
  template <class T, class Decode>
  static Then<std::string> decodedInto(Decode decode, Then<T> then) {
    return [decode = std::move(decode), then = std::move(then)](MailResult<std::string> body) {
      if (!body) return then(std::unexpected(std::move(body.error())));
      then(decode(*body));
    };
  }

  // Tests.
  const std::optional<std::string>& accessTokenForTesting() const { return accessToken_; }
  platform::Date accessTokenExpiryForTesting() const { return accessTokenExpiry_; }

 protected:
  explicit RestRequestCore(ScopeRefusal refusesScope);
  ~RestRequestCore() override;

  // The provider holding this core, kept alive while its requests and refreshes run.
  virtual std::shared_ptr<RestRequestCore> keepAlive() = 0;
  // Trades the refresh token for an access token in the provider's own form; see refreshFailed.
  virtual void performRefresh(std::string currentRefreshToken, Then<std::string> then) = 0;
  // Trades the code a sign-in brought back for tokens and names the account.
  virtual void exchangeAuthorizationCode(std::string code, std::string verifier, std::string redirectURI,
                                         Then<SignInResult> then) = 0;

  // The browser half of a sign-in (PKCE, a loopback redirect to http://`redirectHost`:port):
  // opens the authorization address and exchanges the code that comes back.
  void signInThroughBrowser(const std::string& redirectHost, const AuthorizationURL& authorization,
                            MailCompletion<SignInResult> done);

  // The access token while it is good, else one from a refresh (started, or joined when one
  // runs); without a refresh token, notSignedIn.
  void validAccessToken(Then<std::string> then);
  // Sends the signed request and hands back the body of a 2xx answer, else its error. A 401
  // marks the token expired and the request goes once more with a fresh one.
  void sendSigned(SignedRequest request, Then<std::string> then);
  // POSTs `fields` as a form to a token endpoint and decodes its answer.
  void tokenRequest(std::string url, const Form& fields, Then<OAuthTokenResponse> then);
  // A refresh's failure as its waiters see it: a grant gone for good (revoked or expired)
  // drops both tokens and the stored one, since only a new sign-in helps.
  MailError refreshFailed(const MailError& error, const std::string& service, const std::string& account);
  // A token endpoint's access token, good from now for as long as it says.
  void keepAccessToken(const OAuthTokenResponse& response);
  // Signed out: no token is kept in memory.
  void forgetTokens();

  std::optional<std::string> accessToken_;
  platform::Date accessTokenExpiry_ = kDistantPast;
  std::optional<std::string> refreshToken_;

 private:
  static MailResult<std::string> judged(RestHttp::Answer answer, ScopeRefusal refusesScope);

  const ScopeRefusal refusesScope_;
  // Set while a refresh runs: everyone waiting for its token.
  std::optional<std::vector<Then<std::string>>> refreshWaiters_;
};

}  // namespace mail
