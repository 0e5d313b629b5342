#include "platform/sim/Driver.h"

#include "platform/sim/SessionWorld.h"

namespace sim {

void Driver::setScreenLocked(bool locked) {
  SessionWorld::shared().setScreenLocked(locked);
  desktop_.record(locked ? "screen locked" : "screen unlocked");
}

}  // namespace sim
