#pragma once

#include "mail/model/Envelope.h"
#include "mail/model/GmailFullMessage.h"
#include "mail/model/GmailLabel.h"
#include "mail/model/GmailProfile.h"
#include "mail/model/MailboxWatch.h"
#include "mail/model/MailError.h"
#include "mail/model/ReplyHeaders.h"
#include "mail/model/SendResult.h"
#include "mail/model/SignInResult.h"
#include "platform/MainQueue.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace mail {

template <class T>
using MailResult = std::expected<T, MailError>;

// The completion of a fallible operation: a value or a MailError.
template <class T>
using MailCompletion = std::function<void(MailResult<T>)>;

// The completion of an operation that cannot fail.
using Done = std::function<void()>;

using MessageBytes = std::vector<std::uint8_t>;

// The one interface of every mail back end (Gmail REST, Microsoft Graph, IMAP/SMTP). The
// holder keeps a provider as std::shared_ptr<MailProvider> and tells providers apart by
// object identity.
//
// Every operation is asynchronous and has one shape: it returns at once and later calls its
// completion exactly once, on the main queue, never from inside the call itself. A
// provider does its work wherever it likes (a background queue, the HTTP client's own
// completions) and hands the result back with `deliver`, which may be called from any
// thread. Failures are MailError values: transport failures of an HTTP service become
// `http` with status -1, IMAP/SMTP failures `http` with status 0. A provider serialises
// its own state; calls may overlap, so two listings of one account can be in flight at once.
class MailProvider {
 public:
  virtual ~MailProvider() = default;

  // 1. Runs the provider's sign-in, stores the credential, returns the account's identity.
  virtual void signIn(MailCompletion<SignInResult> done) = 0;
  // 2. Forgets the credential and closes any open connection; never fails.
  virtual void signOut(Done done) = 0;
  // 3. The mailbox address and, where the service tells, its totals.
  virtual void getProfile(MailCompletion<GmailProfile> done) = 0;
  // 4. Unread messages in the inbox, for the status-item badge.
  virtual void inboxUnreadCount(MailCompletion<std::int64_t> done) = 0;
  // 5. Unread inbox messages, at most `max`.
  virtual void listUnread(std::int64_t max, MailCompletion<std::vector<Envelope>> done) = 0;
  // 6. Inbox messages, read or not, at most `max`.
  virtual void listInbox(std::int64_t max, MailCompletion<std::vector<Envelope>> done) = 0;
  // 7. Server-side search in the provider's own query language.
  virtual void search(std::string query, std::int64_t max, MailCompletion<std::vector<Envelope>> done) = 0;
  // 8. The account's labels or folders.
  virtual void listLabels(MailCompletion<std::vector<GmailLabel>> done) = 0;
  // 9. One message with its bodies and attachment list.
  virtual void fetchFullMessage(std::string id, MailCompletion<GmailFullMessage> done) = 0;
  // 10. The header values a reply or forward needs.
  virtual void fetchHeadersForReply(std::string id, MailCompletion<ReplyHeaders> done) = 0;
  // 11. The whole message as RFC 5322 bytes.
  virtual void fetchRawMessage(std::string id, MailCompletion<MessageBytes> done) = 0;
  // 12. The decoded bytes of one attachment (MailAttachment::id).
  virtual void fetchAttachment(std::string messageId, std::string attachmentId, MailCompletion<MessageBytes> done) = 0;
  // 13–17. The message actions.
  virtual void markRead(std::string id, MailCompletion<void> done) = 0;
  virtual void markUnread(std::string id, MailCompletion<void> done) = 0;
  virtual void archive(std::string id, MailCompletion<void> done) = 0;
  virtual void reportSpam(std::string id, MailCompletion<void> done) = 0;
  virtual void trash(std::string id, MailCompletion<void> done) = 0;
  // 18. Sends a complete message given as base64url text, optionally into a conversation;
  // text that does not decode fails with MailError::decode.
  virtual void sendMessage(std::string raw, std::optional<std::string> threadId, MailCompletion<SendResult> done) = 0;
  // Sends as sendMessage does, for a holder that keeps the Sent copy as a step of its own:
  // `accepted` runs once, on the sending thread, the moment the server has taken the message
  // and before anything else of the send, so that the holder can record the delivery before
  // it could be lost. A result with `sentCopyToStore` leaves the Sent copy to storeSentCopy.
  // By default this is sendMessage, whose one request also files the Sent copy, and
  // `accepted` is not called.
  virtual void submitMessage(std::string raw, std::optional<std::string> threadId, std::function<void()> accepted,
                             MailCompletion<SendResult> done);
  // Files a copy of a message that submitMessage delivered in the Sent mailbox; a failure is
  // the holder's to retry. By default there is nothing to file.
  virtual void storeSentCopy(std::string raw, MailCompletion<void> done);
  // 19. Starts push notice of inbox changes. `onChange` is kept and may be called from any
  // thread, often in bursts. Without push (the default) the completion gets no watch and
  // `onChange` is never called. Never fails.
  virtual void startInboxWatch(Done onChange, std::function<void(std::shared_ptr<MailboxWatch>)> done);
  // 20. Closes a persistent connection kept between operations; by default there is none.
  virtual void closeIdleConnection(Done done);

 protected:
  // Hands a result to its completion on the main queue; callable from any thread.
  template <class T>
  static void deliver(MailCompletion<T> done, std::type_identity_t<MailResult<T>> result) {
    if (!done) return;
    platform::MainQueue::async([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  }
  static void deliver(Done done);
  static void deliver(std::function<void(std::shared_ptr<MailboxWatch>)> done, std::shared_ptr<MailboxWatch> watch);
};

}  // namespace mail
