#pragma once

#include "mail/model/Account.h"
#include "mail/model/Envelope.h"
#include "mail/model/GmailLabel.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Timer;
}  // namespace platform

namespace mail {

class MailProvider;
class MailboxWatch;

// One usable account and what the mail controller knows of it.
struct MailAccountContext {
  Account account;
  std::shared_ptr<MailProvider> api;
  std::int64_t unreadCount = 0;
  std::vector<Envelope> envelopes;
  std::vector<GmailLabel> labels;
  std::shared_ptr<platform::Timer> pollTimer;
  std::shared_ptr<MailboxWatch> watch;
  std::shared_ptr<platform::Timer> pushDebounce;
  std::set<std::string> seenUnreadIDs;
  bool seeded = false;
};

}  // namespace mail
