/*
 * Sorts a failed send into an outcome and gives the wait before a retry.
 */
#include "mail/controller/OutboxLogic.h"

namespace mail::OutboxLogic {

SendOutcome classify(const MailError& error) {
  switch (error.kind) {
    case MailError::Kind::decode:
      return SendOutcome::delivered;
    case MailError::Kind::http:
      // Status -1 is treated like 429 and 500 to 599; another status, such as 404, is permanent.
      if (error.status == 429 || error.status == -1 || (error.status >= 500 && error.status <= 599)) {
        return SendOutcome::transient;
      }
      return SendOutcome::permanent;
    case MailError::Kind::auth:
    case MailError::Kind::notSignedIn:
    case MailError::Kind::insufficientScope:
      return SendOutcome::permanent;
  }
  return SendOutcome::permanent;
}

std::optional<platform::TimeInterval> retryDelay(int attempts) {
  switch (attempts) {
    case 1: return 15;
    case 2: return 60;
    case 3: return 180;
    case 4: return 300;
    // The fifth failure ends here, in step with kMostAttempts, as does a count below 1.
    default: return std::nullopt;
  }
}

}  // namespace mail::OutboxLogic
