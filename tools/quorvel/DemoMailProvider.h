#pragma once

#include "mail/MailProvider.h"

#include <string>
#include <vector>

// An in-memory mailbox for the console's demonstration: a few unread messages, and one more
// arriving each time the inbox is listed. It reaches no server.
class DemoMailProvider final : public mail::MailProvider {
 public:
  DemoMailProvider(std::string accountId, std::string email, int unread);

  void signIn(mail::MailCompletion<mail::SignInResult> done) override;
  void signOut(mail::Done done) override;
  void getProfile(mail::MailCompletion<mail::GmailProfile> done) override;
  void inboxUnreadCount(mail::MailCompletion<std::int64_t> done) override;
  void listUnread(std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) override;
  void listInbox(std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) override;
  void search(std::string query, std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) override;
  void listLabels(mail::MailCompletion<std::vector<mail::GmailLabel>> done) override;
  void fetchFullMessage(std::string id, mail::MailCompletion<mail::GmailFullMessage> done) override;
  void fetchHeadersForReply(std::string id, mail::MailCompletion<mail::ReplyHeaders> done) override;
  void fetchRawMessage(std::string id, mail::MailCompletion<mail::MessageBytes> done) override;
  void fetchAttachment(std::string messageId, std::string attachmentId,
                       mail::MailCompletion<mail::MessageBytes> done) override;
  void markRead(std::string id, mail::MailCompletion<void> done) override;
  void markUnread(std::string id, mail::MailCompletion<void> done) override;
  void archive(std::string id, mail::MailCompletion<void> done) override;
  void reportSpam(std::string id, mail::MailCompletion<void> done) override;
  void trash(std::string id, mail::MailCompletion<void> done) override;
  void sendMessage(std::string raw, std::optional<std::string> threadId,
                   mail::MailCompletion<mail::SendResult> done) override;

  // Every demo mailbox refuses sends with this HTTP status while it is set.
  static std::optional<int>& refuseSendsWith();
  // Messages the demo mailboxes accepted in this run.
  static int& sentCount();

 private:
  void arrive();
  std::vector<mail::Envelope> unread(std::int64_t max) const;
  std::string accountId_;
  std::string email_;
  std::vector<mail::Envelope> inbox_;
};
