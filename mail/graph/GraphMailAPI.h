#pragma once

#include "mail/graph/OutlookConfig.h"
#include "mail/model/MailProvider.h"
#include "mail/model/MailServiceHosts.h"
#include "mail/rest/RestRequestCore.h"
#include "platform/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mail {

struct GraphMessage;
struct GraphAttachment;

// The provider of Microsoft accounts over Microsoft Graph, signed in through the Microsoft
// identity platform as a public client (PKCE, a loopback redirect, no client secret). Its
// state lives on the main thread; requests run elsewhere and come back to the main queue.
// Operations of one account may overlap; they share one access-token refresh. The refresh
// token lives in memory and in the TokenStore; no token is ever logged.
class GraphMailAPI final : public RestRequestCore, public std::enable_shared_from_this<GraphMailAPI> {
 public:
  static constexpr const char* kCredentialService = "com.ovtek.Tarnfold.graph";
  static constexpr const char* kIdPrefix = "outlook";
  static constexpr std::int64_t kMaxInlineImageBytes = 5'000'000;
  static constexpr std::int64_t kInlineImageBudget = 10'000'000;
  static constexpr const char* kEnvelopeFields =
      "id,conversationId,subject,from,receivedDateTime,bodyPreview,isRead,internetMessageId,hasAttachments";

  // "openid profile email offline_access <graph>/Mail.ReadWrite <graph>/Mail.Send".
  static std::string requiredScope(const std::string& graphRoot);
  // Letters, digits, "." and "-" only: a tenant never reshapes the endpoint's path.
  static bool isUsableTenant(std::string_view tenant);

  // The roots are the public ones unless `roots` names others (a local stub). An empty account
  // and address make a provider that is to add an account: its signIn() fills both.
  GraphMailAPI(OutlookConfig config, std::string service, std::string account, std::string email, std::string idPrefix,
               const MailServiceHosts::MicrosoftRoots& roots = MailServiceHosts::microsoft());
  ~GraphMailAPI() override;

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

  // Whether a 403 answer's body says the grant does not allow the request.
  static bool isInsufficientScope(std::string_view body);

  const std::string& account() const { return account_; }
  const std::string& email() const { return email_; }

  // Tests.
  void setAccessTokenForTesting(std::string token, platform::Date expiry) {
    accessToken_ = std::move(token);
    accessTokenExpiry_ = expiry;
  }
  const std::optional<std::string>& refreshTokenForTesting() const { return refreshToken_; }

 private:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  std::shared_ptr<GraphMailAPI> self() { return shared_from_this(); }
  std::shared_ptr<RestRequestCore> keepAlive() override { return shared_from_this(); }
  std::string accountId() const { return idPrefix_ + ":" + account_; }
  std::optional<std::string> tokenURL() const;
  std::optional<std::string> messageURL(std::string_view id, std::string_view rest) const;

  void exchangeAuthorizationCode(std::string code, std::string verifier, std::string redirectURI,
                                 Then<SignInResult> then) override;
  void performRefresh(std::string currentRefreshToken, Then<std::string> then) override;
  // A token request to the tenant's endpoint; a tenant that would reshape its path fails.
  void tenantTokenRequest(const Form& fields, Then<OAuthTokenResponse> then);

  void authedData(std::string method, std::optional<std::string> url, std::optional<std::string> body,
                  std::string contentType, Headers headers, Then<std::string> then);
  template <class T, class Decode>
  void apiGet(std::optional<std::string> url, Decode decode, Headers headers, Then<T> then);
  void profile(Then<GmailProfile> then);
  void listMessages(std::optional<std::string> url, Headers headers, MailCompletion<std::vector<Envelope>> done);
  void listInboxMessages(std::int64_t max, bool unreadOnly, MailCompletion<std::vector<Envelope>> done);
  void patchIsRead(std::string id, bool isRead, MailCompletion<void> done);
  void move(std::string id, std::string destination, MailCompletion<void> done);
  void bytes(std::optional<std::string> url, MailCompletion<MessageBytes> done);
  void inlineImages(std::string html, std::string messageId, std::vector<GraphAttachment> images,
                    std::function<void(std::string)> then);

  const OutlookConfig config_;
  const std::string service_;
  std::string account_;
  std::string email_;
  const std::string idPrefix_;
  // Counts sign-outs, so a refresh that ends after one stores nothing.
  std::uint64_t generation_ = 0;
  const std::string identityRoot_;
  const std::string graphBase_;
  const std::string requiredScope_;
};

}  // namespace mail
