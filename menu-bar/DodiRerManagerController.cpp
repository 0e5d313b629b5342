#include "menu-bar/DodiRerManagerController.h"

#include "menu-bar/DodiRerItemNames.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"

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

void DodiRerManagerController::applyControlInteraction() { requests_.push_back("applyControlInteraction"); }
void DodiRerManagerController::applyHoverReveal() { requests_.push_back("applyHoverReveal"); }
void DodiRerManagerController::applyTightSpacingSetting() { requests_.push_back("applyTightSpacingSetting"); }

void DodiRerManagerController::toggleTuckFromHotKey() {
  requests_.push_back("toggleTuckFromHotKey");
  collapsed = !collapsed;
}

void DodiRerManagerController::hideLeftOfSeparator() {
  requests_.push_back("hideLeftOfSeparator");
  collapsed = true;
}

void DodiRerManagerController::reveal(int) {
  requests_.push_back("reveal");
  collapsed = false;
}

void DodiRerManagerController::replanCoverIfShown(bool retryTight, bool fromAppActivation, bool fromSpaceChange,
                                                  const char*, int) {
  std::string why = fromAppActivation ? "activation" : fromSpaceChange ? "space" : "plain";
  if (retryTight) why += " tight";
  requests_.push_back("replan " + why);
}

void DodiRerManagerController::openHiddenItem(const std::string& bundleID, const std::optional<std::string>& detail) {
  requests_.push_back("openHiddenItem " + bundleID + (detail ? " " + *detail : ""));
}
