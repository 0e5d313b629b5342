/*
 * Turns stored defaults, the screen's notch and the capture permission into yes-or-no answers
 * about the hide, with packedCoverUsable building on packedWanted.
 */
#include "menu-bar/manager/HideSettings.h"

#include "app/AppSettings.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Defaults.h"
#include "platform/ScreenCapture.h"

#include <string>

bool HideSettings::hideArmed() { return platform::Defaults::standard().boolean(kArmedKey).value_or(false); }

bool HideSettings::packedWanted() {
  return AppSettings::shared().flag(kTightSpacingKey, false) || !DodiRerBarGeometry::coverScreenHasNotch();
}

bool HideSettings::packedCoverUsable() {
  return DodiRerManagerController::isMac27() && platform::ScreenCapture::preflightAccess() && packedWanted();
}

bool HideSettings::neverHidden() {
  // A string array under the list's key counts as listed; anything else reads as none.
  auto& defaults = platform::Defaults::standard();
  // A stored false counts as well, so a hide once armed and later switched off does not read as
  // never used.
  if (defaults.object(kArmedKey)) return false;
  const auto array = defaults.array(ListMemory::kMembersKey);
  if (!array) return true;
  // One element that is not a string voids the entire array.
  for (const auto& element : *array) {
    if (!element.as<std::string>()) return true;
  }
  return false;
}
