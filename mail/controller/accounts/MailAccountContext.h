#pragma once

#include "mail/model/Account.h"
#include "mail/model/Envelope.h"
#include "mail/model/GmailLabel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mail {

class MailProvider;

// One usable account and what the mail controller knows of it; its timers and watch are the
// polling's (polling/MailPolling.h). Only MailAccounts writes it; the others read it and call
// the accounts to change it.
struct MailAccountContext {
  Account account;
  std::shared_ptr<MailProvider> api;
  std::int64_t unreadCount = 0;
  std::vector<Envelope> envelopes;
  std::vector<GmailLabel> labels;
};

}  // namespace mail
