#pragma once

#include "platform/HotKeyCenter.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace sim {

// The hot-key service's side of the simulated world: the program's registrations, the
// combinations other applications hold, and faults a test can script.
struct HotKeyWorld {
  using Combination = std::pair<std::uint32_t, std::uint32_t>;  // key code, Carbon mask

  struct Registration {
    Combination combination;
    platform::HotKeyCenter::HotKeyID id;
  };

  std::map<platform::HotKeyCenter::HotKeyRef, Registration> registrations;
  std::vector<platform::HotKeyCenter::Handler> handlers;
  // Combinations another application registered first.
  std::set<Combination> claimedElsewhere;
  // Every handler installation fails with this status while set.
  std::optional<platform::HotKeyCenter::OSStatus> installFailure;
  // Presses carry no readable identifier while set; the handler's read fails with it.
  std::optional<platform::HotKeyCenter::OSStatus> identifierReadFailure;
};

}  // namespace sim
