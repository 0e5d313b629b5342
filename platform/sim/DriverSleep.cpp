#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"

namespace sim {

namespace {

// As the system does, the workspace's notifications arrive on the main queue after the call.
void postLater(const char* name) {
  platform::MainQueue::async([name] { platform::NotificationCenter::shared().post(platform::Notification{name, {}, {}}); });
}

}  // namespace

void Driver::sleep() {
  desktop_.record("sleep");
  postLater(platform::Workspace::kWillSleepNotification);
}

void Driver::wake() {
  desktop_.record("wake");
  postLater(platform::Workspace::kDidWakeNotification);
  postLater(platform::Workspace::kScreensDidWakeNotification);
}

}  // namespace sim
