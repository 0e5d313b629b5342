#include "tools/quorvel/DemoMailProvider.h"

#include <algorithm>

DemoMailProvider::DemoMailProvider(std::string accountId, std::string email, int unread)
    : accountId_(std::move(accountId)), email_(std::move(email)) {
  for (int i = 0; i < unread; ++i) arrive();
}

void DemoMailProvider::arrive() {
  mail::Envelope envelope;
  envelope.accountId = accountId_;
  envelope.id = "demo-" + std::to_string(inbox_.size() + 1);
  envelope.from = "Demo Sender";
  envelope.fromAddress = "sender" + std::to_string(inbox_.size() % 3 + 1) + "@example.com";
  envelope.subject = "Demo message " + std::to_string(inbox_.size() + 1);
  envelope.isUnread = true;
  inbox_.insert(inbox_.begin(), envelope);
}

std::vector<mail::Envelope> DemoMailProvider::unread(std::int64_t max) const {
  std::vector<mail::Envelope> list;
  for (const auto& envelope : inbox_) {
    if (envelope.isUnread && static_cast<std::int64_t>(list.size()) < max) list.push_back(envelope);
  }
  return list;
}

void DemoMailProvider::signIn(mail::MailCompletion<mail::SignInResult> done) {
  deliver<mail::SignInResult>(std::move(done), mail::SignInResult{email_, email_});
}
void DemoMailProvider::signOut(mail::Done done) { deliver(std::move(done)); }
void DemoMailProvider::getProfile(mail::MailCompletion<mail::GmailProfile> done) {
  deliver<mail::GmailProfile>(std::move(done), mail::GmailProfile{email_, 0, 0});
}
void DemoMailProvider::inboxUnreadCount(mail::MailCompletion<std::int64_t> done) {
  deliver<std::int64_t>(std::move(done), static_cast<std::int64_t>(std::ranges::count_if(inbox_, [](const auto& e) { return e.isUnread; })));
}
void DemoMailProvider::listUnread(std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) {
  auto list = unread(max);
  arrive();  // the next poll finds one more
  deliver<std::vector<mail::Envelope>>(std::move(done), std::move(list));
}
void DemoMailProvider::listInbox(std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) {
  std::vector<mail::Envelope> list(inbox_.begin(), inbox_.begin() + std::min<std::ptrdiff_t>(max, static_cast<std::ptrdiff_t>(inbox_.size())));
  arrive();
  deliver<std::vector<mail::Envelope>>(std::move(done), std::move(list));
}
void DemoMailProvider::search(std::string, std::int64_t max, mail::MailCompletion<std::vector<mail::Envelope>> done) {
  deliver<std::vector<mail::Envelope>>(std::move(done), unread(max));
}
void DemoMailProvider::listLabels(mail::MailCompletion<std::vector<mail::GmailLabel>> done) {
  deliver<std::vector<mail::GmailLabel>>(std::move(done), {});
}
void DemoMailProvider::fetchFullMessage(std::string id, mail::MailCompletion<mail::GmailFullMessage> done) {
  const auto found = std::ranges::find_if(inbox_, [&](const mail::Envelope& e) { return e.id == id; });
  if (found == inbox_.end()) {
    deliver<mail::GmailFullMessage>(std::move(done), std::unexpected(mail::MailError::decode("no demo message " + id)));
    return;
  }
  mail::GmailFullMessage message;
  message.envelope = *found;
  message.fromFull = found->from + " <" + found->fromAddress.value_or("") + ">";
  message.toLine = email_;
  message.bodyText = "This is " + found->subject + ", sent to " + email_ + " by the demo mailbox.";
  message.attachments = {{"2", "notes.txt", "text/plain", 24, false}};
  deliver<mail::GmailFullMessage>(std::move(done), std::move(message));
}
void DemoMailProvider::fetchHeadersForReply(std::string, mail::MailCompletion<mail::ReplyHeaders> done) {
  deliver<mail::ReplyHeaders>(std::move(done), mail::ReplyHeaders{});
}
void DemoMailProvider::fetchRawMessage(std::string, mail::MailCompletion<mail::MessageBytes> done) {
  deliver<mail::MessageBytes>(std::move(done), mail::MessageBytes{});
}
void DemoMailProvider::fetchAttachment(std::string, std::string, mail::MailCompletion<mail::MessageBytes> done) {
  const std::string text = "Notes of the demo mail.\n";
  deliver<mail::MessageBytes>(std::move(done), mail::MessageBytes(text.begin(), text.end()));
}
void DemoMailProvider::markRead(std::string id, mail::MailCompletion<void> done) {
  for (auto& envelope : inbox_) {
    if (envelope.id == id) envelope.isUnread = false;
  }
  deliver<void>(std::move(done), {});
}
void DemoMailProvider::markUnread(std::string id, mail::MailCompletion<void> done) {
  for (auto& envelope : inbox_) {
    if (envelope.id == id) envelope.isUnread = true;
  }
  deliver<void>(std::move(done), {});
}
void DemoMailProvider::archive(std::string id, mail::MailCompletion<void> done) {
  std::erase_if(inbox_, [&](const auto& e) { return e.id == id; });
  deliver<void>(std::move(done), {});
}
void DemoMailProvider::reportSpam(std::string id, mail::MailCompletion<void> done) { archive(std::move(id), std::move(done)); }
void DemoMailProvider::trash(std::string id, mail::MailCompletion<void> done) { archive(std::move(id), std::move(done)); }
std::optional<int>& DemoMailProvider::refuseSendsWith() {
  static std::optional<int> status;
  return status;
}

int& DemoMailProvider::sentCount() {
  static int count = 0;
  return count;
}

void DemoMailProvider::sendMessage(std::string, std::optional<std::string> threadId,
                                   mail::MailCompletion<mail::SendResult> done) {
  if (const auto status = refuseSendsWith()) {
    return deliver<mail::SendResult>(std::move(done), std::unexpected(mail::MailError::http(*status, "refused")));
  }
  ++sentCount();
  deliver<mail::SendResult>(std::move(done), mail::SendResult{"demo-sent", threadId.value_or("")});
}
