/*
 * Signs a Gmail account in and out and keeps its OAuth tokens and granted scopes. signIn()
 * supplies the consent address, exchangeAuthorizationCode() turns the returned code into tokens,
 * and performRefresh() trades the refresh token for a new access token; both token answers pass
 * through apply(), which records the access token and the scopes. account_ is the key for the
 * TokenStore entry and for the stored scopes alike, and the constructor reads both back under it.
 */
#include "mail/gmail/GmailAPI.h"

#include "app/TextCase.h"
#include "mail/auth/IDTokenClaims.h"
#include "mail/auth/OAuthTokenResponse.h"
#include "mail/auth/TokenStore.h"
#include "mail/gmail/GmailMessageMap.h"
#include "mail/gmail/GmailURLs.h"
#include "mail/model/MailJson.h"
#include "mail/rest/FormURLEncode.h"
#include "mail/rest/RestHttp.h"
#include "platform/Defaults.h"

#include <algorithm>

namespace mail {

namespace {

// Splits on spaces into a sorted set, so repeated scopes collapse and runs of spaces yield no
// empty piece. For "a", two spaces and "b", start goes 0, 2, 3, 5 and the set is a, b.
std::set<std::string> scopePieces(std::string_view text) {
  std::set<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    // min() turns npos into the text's length; without it, npos + 1 would wrap to 0 and the loop
    // would start over for ever.
    const std::size_t space = std::min(text.find(' ', start), text.size());
    if (space > start) pieces.emplace(text.substr(start, space - start));
    start = space + 1;
  }
  return pieces;
}

// A Google subject identifier is a decimal number; older keys ("primary", an address) are not.
bool isGoogleSubject(std::string_view key) {
  return !key.empty() && std::ranges::all_of(key, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string GmailAPI::requiredScope() {
  return std::string("openid email ") + MailServiceHosts::kGmailModifyScope + " " + MailServiceHosts::kGmailSendScope;
}

GmailAPI::GmailAPI(GmailConfig config, std::string service, std::string account, std::string email, std::string idPrefix,
                   MailServiceHosts::GoogleOrigins origins)
    : RestRequestCore(&GmailAPI::isInsufficientScope),
      config_(std::move(config)),
      service_(std::move(service)),
      account_(std::move(account)),
      email_(std::move(email)),
      idPrefix_(std::move(idPrefix)),
      origins_(std::move(origins)),
      requiredScope_(requiredScope()) {
  refreshToken_ = TokenStore::get(service_, account_);
  if (auto stored = platform::Defaults::standard().string(kScopesKeyPrefix + account_)) grantedScopes_ = scopePieces(*stored);
}

GmailAPI::~GmailAPI() = default;

GmailMessageMap::Identity GmailAPI::identity() const { return {idPrefix_, account_, email_}; }

// --- Sign-in ---

void GmailAPI::signIn(MailCompletion<SignInResult> done) {
  signInThroughBrowser("127.0.0.1", [this](const std::string& redirectURI, const std::string& codeChallenge, const std::string& state) {
    // Asking for offline access with forced consent makes Google issue a refresh token even to a
    // user who agreed before. include_granted_scopes adds earlier grants, so the scopes that come
    // back can be wider than requiredScope_.
    return GmailURLs::authorization(origins_.authorization, {
                                                                {"client_id", config_.clientID},
                                                                {"redirect_uri", redirectURI},
                                                                {"response_type", "code"},
                                                                {"scope", requiredScope_},
                                                                {"code_challenge", codeChallenge},
                                                                {"code_challenge_method", "S256"},
                                                                {"state", state},
                                                                {"access_type", "offline"},
                                                                {"prompt", "consent"},
                                                                {"include_granted_scopes", "true"},
                                                            });
  }, std::move(done));
}

void GmailAPI::exchangeAuthorizationCode(std::string code, std::string verifier, std::string redirectURI,
                                         Then<SignInResult> then) {
  Form fields{{"client_id", config_.clientID},
              {"code", std::move(code)},
              {"code_verifier", std::move(verifier)},
              {"grant_type", "authorization_code"},
              {"redirect_uri", std::move(redirectURI)}};
  if (config_.clientSecret) fields.emplace_back("client_secret", *config_.clientSecret);
  // Noted before the request, because the completion may fill account_ and the profile step still
  // has to know that the account was new.
  const bool accountWasEmpty = account_.empty();
  tokenRequest(GmailURLs::token(origins_.token), fields,
               [self = self(), accountWasEmpty, then = std::move(then)](MailResult<OAuthTokenResponse> answer) {
    if (!answer) return then(std::unexpected(std::move(answer.error())));
    // Stays empty without an ID token: a new account then takes its key from the profile, while an
    // existing one is refused.
    std::optional<IDTokenClaims> claims;
    if (answer->idToken) claims = decodeIDTokenClaims(*answer->idToken);
    if (accountWasEmpty) {
      if (claims) self->account_ = claims->sub;
    } else {
      // Signing an existing account in again must reach that same mailbox: otherwise another
      // mailbox's tokens would be filed under this account.
      const bool same = claims && (isGoogleSubject(self->account_)
                                       ? claims->sub == self->account_
                                       : claims->email && !self->email_.empty() &&
                                             TextCase::lower(*claims->email) == TextCase::lower(self->email_));
      // A key of digits such as "1184" must equal claims->sub; with a key such as "primary" the
      // claimed email must match email_ regardless of case, and an empty email_ never matches.
      // Leaving before apply() keeps the tokens and scopes already held untouched.
      if (!same) return then(std::unexpected(MailError::auth("signed in to a different account")));
    }
    self->apply(*answer);
    if (answer->refreshToken) self->refreshToken_ = answer->refreshToken;
    self->profile([self, accountWasEmpty, then](MailResult<GmailProfile> profile) {
      if (!profile) return then(std::unexpected(std::move(profile.error())));
      // No claims were read, so the mailbox address becomes the key. apply() ran while account_
      // was still empty, hence the second write of the scopes under the final key.
      if (accountWasEmpty && self->account_.empty()) {
        self->account_ = profile->emailAddress;
        self->persistGrantedScopes();
      }
      // Written last, once the profile has come and account_ is final, so a later constructor call
      // with that key finds it.
      if (self->refreshToken_) (void)TokenStore::set(*self->refreshToken_, self->service_, self->account_);
      then(SignInResult{self->account_, profile->emailAddress});
    });
  });
}

void GmailAPI::signOut(Done done) {
  auto finish = [self = self(), done = std::move(done)]() mutable {
    self->forgetTokens();
    TokenStore::deleteItem(self->service_, self->account_);
    deliver(std::move(done));
  };
  if (!refreshToken_) return finish();
  // The token travels in the body, never in the address: addresses end up in logs.
  posix::HttpRequest request;
  request.method = "POST";
  request.url = GmailURLs::revoke(origins_.token);
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = formURLEncode({{"token", *refreshToken_}});
  request.timeoutSeconds = kRequestSeconds;
  // The answer is ignored: a failed revocation still ends in the local clean-up, so signing out
  // works offline.
  RestHttp::send(std::move(request), [finish = std::move(finish)](MailResult<RestHttp::Answer>) mutable { finish(); });
}

// --- Tokens ---

void GmailAPI::performRefresh(std::string currentRefreshToken, Then<std::string> then) {
  Form fields{{"client_id", config_.clientID}, {"refresh_token", std::move(currentRefreshToken)}, {"grant_type", "refresh_token"}};
  if (config_.clientSecret) fields.emplace_back("client_secret", *config_.clientSecret);
  tokenRequest(GmailURLs::token(origins_.token), fields, [self = self(), then = std::move(then)](MailResult<OAuthTokenResponse> answer) {
    if (answer) {
      self->apply(*answer);
      return then(answer->accessToken);
    }
    then(std::unexpected(self->refreshFailed(answer.error(), self->service_, self->account_)));
  });
}

void GmailAPI::apply(const OAuthTokenResponse& response) {
  keepAccessToken(response);
  // An answer may leave the scope out when it is unchanged; the known set then stays. A scope that
  // is present replaces the set instead of adding to it, so a withdrawn grant disappears.
  if (response.scope && !response.scope->empty()) {
    grantedScopes_ = scopePieces(*response.scope);
    persistGrantedScopes();
  }
}

void GmailAPI::persistGrantedScopes() {
  if (grantedScopes_.empty()) return;
  std::string joined;
  // The set iterates in sorted order, so the text does not depend on the order in the answer:
  // "openid email" is stored as "email openid", which scopePieces() reads back to the same set.
  for (const std::string& scope : grantedScopes_) {
    if (!joined.empty()) joined.push_back(' ');
    joined += scope;
  }
  platform::Defaults::standard().set(kScopesKeyPrefix + account_, joined);
}

}  // namespace mail
