// Keeping the hide across screen lock and sleep (macOS 27 only): cover work is held while the
// lock screen is up and the cover is re-planned once after the unlock; an armed hide that a
// locked screen or a refusal left off comes back after an unlock or a wake.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "platform/MainQueue.h"

namespace {
// Lets the unlock or wake settle before the bar is planned again.
constexpr platform::TimeInterval kAfterUnlockDelay = 1.5;
}  // namespace

bool DodiRerManagerController::coverWorkWaitsWhileLocked(const std::string& tag) {
  if (!isMac27() || !DodiRerBarGeometry::screenIsLocked()) return false;
  // One line per locked period: the first piece of work held names it.
  if (!coverWaitsForUnlock) DodiRerDiag::line("HOLD " + tag + " waits - the screen is locked");
  coverWaitsForUnlock = true;
  return true;
}

void DodiRerManagerController::replanAfterUnlock() {
  if (!coverWaitsForUnlock) return;
  platform::MainQueue::asyncAfter(kAfterUnlockDelay, weakly([](DodiRerManagerController& self) {
                                    if (self.isTornDown) return;
                                    // Locked again: the next unlock notice tries once more.
                                    if (!self.coverWaitsForUnlock || DodiRerBarGeometry::screenIsLocked()) return;
                                    self.coverWaitsForUnlock = false;
                                    const bool coverShown = self.cover && self.cover->shownRegion.has_value();
                                    if (!isMac27() || !self.collapsed || !coverShown) return;
                                    DodiRerDiag::line("REPLAN after unlock - held while the screen was locked");
                                    self.tightFallbackRetries = 0;
                                    self.replanCoverIfShown(true, false, false, __FILE__, __LINE__);
                                  }));
}

void DodiRerManagerController::rehideAfterLockOrSleep(const std::string& reason) {
  if (!isMac27()) return;
  if (!hideArmed() || collapsed || !(hideWaitsForUnlock || unhiddenByRefusal)) return;
  platform::MainQueue::asyncAfter(kAfterUnlockDelay, weakly([reason](DodiRerManagerController& self) {
                                    if (self.isTornDown) return;
                                    if (!hideArmed() || self.collapsed || DodiRerBarGeometry::screenIsLocked()) return;
                                    DodiRerDiag::line("REHIDE after " + reason);
                                    self.hideWaitsForUnlock = false;
                                    self.restoreCollapseAtLaunch(0, 0);
                                  }));
}
