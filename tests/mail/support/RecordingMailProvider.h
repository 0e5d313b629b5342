/*
 * Stands in for a mail backend in tests: an operation adds a text entry to `calls` and then
 * replies through the inherited deliver. Operations that return data go through answer, those that
 * only succeed or fail go through act, and both ask failure whether the test planned an error.
 * signOut is the exception and replies directly. Tests fill the public fields before making a call
 * and read `calls` and `sentRaw` afterwards. The reply value is copied while the operation runs,
 * so changing a field later does not alter a reply already handed to deliver.
 */
#pragma once

#include "mail/model/MailProvider.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace mailtest {

// A provider that records each call and answers from canned results, through the same
// main-queue delivery real providers use. Errors set in `failures` win over results.
class RecordingMailProvider : public mail::MailProvider {
 public:
  // In call order, failed calls included. Arguments follow the operation name after colons, as in
  // "listUnread:20" or "fetchAttachment:m1:a1"; sendMessage adds only the thread, not the text.
  std::vector<std::string> calls;
  // The key is the bare name: "archive" fails archiving for every id, while "archive:m1" would
  // never match. An entry is not used up, so the operation keeps failing until the test erases it.
  std::map<std::string, mail::MailError> failures;  // by operation name

  mail::SignInResult signInResult{"sub-1", "ann@example.com"};
  mail::GmailProfile profile{"ann@example.com", 10, 5};
  // Not derived from `envelopes`; a test that needs the two to agree sets both.
  std::int64_t unreadCount = 0;
  std::vector<mail::Envelope> envelopes;
  std::vector<mail::GmailLabel> labels;
  mail::GmailFullMessage fullMessage;
  mail::ReplyHeaders replyHeaders;
  // Answers both fetchRawMessage and fetchAttachment.
  mail::MessageBytes raw;
  // Filled before the planned failure is looked up, so a failed send leaves its text here too. A
  // second send in the same thread replaces the first.
  std::map<std::string, std::string> sentRaw;  // raw text by thread id ("" for none)

  void signIn(mail::MailCompletion<mail::SignInResult> done) override { answer("signIn", done, signInResult); }
  // Done is delivered without a result, so a `failures` entry for "signOut" has no effect.
  void signOut(mail::Done done) override {
    calls.push_back("signOut");
    deliver(std::move(done));
  }
  void getProfile(mail::MailCompletion<mail::GmailProfile> done) override { answer("getProfile", done, profile); }
  void inboxUnreadCount(mail::MailCompletion<std::int64_t> done) override {
    answer("inboxUnreadCount", done, unreadCount);
  }
  void listUnread(std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) override {
    answer("listUnread:" + std::to_string(max), done, first(max));
  }
  void listInbox(std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) override {
    answer("listInbox:" + std::to_string(max), done, first(max));
  }
  // The query is only recorded, not applied: the same leading envelopes come back whatever it
  // says.
  void search(std::string query, std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) override {
    answer("search:" + query + ":" + std::to_string(max), done, first(max));
  }
  void listLabels(mail::MailCompletion<std::vector<mail::GmailLabel>> done) override {
    answer("listLabels", done, labels);
  }
  void fetchFullMessage(std::string id, mail::MailCompletion<mail::GmailFullMessage> done) override {
    answer("fetchFullMessage:" + id, done, fullMessage);
  }
  void fetchHeadersForReply(std::string id, mail::MailCompletion<mail::ReplyHeaders> done) override {
    answer("fetchHeadersForReply:" + id, done, replyHeaders);
  }
  void fetchRawMessage(std::string id, mail::MailCompletion<mail::MessageBytes> done) override {
    answer("fetchRawMessage:" + id, done, raw);
  }
  void fetchAttachment(std::string messageId, std::string attachmentId,
                       mail::MailCompletion<mail::MessageBytes> done) override {
    answer("fetchAttachment:" + messageId + ":" + attachmentId, done, raw);
  }
  void markRead(std::string id, mail::MailCompletion<void> done) override { act("markRead:" + id, done); }
  void markUnread(std::string id, mail::MailCompletion<void> done) override { act("markUnread:" + id, done); }
  void archive(std::string id, mail::MailCompletion<void> done) override { act("archive:" + id, done); }
  void reportSpam(std::string id, mail::MailCompletion<void> done) override { act("reportSpam:" + id, done); }
  void trash(std::string id, mail::MailCompletion<void> done) override { act("trash:" + id, done); }
  void sendMessage(std::string rawText, std::optional<std::string> threadId,
                   mail::MailCompletion<mail::SendResult> done) override {
    const std::string thread = threadId.value_or("");
    sentRaw[thread] = rawText;
    answer("sendMessage:" + thread, done, mail::SendResult{"", thread});
  }

 private:
  // Clamping keeps the end iterator inside the vector: with 3 envelopes, a max of 5 gives 3 and a
  // max of -1 gives none.
  std::vector<mail::Envelope> first(std::int64_t max) const {
    const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(max, 0, static_cast<std::int64_t>(envelopes.size())));
    return {envelopes.begin(), envelopes.begin() + static_cast<std::ptrdiff_t>(count)};
  }
  // Cuts the entry at its first colon, so "search:from:ann:20" looks up "search"; without a colon,
  // find returns npos and the whole text is the key. The pointer refers into `failures`, and
  // callers copy the error at once.
  const mail::MailError* failure(const std::string& call) const {
    const auto found = failures.find(call.substr(0, call.find(':')));
    return found == failures.end() ? nullptr : &found->second;
  }
  // Records first, so a call that is about to fail is still listed. `done` is moved from, and the
  // caller must not use it again. T is spelled out for deliver because std::unexpected carries
  // only the error type.
  template <class T>
  void answer(const std::string& call, mail::MailCompletion<T>& done, T value) {
    calls.push_back(call);
    if (const mail::MailError* error = failure(call)) return deliver<T>(std::move(done), std::unexpected(*error));
    deliver<T>(std::move(done), std::move(value));
  }
  // The counterpart of answer for operations without a value, needed because a parameter cannot
  // have type void; the empty braces stand for success.
  void act(const std::string& call, mail::MailCompletion<void>& done) {
    calls.push_back(call);
    if (const mail::MailError* error = failure(call)) return deliver<void>(std::move(done), std::unexpected(*error));
    deliver<void>(std::move(done), {});
  }
};

}  // namespace mailtest
