#include "mail/rest/RestRequestCore.h"

#include "mail/auth/LoopbackListener.h"
#include "mail/auth/OAuthMailError.h"
#include "mail/auth/PKCE.h"
#include "mail/auth/RandomURLSafe.h"
#include "mail/auth/TokenStore.h"
#include "mail/rest/FormURLEncode.h"
#include "platform/Clock.h"
#include "platform/JsonNesting.h"
#include "platform/Workspace.h"

namespace mail {

RestRequestCore::RestRequestCore(ScopeRefusal refusesScope) : refusesScope_(refusesScope) {}

RestRequestCore::~RestRequestCore() = default;

void RestRequestCore::signInThroughBrowser(const std::string& redirectHost, const AuthorizationURL& authorization,
                                           MailCompletion<SignInResult> done) {
  const PKCE::Pair pkce = PKCE::generate();
  const std::string state = randomURLSafe(32);
  auto listener = LoopbackListener::create();
  const auto port = listener->start();
  if (!port) return deliver(std::move(done), std::unexpected(signInRedirectError(port.error())));
  const std::string redirectURI = "http://" + redirectHost + ":" + std::to_string(*port);
  (void)platform::Workspace::open(authorization(redirectURI, pkce.challenge, state));
  // The completion holds the listener, so it lives exactly as long as the wait.
  listener->waitForCallback(
      state, kSignInSeconds,
      [self = keepAlive(), listener, verifier = pkce.verifier, redirectURI, done = std::move(done)](LoopbackListener::Result code) mutable {
        if (!code) return deliver(std::move(done), std::unexpected(signInRedirectError(code.error())));
        self->exchangeAuthorizationCode(std::move(*code), std::move(verifier), std::move(redirectURI),
                                        [done = std::move(done)](MailResult<SignInResult> result) mutable {
                                          deliver(std::move(done), std::move(result));
                                        });
      });
}

void RestRequestCore::validAccessToken(Then<std::string> then) {
  if (accessToken_ && platform::Clock::now() < accessTokenExpiry_ - kExpiryMargin) return then(*accessToken_);
  if (refreshWaiters_) {
    refreshWaiters_->push_back(std::move(then));
    return;
  }
  if (!refreshToken_) return then(std::unexpected(MailError::notSignedIn()));
  refreshWaiters_.emplace();
  refreshWaiters_->push_back(std::move(then));
  performRefresh(*refreshToken_, [self = keepAlive()](MailResult<std::string> token) {
    auto waiters = std::move(*self->refreshWaiters_);
    self->refreshWaiters_.reset();
    for (auto& waiter : waiters) waiter(token);
  });
}

void RestRequestCore::sendSigned(SignedRequest request, Then<std::string> then) {
  validAccessToken([self = keepAlive(), request = std::move(request), then = std::move(then)](MailResult<std::string> token) mutable {
    if (!token) return then(std::unexpected(std::move(token.error())));
    RestHttp::send(request(*token), [self, request, then = std::move(then)](MailResult<RestHttp::Answer> answer) mutable {
      const ScopeRefusal refusesScope = self->refusesScope_;
      if (!answer) return then(std::unexpected(std::move(answer.error())));
      if (answer->status != 401) return then(judged(std::move(*answer), refusesScope));
      // The token was refused: get another (starting or joining a refresh) and try once more.
      self->accessTokenExpiry_ = kDistantPast;
      self->validAccessToken([request, refusesScope, then = std::move(then)](MailResult<std::string> retryToken) {
        if (!retryToken) return then(std::unexpected(std::move(retryToken.error())));
        RestHttp::send(request(*retryToken), [refusesScope, then](MailResult<RestHttp::Answer> retried) {
          if (!retried) return then(std::unexpected(std::move(retried.error())));
          then(judged(std::move(*retried), refusesScope));
        });
      });
    });
  });
}

MailResult<std::string> RestRequestCore::judged(RestHttp::Answer answer, ScopeRefusal refusesScope) {
  if (answer.status >= 200 && answer.status <= 299) return std::move(answer.body);
  if (answer.status == 403 && refusesScope(answer.body)) return std::unexpected(MailError::insufficientScope());
  return std::unexpected(MailError::http(answer.status, RestHttp::textOrEmpty(answer.body)));
}

void RestRequestCore::tokenRequest(std::string url, const Form& fields, Then<OAuthTokenResponse> then) {
  posix::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = formURLEncode(fields);
  request.timeoutSeconds = kRequestSeconds;
  RestHttp::send(std::move(request), [then = std::move(then)](MailResult<RestHttp::Answer> answer) {
    if (!answer) return then(std::unexpected(std::move(answer.error())));
    if (answer->status < 200 || answer->status > 299) {
      return then(std::unexpected(
          MailError::auth("token " + std::to_string(answer->status) + ": " + RestHttp::textOrEmpty(answer->body))));
    }
    const auto fail = [&](const std::string& what) { then(std::unexpected(MailError::decode("token: " + what))); };
    if (!platform::JsonNesting::isWithin(answer->body)) return fail("nested too deeply");
    auto decoded = OAuthTokenResponse::decode(answer->body);
    if (!decoded) return fail(decoded.error());
    then(std::move(*decoded));
  });
}

MailError RestRequestCore::refreshFailed(const MailError& error, const std::string& service, const std::string& account) {
  if (error.kind != MailError::Kind::auth || error.text.find("invalid_grant") == std::string::npos) return error;
  refreshToken_.reset();
  accessToken_.reset();
  TokenStore::deleteItem(service, account);
  return MailError::notSignedIn();
}

void RestRequestCore::keepAccessToken(const OAuthTokenResponse& response) {
  accessToken_ = response.accessToken;
  accessTokenExpiry_ = platform::Clock::now() + static_cast<double>(response.expiresIn);
}

void RestRequestCore::forgetTokens() {
  refreshToken_.reset();
  accessToken_.reset();
  accessTokenExpiry_ = kDistantPast;
}

}  // namespace mail
