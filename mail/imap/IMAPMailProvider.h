#pragma once

#include "mail/imap/IMAPModels.h"
#include "mail/model/MailProvider.h"
#include "mail/model/MailProviderKind.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace posix {
class ImapClient;
class ImapIdleSession;
struct ImapError;
struct ImapMessageSummary;
struct ImapBodyPart;
struct SmtpError;
}  // namespace posix

namespace mail {

// The provider of accounts reached over IMAP and SMTP with an app password (Gmail by app
// password, iCloud, Yahoo, Fastmail). One shared, logged-in IMAP connection is opened on
// first use and replaced after a failure; the state lives on the main thread and the
// network work runs on background threads. Push comes from IDLE on a connection of its own.
class IMAPMailProvider final : public MailProvider, public std::enable_shared_from_this<IMAPMailProvider> {
 public:
  static constexpr const char* kCredentialService = "com.ovtek.Voduzidi.imap";

  // A provider from the kind's preset; none for kinds without one.
  static std::shared_ptr<IMAPMailProvider> make(MailProviderKind kind, std::string email,
                                                std::optional<std::string> password = std::nullopt);
  IMAPMailProvider(MailProviderKind kind, MailServerSettings settings, std::string email,
                   std::optional<std::string> password);
  ~IMAPMailProvider() override;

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
  // The SMTP exchange alone: `accepted` runs on its thread at the server's final reply to
  // the message; the Sent copy is left to storeSentCopy.
  void submitMessage(std::string raw, std::optional<std::string> threadId, std::function<void()> accepted,
                     MailCompletion<SendResult> done) override;
  void storeSentCopy(std::string raw, MailCompletion<void> done) override;
  void startInboxWatch(Done onChange, std::function<void(std::shared_ptr<MailboxWatch>)> done) override;
  void closeIdleConnection(Done done) override;

  // idPrefix + ":" + email, the Account.id of the account.
  std::string accountId() const;
  MailProviderKind kind() const { return kind_; }
  const MailServerSettings& settings() const { return settings_; }

  // A message id back to its UID: decimal digits, optionally after "+", at most 2^32 - 1.
  [[nodiscard]] static MailResult<std::uint32_t> parseUID(const std::string& id);
  static MailError mapError(const posix::ImapError& error);
  static MailError mapError(const posix::SmtpError& error);

  // Tests.
  std::shared_ptr<posix::ImapClient> serverForTesting() const { return server_; }
  std::shared_ptr<posix::ImapIdleSession> lastIdleSessionForTesting() const { return lastIdleSession_.lock(); }

 private:
  using Client = std::shared_ptr<posix::ImapClient>;
  template <class T>
  using Body = std::function<MailResult<T>(posix::ImapClient&)>;

  std::optional<std::string> password();
  Client makeClient() const;
  void connectedServer(std::function<void(MailResult<Client>)> done);
  // Parses nothing; runs `body` on the shared connection off the main thread and drops the
  // connection when the body fails while it is still the shared one.
  template <class T>
  void serverOperation(Body<T> body, MailCompletion<T> done);
  template <class T>
  void uidOperation(const std::string& id, std::function<MailResult<T>(posix::ImapClient&, std::uint32_t)> body,
                    MailCompletion<T> done);
  void list(const std::string& criteria, std::int64_t max, MailCompletion<std::vector<Envelope>> done);
  void setSeen(const std::string& id, bool seen, MailCompletion<void> done);
  void moveToRole(const std::string& id, MailFolderRole role, MailCompletion<void> done);
  // Best effort, as sendMessage files it: a failure is only logged.
  void appendToSent(std::string bytes, Done done);
  void fileInSent(std::string bytes, MailCompletion<void> done);
  Envelope envelope(const posix::ImapMessageSummary& summary) const;

  const MailProviderKind kind_;
  const MailServerSettings settings_;
  const std::string email_;
  const std::string idPrefix_;
  std::optional<std::string> cachedPassword_;
  Client server_;
  bool connecting_ = false;
  std::vector<std::function<void(MailResult<Client>)>> connectWaiters_;
  std::optional<std::string> sentFolderName_;
  std::map<MailFolderRole, std::string> roleFolderNames_;
  std::weak_ptr<posix::ImapIdleSession> lastIdleSession_;
};

// Whether a body part is listed as an attachment.
bool isAttachmentPart(const posix::ImapBodyPart& part);

}  // namespace mail
