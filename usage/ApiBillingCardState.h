#pragma once

#include "platform/Time.h"

#include <optional>
#include <string>
#include <variant>

namespace usage {

// What the Copilot cards show. The tracker redraws only when a new state differs.
struct ApiBillingCardState {
  // A billing report with at least one item.
  struct Usage {
    double spendUSD = 0;
    double usedQuantity = 0;
    std::optional<int> allowance;
    std::optional<int> usedPercent;
    std::string planLabel;
    std::optional<platform::Date> resetAt;
    friend bool operator==(const Usage&, const Usage&) = default;
  };
  // GitHub refused the token, the user name or the path with this HTTP status.
  struct AuthFailure {
    int status = 0;
    friend bool operator==(const AuthFailure&, const AuthFailure&) = default;
  };
  // GitHub throttled the reads; minutes until the next try when known.
  struct RateLimited {
    std::optional<int> retryMinutes;
    friend bool operator==(const RateLimited&, const RateLimited&) = default;
  };
  struct OrgBilledOrNoUsage {
    friend bool operator==(const OrgBilledOrNoUsage&, const OrgBilledOrNoUsage&) = default;
  };
  struct NotConnected {
    friend bool operator==(const NotConnected&, const NotConnected&) = default;
  };
  struct NoDataYet {
    friend bool operator==(const NoDataYet&, const NoDataYet&) = default;
  };

  std::variant<Usage, AuthFailure, RateLimited, OrgBilledOrNoUsage, NotConnected, NoDataYet> kind = NoDataYet{};

  friend bool operator==(const ApiBillingCardState&, const ApiBillingCardState&) = default;
};

}  // namespace usage
