#pragma once

#include "usage/CopilotUsageItem.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace usage {

// The outcome of one billing endpoint.
struct CopilotEndpointOutcome {
  struct Items {
    std::vector<CopilotUsageItem> items;
    friend bool operator==(const Items&, const Items&) = default;
  };
  struct Auth {
    int status = 0;
    friend bool operator==(const Auth&, const Auth&) = default;
  };
  struct RateLimited {
    std::optional<double> retryAfter;  // seconds, when GitHub said
    friend bool operator==(const RateLimited&, const RateLimited&) = default;
  };
  struct Malformed {
    friend bool operator==(const Malformed&, const Malformed&) = default;
  };
  struct Transport {
    friend bool operator==(const Transport&, const Transport&) = default;
  };

  std::variant<Items, Auth, RateLimited, Malformed, Transport> kind = Transport{};

  friend bool operator==(const CopilotEndpointOutcome&, const CopilotEndpointOutcome&) = default;
};

// What one Copilot reading gives after both endpoints are merged.
struct CopilotBillingOutcome {
  // An endpoint reported items; `endpoint` is its path element.
  struct Usage {
    std::vector<CopilotUsageItem> items;
    std::string endpoint;
    friend bool operator==(const Usage&, const Usage&) = default;
  };
  // GitHub refused the token, the user or the path (401, 403 or 404).
  struct AuthFailure {
    int status = 0;
    friend bool operator==(const AuthFailure&, const AuthFailure&) = default;
  };
  // Throttled now or earlier and not run out; seconds to wait when known.
  struct RateLimited {
    std::optional<double> retryAfter;
    friend bool operator==(const RateLimited&, const RateLimited&) = default;
  };
  // Every endpoint answered with an empty report.
  struct NoUsage {
    friend bool operator==(const NoUsage&, const NoUsage&) = default;
  };
  // An unreadable answer or a failed request, with nothing better to report.
  struct Failed {
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  // No user name, or no usable token stored for it.
  struct NotConnected {
    friend bool operator==(const NotConnected&, const NotConnected&) = default;
  };

  std::variant<Usage, AuthFailure, RateLimited, NoUsage, Failed, NotConnected> kind = NotConnected{};

  friend bool operator==(const CopilotBillingOutcome&, const CopilotBillingOutcome&) = default;
};

}  // namespace usage
