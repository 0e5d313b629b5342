#pragma once

#include "platform/Time.h"
#include "usage/CopilotBillingOutcome.h"
#include "usage/LiveReaderTimeouts.h"

#include <mutex>
#include <optional>
#include <string>

namespace usage {

// GitHub's billing usage of one user, read with the fine-grained token stored under the
// service "copilot.pat" and the user name as account. The token is looked up at every call
// and never kept or logged. After a throttle nothing is sent until `backoffUntil`, which only
// moves later. Never throws; `fetch` blocks the calling (background) thread; safe from any
// thread (overlapping calls each raise the back-off, the latest wins).
class CopilotBillingAPI {
 public:
  static constexpr const char* kDefaultOrigin = "https://api.github.com";
  static constexpr const char* kTokenService = "copilot.pat";
  static constexpr const char* kAIcreditElement = "ai_credit";
  static constexpr const char* kPremiumRequestElement = "premium_request";

  // `origin` is scheme and host (and port); anything but https is refused at every call.
  explicit CopilotBillingAPI(std::string origin = kDefaultOrigin, LiveReaderTimeouts timeouts = {});

  const std::string apiVersion = "2026-03-10";

  [[nodiscard]] CopilotBillingOutcome fetch(const std::string& username, platform::Date now);
  // True when the trimmed name is not empty and a non-empty token is stored for it (one that
  // could split a header counts as none).
  [[nodiscard]] static bool hasStoredPAT(const std::string& username);

  [[nodiscard]] platform::Date backoffUntil() const;
  const std::string& origin() const { return origin_; }

 private:
  struct EndpointResult {
    CopilotEndpointOutcome outcome;
    std::optional<platform::Date> backoffUntil;
  };
  [[nodiscard]] EndpointResult fetchEndpoint(const std::string& origin, const std::string& encodedUser,
                                             const std::string& pat, const std::string& element, platform::Date now) const;

  std::string origin_;
  LiveReaderTimeouts timeouts_;
  mutable std::mutex mutex_;
  platform::Date backoffUntil_ = platform::kDistantPast;
};

}  // namespace usage
