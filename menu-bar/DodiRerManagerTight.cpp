// The packed cover: the remaining icons drawn close together over a photograph of the bar.
// Least form: a packed hide is refused (the plain cover stands in) unless a test scripts it.

#include "menu-bar/DodiRerManagerController.h"

#include "menu-bar/DodiRerCoverController.h"
#include "platform/MainQueue.h"

void DodiRerManagerController::collapseTight(std::function<void(bool)> done) {
  if (collapseTightForTesting) {
    collapseTightForTesting(std::move(done));
    return;
  }
  // Answers on a later turn, as the photograph would.
  platform::MainQueue::async(weakly([done = std::move(done)](DodiRerManagerController&) {
    if (done) done(false);
  }));
}

void DodiRerManagerController::runForeignGlyphRefresh(platform::Date at) {
  lastForeignGlyphRefreshAt = at;
  foreignGlyphPendingLayout.clear();
}

void DodiRerManagerController::redrawOwnIconsWhileAway() {}
void DodiRerManagerController::redrawForeignIconsWhileAway(bool, bool) {}
void DodiRerManagerController::followDesktopReveal(DodiRerCoverController& cover) { (void)cover.followDesktopReveal(); }
