#include "menu-bar/DodiRerManagerController.h"

#include "app/RowsPanelController.h"
#include "menu-bar/ApplePileBarController.h"
#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerItemNames.h"
#include "menu-bar/DodiRerSweep.h"
#include "menu-bar/HiddenIconStripPanelController.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"

namespace {
std::optional<bool>& cachedIsMac27() {
  static std::optional<bool> cached;
  return cached;
}
}  // namespace

bool DodiRerManagerController::isMac27() {
  auto& cached = cachedIsMac27();
  if (!cached) cached = platform::ProcessInfo::operatingSystemVersion().majorVersion > 26;
  return *cached;
}

void DodiRerManagerController::resetForTesting() {
  cachedIsMac27().reset();
  axHostsWithItems.clear();
  axSlowEmptyPIDs.clear();
  axHostsGivenUp.clear();
}

DodiRerManagerController::DodiRerManagerController() : ownPID(platform::ProcessInfo::processIdentifier()) {
  memberLooks = DodiRerItemNames::readMemberLooks(looksKey);
}

DodiRerManagerController::~DodiRerManagerController() {
  if (walkForPlanWait_) walkForPlanWait_->cancel();
}

void DodiRerManagerController::appSetChanged() {}
void DodiRerManagerController::noteSkippedAppChange(const std::optional<std::string>&) {}
void DodiRerManagerController::freshShieldAttempt() {
  ++overflowShieldRetryGeneration;
  overflowShieldAwaitingArrow = false;
  attemptOverflowShield(overflowShieldRetryGeneration, 0);
}
void DodiRerManagerController::applicationChanged(const platform::Notification&) {}
void DodiRerManagerController::didWake() {}
void DodiRerManagerController::accessibilityDisplayOptionsChanged() {}
