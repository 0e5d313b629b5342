/*
 * Signs a Microsoft account in and out and renews its access token. signIn sends the browser to
 * the tenant's authorize page, and exchangeAuthorizationCode trades the resulting code for tokens,
 * checking whose mailbox it is before it keeps any of them. The exchange and performRefresh share
 * tenantTokenRequest. account_ and email_ may start empty and are filled during sign-in; account_
 * is also the key of the stored refresh token, so it must be settled before the store is written.
 */
#include "mail/graph/GraphMailAPI.h"

#include "app/TextCase.h"
#include "mail/auth/OAuthTokenResponse.h"
#include "mail/auth/TokenStore.h"
#include "mail/message/Base64URL.h"
#include "mail/model/MailJson.h"
#include "mail/rest/RestURLs.h"
#include "platform/JsonNesting.h"

#include <algorithm>

namespace mail {

namespace {

// Either member can be missing on its own: a token with neither oid nor sub can still yield an
// address.
struct Claims {
  std::optional<std::string> id;
  std::optional<std::string> address;
};

// The id and address an ID token names; none when it cannot be read. The signature is not
// checked: the token comes straight from the token endpoint over HTTPS.
std::optional<Claims> claimsFromIDToken(std::string_view token) {
  // Splits at the dots and keeps the non-empty pieces. For "h.p." (size 4) the last round starts
  // at 4 and adds nothing, which leaves two pieces, so a token without its signature part is
  // refused below.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= token.size()) {
    const std::size_t dot = std::min(token.find('.', start), token.size());
    if (dot > start) pieces.push_back(token.substr(start, dot - start));
    start = dot + 1;
  }
  if (pieces.size() != 3) return std::nullopt;
  const auto payload = Base64URL::decode(pieces[1]);
  if (!payload) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(payload->data()), payload->size());
  // The nesting limit is applied to the raw text, before the parser builds anything from it.
  if (!platform::JsonNesting::isWithin(text)) return std::nullopt;
  const auto parsed = MailJson::parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  std::optional<std::string> values[4];
  const char* keys[4] = {"oid", "sub", "email", "preferred_username"};
  for (int i = 0; i < 4; ++i) {
    auto value = MailJson::optionalString(*parsed, keys[i]);
    // One value that optionalString rejects discards all the claims, so an account is not
    // identified from a half-readable token.
    if (!value) return std::nullopt;
    values[i] = std::move(*value);
  }
  return Claims{values[0] ? values[0] : values[1], values[2] ? values[2] : values[3]};
}

}  // namespace

std::string GraphMailAPI::requiredScope(const std::string& graphRoot) {
  return "openid profile email offline_access " + graphRoot + "/Mail.ReadWrite " + graphRoot + "/Mail.Send";
}

bool GraphMailAPI::isUsableTenant(std::string_view tenant) {
  // all_of is true for an empty range, hence the separate test for emptiness. "a.b-1" passes,
  // while "a/b" fails at the slash.
  return !tenant.empty() && std::ranges::all_of(tenant, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
}

GraphMailAPI::GraphMailAPI(OutlookConfig config, std::string service, std::string account, std::string email,
                           std::string idPrefix, const MailServiceHosts::MicrosoftRoots& roots)
    : RestRequestCore(&GraphMailAPI::isInsufficientScope),
      config_(std::move(config)),
      service_(std::move(service)),
      account_(std::move(account)),
      email_(std::move(email)),
      idPrefix_(std::move(idPrefix)),
      identityRoot_(roots.identity),
      graphBase_(roots.graph + "/v1.0"),
      requiredScope_(requiredScope(roots.graph)) {
  // Uses the members because the parameters have been moved from by now.
  refreshToken_ = TokenStore::get(service_, account_);
}

GraphMailAPI::~GraphMailAPI() = default;

std::optional<std::string> GraphMailAPI::tokenURL() const {
  if (!isUsableTenant(config_.tenant)) return std::nullopt;
  return identityRoot_ + "/" + config_.tenant + "/oauth2/v2.0/token";
}

// --- Sign-in ---

void GraphMailAPI::signIn(MailCompletion<SignInResult> done) {
  // Refused here so that no browser is opened for an address that cannot be built.
  if (!isUsableTenant(config_.tenant)) return deliver(std::move(done), std::unexpected(MailError::auth("bad auth URL")));
  signInThroughBrowser("localhost", [this](const std::string& redirectURI, const std::string& codeChallenge, const std::string& state) {
    // The code challenge ties the code to the verifier sent in the exchange. select_account brings
    // up the account picker even when the browser already has a session, so a second account can
    // be chosen.
    return identityRoot_ + "/" + config_.tenant + "/oauth2/v2.0/authorize?" +
           RestURLs::query({{"client_id", config_.clientID},
                             {"redirect_uri", redirectURI},
                             {"response_type", "code"},
                             {"response_mode", "query"},
                             {"scope", requiredScope_},
                             {"code_challenge", codeChallenge},
                             {"code_challenge_method", "S256"},
                             {"state", state},
                             {"prompt", "select_account"}});
  }, std::move(done));
}

void GraphMailAPI::exchangeAuthorizationCode(std::string code, std::string verifier, std::string redirectURI,
                                             Then<SignInResult> then) {
  // Copied because account_ may be filled in below, while the later steps still need to know
  // whether this sign-in began with a stored account.
  const std::string savedKey = account_;
  Form fields{{"client_id", config_.clientID},      {"code", std::move(code)},
              {"code_verifier", std::move(verifier)}, {"grant_type", "authorization_code"},
              {"redirect_uri", std::move(redirectURI)}, {"scope", requiredScope_}};
  tenantTokenRequest(fields, [self = self(), savedKey, then = std::move(then)](MailResult<OAuthTokenResponse> answer) {
    if (!answer) return then(std::unexpected(std::move(answer.error())));
    std::optional<Claims> claims;
    if (answer->idToken) claims = claimsFromIDToken(*answer->idToken);
    if (!savedKey.empty()) {
      // Signing a stored account in again must reach that same mailbox, or another
      // mailbox's tokens would be filed under this account.
      const bool keyIsAddress = !self->email_.empty() && TextCase::lower(savedKey) == TextCase::lower(self->email_);
      // An account may have been filed under its address when no id was known; then the addresses
      // are compared without regard to case. Otherwise the id must match exactly. With no readable
      // claims the result is false, so a stored account is never signed in on an unverified
      // identity.
      const bool same = claims && (keyIsAddress ? claims->address && TextCase::lower(*claims->address) == TextCase::lower(self->email_)
                                                : claims->id == savedKey);
      if (!same) return then(std::unexpected(MailError::auth("signed in to a different account")));
    }
    if (savedKey.empty() && claims && claims->id) self->account_ = *claims->id;
    if (self->email_.empty() && claims && claims->address) self->email_ = *claims->address;
    self->keepAccessToken(*answer);
    // An answer without a refresh token leaves the one already held in place.
    if (answer->refreshToken) self->refreshToken_ = answer->refreshToken;
    auto finish = [self, savedKey, then]() {
      // The address is the fallback key, which is why the store is written here, after the profile
      // lookup, and not as soon as the tokens arrive.
      if (savedKey.empty() && self->account_.empty()) self->account_ = self->email_;
      if (self->refreshToken_) (void)TokenStore::set(*self->refreshToken_, self->service_, self->account_);
      then(SignInResult{self->account_, self->email_});
    };
    if (!self->email_.empty()) return finish();
    // The result is ignored: on success profile has already set email_, and on failure the sign-in
    // still completes, with an empty address.
    self->profile([finish](MailResult<GmailProfile>) { finish(); });
  });
}

void GraphMailAPI::signOut(Done done) {
  // A refresh that started at generation 0 finds 1 when its answer arrives and reports that nobody
  // is signed in, instead of bringing the tokens back.
  ++generation_;
  forgetTokens();
  TokenStore::deleteItem(service_, account_);
  deliver(std::move(done));
}

// --- Tokens ---

void GraphMailAPI::performRefresh(std::string currentRefreshToken, Then<std::string> then) {
  Form fields{{"client_id", config_.clientID},
              {"refresh_token", currentRefreshToken},
              {"grant_type", "refresh_token"},
              {"scope", requiredScope_}};
  tenantTokenRequest(fields, [self = self(), sent = std::move(currentRefreshToken), generation = generation_,
                              then = std::move(then)](MailResult<OAuthTokenResponse> answer) {
    // Signed out meanwhile: nothing of this refresh may come back.
    if (generation != self->generation_) return then(std::unexpected(MailError::notSignedIn()));
    if (answer) {
      self->keepAccessToken(*answer);
      // The server may replace the refresh token; the store is written only when the token differs
      // from the one sent.
      if (answer->refreshToken && *answer->refreshToken != sent) {
        self->refreshToken_ = answer->refreshToken;
        (void)TokenStore::set(*answer->refreshToken, self->service_, self->account_);
      }
      return then(answer->accessToken);
    }
    then(std::unexpected(self->refreshFailed(answer.error(), self->service_, self->account_)));
  });
}

void GraphMailAPI::tenantTokenRequest(const Form& fields, Then<OAuthTokenResponse> then) {
  auto url = tokenURL();
  if (!url) return then(std::unexpected(MailError::auth("bad auth URL")));
  tokenRequest(std::move(*url), fields, std::move(then));
}

}  // namespace mail
