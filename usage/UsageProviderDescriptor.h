#pragma once

#include "usage/UsageProviderKind.h"

#include <string>

namespace usage {

// One usage provider as the settings pane lists it.
struct UsageProviderDescriptor {
  UsageProviderKind kind = UsageProviderKind::claude;
  std::string name;
};

}  // namespace usage
