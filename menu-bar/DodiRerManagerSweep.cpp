// The manager's side of the sweep spacer: its callbacks' answers, what follows a settled run,
// the retries and re-sweeps, and opening the system's overflow.

#include "menu-bar/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerBarGeometry.h"
#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerSweep.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace {
using Manager = DodiRerManagerController;
}  // namespace

// Every callback is set on a local object before the sweep member takes it, so the member is not
// seen half wired. A second call replaces the sweep held before.
void DodiRerManagerController::setUpSweep() {
  auto made = std::make_unique<DodiRerSweep>();

  made->ownMinX = weakly([](Manager& self) -> std::optional<double> {
    if (!self.coverOwnIconEdges) return std::nullopt;
    const auto edges = self.coverOwnIconEdges();
    // This test must come before the minimum, because std::ranges::min needs a non-empty range.
    // Edges with minX 900 and 870 give 870.
    if (edges.empty()) return std::nullopt;
    return std::ranges::min(edges, {}, &OwnIconEdge::minX).minX;
  });
  made->chevronFrame = weakly([](Manager&) -> std::optional<platform::Rect> {
    return DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  });
  // An unset provider counts as no own items showing.
  made->ownItemsShowing = weakly([](Manager& self) -> std::set<std::string> {
    return self.ownItemsShowing ? self.ownItemsShowing() : std::set<std::string>{};
  });
  made->closeApplePile = weakly([](Manager& self) { return self.closeApplePileIfOpen("hide"); });
  made->mainBarItemsLeft = weakly([](Manager& self, double x) { return self.mainBarItemsLeft(x); });
  made->mainBarItemsBetween = weakly([](Manager& self, double a, double b) { return self.mainBarItemsBetween(a, b); });
  // The first screen's notch edge wins; without one, the right end of the frontmost menus stands
  // in. A menus' end of 0 becomes nullopt, so the sweep does not take 0 for a real position.
  made->notchRightX = weakly([](Manager& self) -> std::optional<double> {
    const auto screens = platform::Screens::all();
    if (!screens.empty() && screens.front().notchRightEdge) return screens.front().notchRightEdge;
    const double menusEnd = self.frontmostMenusMaxX();
    if (menusEnd > 0) return menusEnd;
    return std::nullopt;
  });
  // Needs a collapsed bar, the opposite of attemptOverflowShield. The watch starts only after the
  // shield went up, and startOverflowShieldWatch keeps a timer that already runs, so repeated
  // calls add no second one.
  made->shieldChevron = weakly([](Manager& self) {
    if (!self.cover || self.isTornDown || !self.collapsed) return false;
    const auto screen = self.shieldScreen(*self.cover);
    const auto frame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
    if (!screen || !frame || !self.cover->showOverflowShield(frame, *screen, true)) return false;
    self.startOverflowShieldWatch();
    return true;
  });
  made->onSettled = weakly([](Manager& self) { self.sweepSettled(); });
  made->barMoved = weakly([](Manager& self) {
    if (self.cover) self.cover->checkMirrorEdges();
  });
  // The old run is taken down first, and the retry count is zeroed before the new start so that
  // earlier refusals do not count against it.
  made->reSweep = weakly([](Manager& self) {
    if (!self.sweep) return;
    self.sweep->down("far spacers refused after a screen change");
    self.sweepRetries = 0;
    self.startSweepIfTight();
  });

  sweep = std::move(made);
}

std::optional<int> DodiRerManagerController::mainBarItemsLeft(double x) const {
  return DodiRerBarGeometry::mainBarItemsLeft(x);
}

std::string DodiRerManagerController::mainBarItemsBetween(double a, double b) const {
  return DodiRerBarGeometry::mainBarItemsBetween(a, b);
}

// Returns 0 when no application owns the menu bar, which notchRightX reads as no edge.
double DodiRerManagerController::frontmostMenusMaxX() const {
  const auto owner = platform::Workspace::menuBarOwningApplication();
  return owner ? DodiRerBarGeometry::menusMaxX(owner->processIdentifier) : 0;
}

void DodiRerManagerController::sweepSettled() {}

void DodiRerManagerController::watchRunningAppsForIconsToSweep() {}

void DodiRerManagerController::armResweep() {}

// False reports that this call opened nothing.
bool DodiRerManagerController::openApplePileIfClosed() { return false; }
void DodiRerManagerController::clearResweep() {}
void DodiRerManagerController::scheduleSweepRetryIfRefused() {}
