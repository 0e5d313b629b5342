// The driver's handles on Accessibility.

#include "platform/sim/Driver.h"

#include "platform/sim/ShellWorld.h"

namespace sim {

void Driver::answerAccessibilityAsk(bool grants) {
  answerAskBox(Permission::accessibility, grants);
}

pid_t Driver::launchAppInContainers(const std::string& name, int itemCount) {
  const pid_t pid = launchApp(name, itemCount);
  setAXItemContainers(pid, true);
  return pid;
}

void Driver::setAXItemContainers(pid_t pid, bool on) {
  desktop_.ax().setItemContainers(pid, on);
  desktop_.bar().markDirty();
  desktop_.bar().sync(desktop_);
}

}  // namespace sim
