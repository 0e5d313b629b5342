#pragma once

#include "platform/Time.h"
#include "usage/CopilotBillingOutcome.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace usage {

// The Copilot reader's pure rules: one answer to an endpoint outcome, the two outcomes to
// one, the wait GitHub asks for, and the user name as one path segment.
namespace CopilotBillingLogic {

// The longest wait taken from GitHub: a larger one is cut to this.
inline constexpr double kLongestWait = 3600;
// The back-off after a throttle that named no wait.
inline constexpr double kDefaultWait = 60;

// `status` none means no HTTP answer.
[[nodiscard]] CopilotEndpointOutcome classifyCopilotEndpoint(std::optional<int> status, const std::optional<std::string>& data,
                                                             std::optional<double> retryAfter);

[[nodiscard]] CopilotBillingOutcome mergeCopilotOutcomes(
    const std::vector<std::pair<std::string, CopilotEndpointOutcome>>& outcomes);

// `Retry-After` as decimal seconds above 0, else a future `X-RateLimit-Reset` (seconds since
// 1970); an HTTP date is not read. Non-finite, negative or unreadable values are no wait;
// waits are capped at kLongestWait. `retryAfter`/`rateLimitReset` are the raw header values.
[[nodiscard]] std::optional<double> retryAfterSeconds(const std::optional<std::string>& retryAfter,
                                                      const std::optional<std::string>& rateLimitReset, platform::Date now);

// Every byte outside A–Z, a–z, 0–9, "-", "_", "~" percent-encoded, so the name stays one
// segment whatever it holds ("/", "?", "#", "%", "..").
[[nodiscard]] std::string pathSegment(std::string_view text);

// White space and line breaks removed from both ends.
[[nodiscard]] std::string trimmed(std::string_view text);

}  // namespace CopilotBillingLogic
}  // namespace usage
