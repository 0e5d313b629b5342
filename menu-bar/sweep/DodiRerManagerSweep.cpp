// The manager's side of the sweep spacer: its callbacks' answers, what follows a settled run,
// the retries and re-sweeps, and opening the system's overflow.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/BackgroundQueue.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <array>

namespace {

using Manager = DodiRerManagerController;

constexpr platform::TimeInterval kSweepRetryDelay = 5;
constexpr platform::TimeInterval kPileReReadDelay = 1.5;
constexpr platform::TimeInterval kResweepAfterClick = 0.4;
constexpr platform::TimeInterval kResweepDeadline = 10;
// Looks after a launch or a quit: icons of a starting application come onto the bar late.
constexpr std::array<platform::TimeInterval, 3> kAppChangeLooks = {2, 6, 15};
constexpr double kCopyColourWatchSeconds = 4;

// The right edge of the notch on the first screen; a screen fact, so it needs no manager.
std::optional<double> firstScreenNotchRightX() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front().notchRightEdge;
}

}  // namespace

void DodiRerManagerController::setUpSweep() {
  auto made = std::make_unique<DodiRerSweep>();
  const platform::WeakRef<const Manager> weak(this);

  made->ownMinX = weakly([](Manager& self) -> std::optional<double> {
    if (!self.coverOwnIconEdges) return std::nullopt;
    const auto edges = self.coverOwnIconEdges();
    if (edges.empty()) return std::nullopt;
    return std::ranges::min(edges, {}, &OwnIconEdge::minX).minX;
  });
  made->chevronFrame = weakly([](Manager&) -> std::optional<platform::Rect> {
    return DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  });
  made->ownItemsShowing = weakly([](Manager& self) -> std::set<std::string> {
    return self.ownItemsShowing ? self.ownItemsShowing() : std::set<std::string>{};
  });
  made->closeApplePile = weakly([](Manager& self) { return self.closeApplePileIfOpen("hide"); });
  made->mainBarItemsLeft = weakly([](Manager& self, double x) { return self.mainBarItemsLeft(x); });
  made->mainBarItemsBetween = [weak](double a, double b) -> std::string {
    const Manager* self = weak.get();
    return self ? self->mainBarItemsBetween(a, b) : "?";
  };
  made->notchRightX = [weak]() -> std::optional<double> {
    if (const auto notch = firstScreenNotchRightX()) return notch;
    const Manager* self = weak.get();
    if (!self) return std::nullopt;
    const double menusEnd = self->frontmostMenusMaxX();
    if (menusEnd > 0) return menusEnd;
    return std::nullopt;
  };
  made->shieldChevron = weakly([](Manager& self) {
    if (!self.cover || self.isTornDown || !self.collapsed) return false;
    const auto screen = self.shieldScreen(*self.cover);
    if (!screen) return false;
    const auto frame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
    if (!frame || !self.cover->showOverflowShield(frame, *screen, true)) return false;
    self.shieldWatch().start();
    return true;
  });
  made->onSettled = weakly([](Manager& self) { self.sweepSettled(); });
  made->barMoved = weakly([](Manager& self) {
    if (self.cover) self.cover->checkMirrorEdges();
  });
  made->reSweep = weakly([](Manager& self) {
    if (!self.sweep) return;
    self.sweep->down("far spacers refused after a screen change");
    self.sweepRuns().forgetRetries();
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

double DodiRerManagerController::frontmostMenusMaxX() const {
  for (const auto& app : {platform::Workspace::menuBarOwningApplication(), platform::Workspace::frontmostApplication()}) {
    if (!app || app->processIdentifier == ownPID) continue;
    return DodiRerBarGeometry::menusMaxX(app->processIdentifier);
  }
  return 0;
}

void DodiRerManagerController::sweepSettled() {
  if (!collapsed) return;
  // Only a packed hide drives the sweep; a plain cover has nothing to follow up.
  if (!packedLayoutShowing()) return;

  scheduleSweepRetryIfRefused();

  if (pileReading().mayHoldMore()) {
    pileReading().noteMayHoldMore(false);
    platform::MainQueue::asyncAfter(kPileReReadDelay, weakly([](Manager& self) {
                                      if (!self.collapsed) return;
                                      self.readPileUnderCover("Apple's pile may not show every icon",
                                                              self.weakly([](Manager& read) { read.startSweepIfTight(); }));
                                    }));
  }

  if (cover) {
    cover->refreshMirrors();
    cover->scheduleMirrorEdgeChecks({1, 3, 6});
    cover->watchCopyColours(kCopyColourWatchSeconds);
  }

  if (packedRefreshes().tightBackdropRefreshPending()) {
    packedRefreshes().setTightBackdropRefreshPending(false);
    refreshTightBackdrop(__LINE__);
  }

  runQueuedTightRefresh();
}

void DodiRerManagerController::scheduleSweepRetryIfRefused() {
  if (!sweep) return;
  if (!sweep->lastRunRefused) {
    sweepRuns().forgetRetries();
    return;
  }
  if (!sweepRuns().takeRetry()) {
    DodiRerDiag::line("SWEEP retry given up after " + std::to_string(sweepRuns().retries()));
    return;
  }
  DodiRerDiag::line("SWEEP retry " + std::to_string(sweepRuns().retries()) + " in 5 s");
  platform::MainQueue::asyncAfter(kSweepRetryDelay, weakly([](Manager& self) { self.startSweepIfTight(); }));
}

void DodiRerManagerController::armResweep() {
  const auto mouseUps = platform::eventMask(platform::EventType::leftMouseUp) |
                        platform::eventMask(platform::EventType::rightMouseUp);
  resweepWatch.arm(mouseUps, kResweepDeadline, weakly([](Manager& self, const platform::Event&) {
                     platform::MainQueue::asyncAfter(kResweepAfterClick,
                                                     self.weakly([](Manager& later) { later.startSweepIfTight(); }));
                   }),
                   weakly([](Manager& self) { self.startSweepIfTight(); }));
}

void DodiRerManagerController::clearResweep() { resweepWatch.disarm(); }

void DodiRerManagerController::watchRunningAppsForIconsToSweep() {
  platform::MainQueue::async(weakly([](Manager& self) {
    // A sweep that stands or waits is driven by its own callbacks.
    if (!self.sweepRuns().foundNothingLeft()) return;
    const int generation = self.sweepRuns().startLooks();
    for (const platform::TimeInterval delay : kAppChangeLooks) {
      platform::MainQueue::asyncAfter(delay, self.weakly([generation](Manager& later) {
                                        if (!later.sweepRuns().looksCurrent(generation)) return;
                                        later.startSweepIfTight();
                                      }));
    }
  }));
}

void DodiRerManagerController::ownIconsMoved() {
  // Without an open run there is nothing the sweep waited for.
  if (!sweepRuns().rehomeRunEnds()) return;
  startSweepIfTight();
}

bool DodiRerManagerController::openApplePileIfClosed() {
  if (!isMac27()) return false;
  const auto agent = DodiRerAppleOverflow::agentPID();
  if (!agent) return false;
  const auto control = DodiRerAppleOverflow::control(*agent);
  if (!control || control->expanded) return false;
  DodiRerDiag::line("PILE opening Apple's pile to reach a hidden item inside it");
  // The agent may answer slowly; the pile opens on its own time and callers wait for its listing.
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                   [element = control->element] { (void)element.perform("AXPress"); });
  return true;
}
