// The simulator's knobs for the cover's copies on other displays.

#include "platform/sim/Driver.h"

namespace sim {

void Driver::unlistFromCaptures(std::set<std::uint32_t> windows, int times) {
  auto& capture = desktop_.capture();
  capture.unlisted = std::move(windows);
  capture.unlistedTimes = times;
}

}  // namespace sim
