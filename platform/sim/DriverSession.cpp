#include "platform/sim/Driver.h"

#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "platform/sim/SessionWorld.h"

namespace sim {

void Driver::setScreenLocked(bool locked) {
  const bool wasLocked = SessionWorld::shared().screenLocked();
  SessionWorld::shared().setScreenLocked(locked);
  desktop_.record(locked ? "screen locked" : "screen unlocked");
  // The login window tells every process when the screen opens again.
  if (wasLocked && !locked) {
    platform::DistributedCenter::shared().post({platform::Workspace::kScreenIsUnlockedNotification, "com.apple.loginwindow", {}});
  }
}

}  // namespace sim
