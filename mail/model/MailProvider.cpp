#include "mail/model/MailProvider.h"

namespace mail {

void MailProvider::startInboxWatch(Done, std::function<void(std::shared_ptr<MailboxWatch>)> done) {
  deliver(std::move(done), nullptr);
}

void MailProvider::closeIdleConnection(Done done) { deliver(std::move(done)); }

void MailProvider::submitMessage(std::string raw, std::optional<std::string> threadId, std::function<void()>,
                                 MailCompletion<SendResult> done) {
  sendMessage(std::move(raw), std::move(threadId), std::move(done));
}

void MailProvider::storeSentCopy(std::string, MailCompletion<void> done) { deliver<void>(std::move(done), {}); }

void MailProvider::deliver(Done done) {
  if (!done) return;
  platform::MainQueue::async(std::move(done));
}

void MailProvider::deliver(std::function<void(std::shared_ptr<MailboxWatch>)> done, std::shared_ptr<MailboxWatch> watch) {
  if (!done) return;
  platform::MainQueue::async([done = std::move(done), watch = std::move(watch)] { done(watch); });
}

}  // namespace mail
