#pragma once

#include "mail/model/MailError.h"
#include "platform/Time.h"

#include <optional>

namespace mail {

// What a failed send means for the message.
enum class SendOutcome { delivered, transient, permanent };

namespace OutboxLogic {

inline constexpr int kMostAttempts = 5;

// A reply that did not decode was still accepted; rate limits, server errors and transport
// failures pass; everything else will not get better by trying again.
SendOutcome classify(const MailError& error);
// The wait after the `attempts`-th temporary failure; none once the message is given up.
std::optional<platform::TimeInterval> retryDelay(int attempts);

}  // namespace OutboxLogic
}  // namespace mail
