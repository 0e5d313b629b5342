// Makes the first arrangement's family.

#include "launch/AppDelegate.h"

#include "launch/own-icons/FirstArrange.h"

// Gathers what FirstArrange needs. The callbacks hold a bare this, so the result must not outlive
// the delegate, and rehome_ must already be set.
std::unique_ptr<FirstArrange> AppDelegate::makeFirstArrange() {
  FirstArrange::Needs needs{
      .ownedButtonFrames = [this] { return ownedButtonFrames(); },
      .safeToCollapse = [this] { return curatorSafeToCollapse(); },
      .ensureManager = [this]() -> DodiRerManagerController& { return ensureDodiRerManager(); },
      .rehome = *rehome_,
  };
  return std::make_unique<FirstArrange>(std::move(needs));
}

