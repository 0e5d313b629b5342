#include "usage/UsageTrackerController.h"

namespace usage {

// The Copilot and Codex live readers arrive with their own fetch rules.
void UsageTrackerController::maybeFetchCopilot() {}
void UsageTrackerController::maybeFetchCodexResets() {}

std::vector<UsageProviderDescriptor> UsageTrackerController::providerDescriptors() const {
  return {{UsageProviderKind::claude, "Claude"}, {UsageProviderKind::codex, "Codex"}, {UsageProviderKind::copilot, "Copilot"}};
}

}  // namespace usage
