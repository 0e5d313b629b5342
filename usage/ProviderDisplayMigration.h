#pragma once

#include "usage/ProviderDisplayConfig.h"
#include "usage/UsageProviderKind.h"

#include <map>
#include <string>
#include <vector>

namespace usage {

// Derives each provider's visibility from the older settings while its own keys were never
// written, and picks the providers that lead the badge.
namespace ProviderDisplayMigration {

// `enabledByProvider`: the older tracking switches; `primary` and `secondary`: the older
// two-slot bar choice (a provider identifier, "auto", or "none"). Always all three providers.
std::map<UsageProviderKind, ProviderDisplayConfig> configs(const std::map<UsageProviderKind, bool>& enabledByProvider,
                                                           const std::string& primary, const std::string& secondary);

// The ordered identifiers that lead the badge: at most the first two providers that are both
// enabled and in the bar.
std::vector<std::string> dodiRerPicks(const std::map<UsageProviderKind, ProviderDisplayConfig>& configs,
                                      const std::map<std::string, int>& severity);

}  // namespace ProviderDisplayMigration

}  // namespace usage
