#pragma once

#include "mail/model/Envelope.h"

#include <optional>
#include <string>
#include <vector>

namespace mail {

namespace MailFilter {

// One account's messages (all when no id is given), newest first; equal dates keep their order.
std::vector<Envelope> envelopes(const std::vector<Envelope>& envelopes, const std::optional<std::string>& accountId);

}  // namespace MailFilter
}  // namespace mail
