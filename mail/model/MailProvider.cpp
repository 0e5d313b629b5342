#include "mail/model/MailProvider.h"

namespace mail {

void MailProvider::startInboxWatch(Done, std::function<void(std::shared_ptr<MailboxWatch>)> done) {
  deliver(std::move(done), nullptr);
}

void MailProvider::closeIdleConnection(Done done) { deliver(std::move(done)); }

void MailProvider::deliver(Done done) {
  if (!done) return;
  platform::MainQueue::async(std::move(done));
}

void MailProvider::deliver(std::function<void(std::shared_ptr<MailboxWatch>)> done, std::shared_ptr<MailboxWatch> watch) {
  if (!done) return;
  platform::MainQueue::async([done = std::move(done), watch = std::move(watch)] { done(watch); });
}

}  // namespace mail
