#pragma once

#include "usage/ApiBillingCardState.h"
#include "usage/ClaudeView.h"
#include "usage/CodexView.h"

#include <optional>

namespace usage {

// What the tracker knows right now. Any of the three may be missing; a snapshot can hold
// only a Copilot state.
struct UsageSnapshot {
  std::optional<ClaudeView> claude;
  std::optional<CodexView> codex;
  std::optional<ApiBillingCardState> copilot;

  friend bool operator==(const UsageSnapshot&, const UsageSnapshot&) = default;
};

}  // namespace usage
