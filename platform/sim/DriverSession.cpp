#include "platform/sim/Driver.h"

#include "platform/Locale.h"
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

void Driver::setUserLocale(std::string identifier) {
  const bool changed = identifier != desktop_.localeIdentifier();
  desktop_.setLocaleIdentifier(std::move(identifier));
  if (changed) platform::NotificationCenter::shared().post(platform::Locale::kCurrentLocaleDidChangeNotification);
}

}  // namespace sim
