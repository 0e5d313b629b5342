// The packed cover: the remaining icons drawn close together over a photograph of the bar.
// Least form: a packed hide is always refused, so the plain cover stands in, and there is never
// a packed picture to refresh or click.

#include "menu-bar/DodiRerManagerController.h"

#include "menu-bar/DodiRerCoverController.h"
#include "platform/MainQueue.h"

void DodiRerManagerController::collapseTight(std::function<void(bool)> done) {
  // Answers on a later turn, as the photograph would.
  platform::MainQueue::async(weakly([done = std::move(done)](DodiRerManagerController&) {
    if (done) done(false);
  }));
}

DodiRerCoverController* DodiRerManagerController::tightLayoutRefreshTarget() { return nullptr; }
bool DodiRerManagerController::ownIconsMovedSincePlan() const { return false; }

void DodiRerManagerController::runForeignGlyphRefresh(platform::Date at) {
  lastForeignGlyphRefreshAt = at;
  foreignGlyphPendingLayout.clear();
}

void DodiRerManagerController::redrawOwnIconsWhileAway() {}
void DodiRerManagerController::redrawForeignIconsWhileAway(bool, bool) {}
void DodiRerManagerController::refreshTightBackdrop(int) {}
void DodiRerManagerController::refreshPendingTightPixelsIfReady() {}
void DodiRerManagerController::followDesktopReveal(DodiRerCoverController& cover) { (void)cover.followDesktopReveal(); }
void DodiRerManagerController::tightGlyphClicked(const std::string&, bool) {}
void DodiRerManagerController::tightGlyphReleased(const std::optional<std::string>&, bool) {}
