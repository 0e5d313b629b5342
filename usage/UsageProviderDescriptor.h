#pragma once

#include "usage/NormalizedUsageReading.h"
#include "usage/ProviderConnectionStatus.h"
#include "usage/UsageSourceType.h"

#include <optional>
#include <string>

namespace usage {

// One row of the settings window's provider list.
struct UsageProviderDescriptor {
  std::string id;
  std::string displayName;
  UsageSourceType sourceType = UsageSourceType::terminalLog;
  bool isEnabled = false;
  // Whether the provider can be switched on at all (the settings window offers a switch then).
  bool isAvailable = false;
  ProviderConnectionStatus status;
  // Its latest numbers, when there are any and it is switched on.
  std::optional<NormalizedUsageReading> reading;
  // Where the numbers come from; empty for unavailable providers.
  std::string sourceDetail;

  friend bool operator==(const UsageProviderDescriptor&, const UsageProviderDescriptor&) = default;
};

}  // namespace usage
