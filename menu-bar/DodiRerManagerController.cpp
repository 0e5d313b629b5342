#include "menu-bar/DodiRerManagerController.h"

#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"

namespace {
std::optional<bool>& cachedIsMac27() {
  static std::optional<bool> cached;
  return cached;
}

// Looks of another shape than item key -> strings count as absent.
DodiRerManagerController::MemberLooks readMemberLooks(const std::optional<platform::Value>& stored) {
  DodiRerManagerController::MemberLooks looks;
  const auto* entries = stored ? stored->as<platform::ValueDictionary>() : nullptr;
  if (!entries) return looks;
  for (const auto& [key, value] : *entries) {
    const auto* fields = value.as<platform::ValueDictionary>();
    if (!fields) continue;
    std::map<std::string, std::string> look;
    for (const auto& [name, text] : *fields) {
      if (const auto* string = text.as<std::string>()) look[name] = *string;
    }
    looks[key] = std::move(look);
  }
  return looks;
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
  memberLooks = readMemberLooks(platform::Defaults::standard().object(looksKey));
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
