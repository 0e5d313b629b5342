#pragma once

#include "mail/gmail/GmailConfig.h"
#include "mail/model/MailProvider.h"
#include "mail/model/MailServiceHosts.h"
#include "mail/rest/RestRequestCore.h"
#include "platform/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mail {

namespace GmailMessageMap {
struct GmailInlineImage;
struct Identity;
}  // namespace GmailMessageMap

// The provider of Gmail accounts over the Gmail REST interface, signed in through the
// browser with OAuth 2 (PKCE, a loopback redirect). Its state lives on the main thread: call
// it there. Requests run on background threads and come back to the main queue, so several
// operations of one account may be in flight at once; they share one access-token refresh.
// Tokens are kept in memory and, for the refresh token, in the TokenStore; none is logged.
class GmailAPI final : public RestRequestCore, public std::enable_shared_from_this<GmailAPI> {
 public:
  static constexpr const char* kCredentialService = "com.ovtek.Tarnfold.gmail";
  static constexpr const char* kIdPrefix = "gmail";
  // Followed by the account key: the granted scopes, sorted and joined with single spaces.
  static constexpr const char* kScopesKeyPrefix = "gmail.grantedScopes.";
  static constexpr std::size_t kListingBatch = 12;
  static constexpr std::int64_t kMaxInlineImageBytes = 5'000'000;
  static constexpr std::int64_t kInlineImageBudget = 10'000'000;

  // "openid email <gmail.modify> <gmail.send>".
  static std::string requiredScope();

  // Reads the refresh token from the TokenStore and the granted scopes from the defaults;
  // the endpoints are Google's unless `origins` names others (a local stub). An empty account
  // and address make a provider that is to add an account: its signIn() fills both.
  GmailAPI(GmailConfig config, std::string service, std::string account, std::string email, std::string idPrefix,
           MailServiceHosts::GoogleOrigins origins = MailServiceHosts::google());
  ~GmailAPI() override;

  void signIn(MailCompletion<SignInResult> done) override;
  void signOut(Done done) override;
  void getProfile(MailCompletion<GmailProfile> done) override;
  void inboxUnreadCount(MailCompletion<std::int64_t> done) override;
  void listUnread(std::int64_t max, MailCompletion<std::vector<Envelope>> done) override;
  void listInbox(std::int64_t max, MailCompletion<std::vector<Envelope>> done) override;
  void search(std::string query, std::int64_t max, MailCompletion<std::vector<Envelope>> done) override;
  void listLabels(MailCompletion<std::vector<GmailLabel>> done) override;
  void fetchFullMessage(std::string id, MailCompletion<GmailFullMessage> done) override;
  void fetchHeadersForReply(std::string id, MailCompletion<ReplyHeaders> done) override;
  void fetchRawMessage(std::string id, MailCompletion<MessageBytes> done) override;
  void fetchAttachment(std::string messageId, std::string attachmentId, MailCompletion<MessageBytes> done) override;
  void markRead(std::string id, MailCompletion<void> done) override;
  void markUnread(std::string id, MailCompletion<void> done) override;
  void archive(std::string id, MailCompletion<void> done) override;
  void reportSpam(std::string id, MailCompletion<void> done) override;
  void trash(std::string id, MailCompletion<void> done) override;
  void sendMessage(std::string raw, std::optional<std::string> threadId, MailCompletion<SendResult> done) override;

  // Whether a 403 answer's body says the granted scopes do not allow the request.
  static bool isInsufficientScope(std::string_view body);

  const std::string& account() const { return account_; }
  const std::string& email() const { return email_; }
  const std::set<std::string>& grantedScopes() const { return grantedScopes_; }

  // Tests.
  bool holdsRefreshTokenForTesting() const { return refreshToken_.has_value(); }

 private:
  std::shared_ptr<GmailAPI> self() { return shared_from_this(); }
  std::shared_ptr<RestRequestCore> keepAlive() override { return shared_from_this(); }
  GmailMessageMap::Identity identity() const;

  // Sign-in and tokens.
  void exchangeAuthorizationCode(std::string code, std::string verifier, std::string redirectURI,
                                 Then<SignInResult> then) override;
  void performRefresh(std::string currentRefreshToken, Then<std::string> then) override;
  void apply(const OAuthTokenResponse& response);
  void persistGrantedScopes();

  // The request layer.
  void authedData(std::string method, std::optional<std::string> url, std::optional<std::string> jsonBody,
                  Then<std::string> then);
  template <class T>
  void apiGet(std::optional<std::string> url, std::function<MailResult<T>(std::string_view)> decode, Then<T> then);
  void profile(Then<GmailProfile> then);

  // Listing.
  void listing(const std::string& query, std::int64_t max, Then<std::vector<Envelope>> then);
  void listMarkingAttachments(const std::string& query, std::int64_t max, MailCompletion<std::vector<Envelope>> done);
  void attachmentIDs(const std::string& query, std::int64_t max, std::function<void(std::set<std::string>)> then);
  void fetchEnvelope(const std::string& id, Then<Envelope> then);

  // Actions and messages.
  void modify(const std::string& id, std::vector<std::string> add, std::vector<std::string> remove,
              MailCompletion<void> done);
  void attachmentBytes(const std::string& messageId, const std::string& attachmentId, Then<MessageBytes> then);
  void resolveInlineImages(std::optional<std::string> html, std::vector<GmailMessageMap::GmailInlineImage> images,
                           std::string messageId, std::function<void(std::optional<std::string>)> then);

  const GmailConfig config_;
  const std::string service_;
  std::string account_;
  std::string email_;
  const std::string idPrefix_;
  std::set<std::string> grantedScopes_;
  const MailServiceHosts::GoogleOrigins origins_;
  const std::string requiredScope_;
};

template <class T>
void GmailAPI::apiGet(std::optional<std::string> url, std::function<MailResult<T>(std::string_view)> decode, Then<T> then) {
  authedData("GET", std::move(url), std::nullopt, decodedInto<T>(std::move(decode), std::move(then)));
}

}  // namespace mail
