#include "menu-bar/sweep/SweepDriver.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/BackgroundQueue.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace {

constexpr platform::TimeInterval kSweepRetryDelay = 5;
constexpr platform::TimeInterval kPileReReadDelay = 1.5;
constexpr platform::TimeInterval kResweepAfterClick = 0.4;
constexpr platform::TimeInterval kResweepDeadline = 10;
// Looks after a launch or a quit: icons of a starting application come onto the bar late.
constexpr std::array<platform::TimeInterval, 3> kAppChangeLooks = {2, 6, 15};

// The right edge of the notch on the first screen; a screen fact, so it needs no driver.
std::optional<double> firstScreenNotchRightX() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front().notchRightEdge;
}

// A callback that runs `body` on the driver while it lives, else answers the empty result.
template <class Body>
auto weakly(SweepDriver& driver, Body body) {
  return [weak = platform::WeakRef<SweepDriver>(&driver), body](auto&&... args) {
    using Result = decltype(body(std::declval<SweepDriver&>(), std::forward<decltype(args)>(args)...));
    if (auto* self = weak.get()) return body(*self, std::forward<decltype(args)>(args)...);
    if constexpr (!std::is_void_v<Result>) return Result{};
  };
}

}  // namespace

SweepDriver::SweepDriver(Needs needs) : needs_(std::move(needs)) {}

SweepDriver::~SweepDriver() = default;

std::unique_ptr<DodiRerSweep> SweepDriver::setSpacerForTesting(std::unique_ptr<DodiRerSweep> spacer) {
  spacer_.swap(spacer);
  return spacer;
}

void SweepDriver::setUpSweep() {
  auto made = std::make_unique<DodiRerSweep>();

  made->ownMinX = weakly(*this, [](SweepDriver& self) -> std::optional<double> {
    const auto edges = self.needs_.ownIconMinXs();
    if (edges.empty()) return std::nullopt;
    return std::ranges::min(edges);
  });
  made->chevronFrame = weakly(*this, [](SweepDriver&) -> std::optional<platform::Rect> {
    return DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  });
  made->ownItemsShowing = weakly(*this, [](SweepDriver& self) { return self.needs_.ownItemsShowing(); });
  made->closeApplePile = weakly(*this, [](SweepDriver& self) { return self.needs_.closeApplePile("hide"); });
  made->mainBarItemsLeft = weakly(*this, [](SweepDriver&, double x) { return DodiRerBarGeometry::mainBarItemsLeft(x); });
  made->mainBarItemsBetween = [weak = platform::WeakRef<SweepDriver>(this)](double a, double b) -> std::string {
    return weak ? DodiRerBarGeometry::mainBarItemsBetween(a, b) : "?";
  };
  made->notchRightX = [weak = platform::WeakRef<SweepDriver>(this)]() -> std::optional<double> {
    if (const auto notch = firstScreenNotchRightX()) return notch;
    const SweepDriver* self = weak.get();
    if (!self) return std::nullopt;
    const double menusEnd = self->frontmostMenusMaxX();
    if (menusEnd > 0) return menusEnd;
    return std::nullopt;
  };
  made->shieldChevron = weakly(*this, [](SweepDriver& self) { return self.needs_.shieldChevron(); });
  made->onSettled = weakly(*this, [](SweepDriver& self) { self.sweepSettled(); });
  made->barMoved = weakly(*this, [](SweepDriver& self) { self.needs_.barMoved(); });
  made->reSweep = weakly(*this, [](SweepDriver& self) {
    if (!self.spacer_) return;
    self.spacer_->down("far spacers refused after a screen change");
    self.needs_.runs.forgetRetries();
    self.needs_.startSweepIfTight();
  });

  spacer_ = std::move(made);
}

void SweepDriver::watchRunningApps() {
  // The list hears agents start and quit too, which own most icons; the launch notices do not.
  runningAppsWatch_ = std::make_unique<platform::RunningApplicationsObservation>(
      weakly(*this, [](SweepDriver& self) { self.watchRunningAppsForIconsToSweep(); }));
}

void SweepDriver::watchBarClicks(std::function<void()> clicked) {
  activeBarClickMonitor_ = platform::EventMonitor::addGlobal(
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown) |
          platform::eventMask(platform::EventType::otherMouseDown),
      [clicked = std::move(clicked)](const platform::Event&) { clicked(); });
}

double SweepDriver::frontmostMenusMaxX() const {
  for (const auto& app : {platform::Workspace::menuBarOwningApplication(), platform::Workspace::frontmostApplication()}) {
    if (!app || app->processIdentifier == needs_.ownPID) continue;
    return DodiRerBarGeometry::menusMaxX(app->processIdentifier);
  }
  return 0;
}

void SweepDriver::sweepSettled() {
  if (!needs_.collapsed()) return;
  // Only a packed hide drives the sweep; a plain cover has nothing to follow up.
  if (!needs_.packedLayoutShowing()) return;

  scheduleSweepRetryIfRefused();

  if (needs_.pileReading.mayHoldMore()) {
    needs_.pileReading.noteMayHoldMore(false);
    platform::MainQueue::asyncAfter(kPileReReadDelay, weakly(*this, [](SweepDriver& self) {
                                      if (!self.needs_.collapsed()) return;
                                      self.needs_.pileReading.readPileUnderCover(
                                          "Apple's pile may not show every icon",
                                          weakly(self, [](SweepDriver& read) { read.needs_.startSweepIfTight(); }));
                                    }));
  }

  needs_.afterSettledRun();
}

void SweepDriver::scheduleSweepRetryIfRefused() {
  if (!spacer_) return;
  if (!spacer_->lastRunRefused()) {
    needs_.runs.forgetRetries();
    return;
  }
  if (!needs_.runs.takeRetry()) {
    DodiRerDiag::line("SWEEP retry given up after " + std::to_string(needs_.runs.retries()));
    return;
  }
  DodiRerDiag::line("SWEEP retry " + std::to_string(needs_.runs.retries()) + " in 5 s");
  platform::MainQueue::asyncAfter(kSweepRetryDelay,
                                  weakly(*this, [](SweepDriver& self) { self.needs_.startSweepIfTight(); }));
}

void SweepDriver::armResweep() {
  // Whichever 10 s deadline passes first while a watch is armed raises the sweep, an older
  // arming's too.
  const auto mouseUps = platform::eventMask(platform::EventType::leftMouseUp) |
                        platform::eventMask(platform::EventType::rightMouseUp);
  resweepWatch_.arm(mouseUps, kResweepDeadline, weakly(*this, [](SweepDriver& self, const platform::Event&) {
                      platform::MainQueue::asyncAfter(
                          kResweepAfterClick, weakly(self, [](SweepDriver& later) { later.needs_.startSweepIfTight(); }));
                    }),
                    weakly(*this, [](SweepDriver& self) { self.needs_.startSweepIfTight(); }));
}

void SweepDriver::clearResweep() { resweepWatch_.disarm(); }

void SweepDriver::watchRunningAppsForIconsToSweep() {
  platform::MainQueue::async(weakly(*this, [](SweepDriver& self) {
    // A sweep that stands or waits is driven by its own callbacks.
    if (!self.needs_.runs.foundNothingLeft()) return;
    const int generation = self.needs_.runs.startLooks();
    for (const platform::TimeInterval delay : kAppChangeLooks) {
      platform::MainQueue::asyncAfter(delay, weakly(self, [generation](SweepDriver& later) {
                                        if (!later.needs_.runs.looksCurrent(generation)) return;
                                        later.needs_.startSweepIfTight();
                                      }));
    }
  }));
}

void SweepDriver::ownIconsMoved() {
  // Without an open run there is nothing the sweep waited for.
  if (!needs_.runs.rehomeRunEnds()) return;
  needs_.startSweepIfTight();
}

bool SweepDriver::openApplePileIfClosed() {
  if (!needs_.mac27()) return false;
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
