#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sim {

// The power sources and Low Power Mode of the simulated machine.
struct PowerWorld {
  bool infoAvailable = true;  // false: the power sources cannot be read
  std::optional<std::string> providingType = std::string("AC Power");
  bool lowPowerMode = false;
  bool sourceCreationFails = false;
  // The internal battery's charge in percent; none: the machine has no battery.
  std::optional<int> batteryPercent;
  // Power-source callbacks of live run-loop sources that were added to the main run loop.
  std::map<std::uint64_t, std::function<void()>> sources;
};

}  // namespace sim
