// Presses on icons the packed cover draws: our own buttons are clicked at once; a press and
// release on another application's icon is replayed onto the real item under the cover.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/MenuBarLog.h"
#include "menu-bar/census/DodiRerResolution.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/replay/DodiRerClickReplay.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/SystemLog.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

using Manager = DodiRerManagerController;
using platform::Point;
using platform::Rect;

// The click-through wait: a look every 5 ms, at most 20 looks.
constexpr platform::TimeInterval kReplayPause = 0.005;
constexpr int kMostDestinationAsks = 20;
// How long a resolution may wait for the owner's answer.
constexpr platform::TimeInterval kResolveTimeout = 1.0;
// The fallback presses an item this long after the sweep came down.
constexpr platform::TimeInterval kPressAfterSweepDown = 0.4;
// The pointer counts as put back within this distance on both axes.
constexpr double kReturnedWithinPt = 2;

// One replay under way: what its steps share. Main thread, except the values the posting
// thread reads.
struct ReplayRun {
  platform::WeakRef<DodiRerCoverController> cover;
  Point point;
  Rect band;
  Manager::PendingReplay pending;
  Point shift;
  Point restore;
  int asks = 0;
  std::uint32_t destination = 0;
};

// The point to click for an item: the band's target moved by the copy's offset, or, when the
// item only lies in the band moved by that offset, the target found there as it is.
std::optional<Point> clickPoint(const Rect& frame, const Rect& band, Point shift) {
  if (const auto point = DodiRerClickReplay::target(frame, band)) return Point{point->x + shift.x, point->y + shift.y};
  if (shift == Point{}) return std::nullopt;
  const Rect shifted = Rect::make(band.minX() + shift.x, band.minY() + shift.y, band.width(), band.height());
  return DodiRerClickReplay::target(frame, shifted);
}

// The item's frame now: the fixed one, else a fresh resolution's.
std::optional<Rect> itemFrame(const Manager& self, const Manager::PendingReplay& pending) {
  if (pending.fixedFrame) return pending.fixedFrame;
  const auto resolved = resolveDodiRerItem(pending.bundleID, pending.detail, pending.identifier, pending.minX,
                                           Manager::isMac27(), kResolveTimeout, false, self.ownPID);
  if (!resolved) return std::nullopt;
  return resolved->frame;
}

void endClickThrough(const ReplayRun& run) {
  if (auto* cover = run.cover.get()) cover->endClickThrough();
}

// The replay stops short: the cover catches clicks again and the next press starts afresh.
void cancelReplay(Manager& self, const ReplayRun& run) {
  endClickThrough(run);
  self.replayingClick = false;
  self.openedForeignGlyph.reset();
  menuBarLog().notice("Tarnfold: replay cancelled; target or click-through changed");
}

// Whether the manager still shows the cover this replay began on.
bool sameCoverShown(const Manager& self, const ReplayRun& run) {
  const DodiRerCoverController* cover = run.cover.get();
  return cover && self.cover.get() == cover && cover->shownRegion.has_value();
}

Manager::ReplayReport reportOf(const DodiRerClickReplay::Landing& landing) {
  const bool returned = std::abs(landing.endedAt.x - landing.restoreTo.x) <= kReturnedWithinPt &&
                        std::abs(landing.endedAt.y - landing.restoreTo.y) <= kReturnedWithinPt;
  return {landing.didPost, landing.clickAcknowledged, landing.restoreAcknowledged, returned, landing.failure};
}

void postReplay(Manager& self, std::shared_ptr<ReplayRun> run);
void askForDestination(Manager& self, std::shared_ptr<ReplayRun> run);

// After the pause: is the cover letting clicks through at the point yet?
void askForDestination(Manager& self, std::shared_ptr<ReplayRun> run) {
  if (!sameCoverShown(self, *run)) {
    cancelReplay(self, *run);
    return;
  }
  ++run->asks;
  const auto destination = run->cover.get()->clickThroughDestination(run->point);
  if (!destination) {
    if (run->asks >= kMostDestinationAsks) {
      cancelReplay(self, *run);
      return;
    }
    platform::MainQueue::asyncAfter(kReplayPause, self.weakly([run](Manager& later) { askForDestination(later, run); }));
    return;
  }
  postReplay(self, std::move(run));
}

// Clicks reach the bar: checks that nothing moved, then posts the click off the main thread.
void postReplay(Manager& self, std::shared_ptr<ReplayRun> run) {
  if (!sameCoverShown(self, *run) || self.tightBand != run->band) {
    cancelReplay(self, *run);
    return;
  }
  const auto frame = itemFrame(self, run->pending);
  const auto point = frame ? clickPoint(*frame, run->band, run->shift) : std::nullopt;
  const auto destination = point ? run->cover.get()->clickThroughDestination(*point) : std::nullopt;
  if (!destination) {
    cancelReplay(self, *run);
    return;
  }
  run->point = *point;
  run->destination = *destination;

  auto landed = self.weakly([run](Manager& later, const Manager::ReplayReport& report) {
    later.replayingClick = false;
    if (!report.clickAcknowledged) later.openedForeignGlyph.reset();
  });
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [run, landed = std::move(landed),
                                                                               poster = self.replayPost]() {
    const auto window = static_cast<std::int64_t>(run->destination);
    const Manager::ReplayReport report = poster(run->point, run->restore, run->pending.rightClick, window);
    platform::MainQueue::async([run, landed, report] {
      endClickThrough(*run);
      landed(report);
      const bool complete =
          report.didPost && report.clickAcknowledged && report.restoreAcknowledged && !report.failure;
      if (!complete) menuBarLog().notice(Manager::replayIncompleteLine(report));
    });
  });
}

// Starts the replay through the shown packed cover; whether the press was dealt with here
// (replayed, or a second press on an open item). False sends it to the fallback.
bool startReplay(Manager& self, const Manager::PendingReplay& pending, const std::optional<DodiRerResolution>& resolved) {
  if (!self.cover || !self.cover->shownRegion || !self.tightBand) return false;
  const std::optional<Rect> frame = pending.fixedFrame ? pending.fixedFrame
                                    : resolved         ? std::optional<Rect>(resolved->frame)
                                                       : std::nullopt;
  if (!frame) return false;
  DodiRerCoverController& cover = *self.cover;
  const Rect band = *self.tightBand;
  const Point shift = cover.clickShift;
  const auto point = clickPoint(*frame, band, shift);
  if (!point) return false;
  const auto restore = DodiRerClickReplay::pointerLocation();
  if (!restore) return false;

  // A second press on the icon whose panel still hangs below the bar only lets it close.
  if (resolved && self.openedForeignGlyph == pending.key &&
      DodiRerClickReplay::panelIsOpen(resolved->element.pid(), band.maxY())) {
    self.openedForeignGlyph.reset();
    return true;
  }

  self.openedForeignGlyph = pending.key;
  self.replayingClick = true;
  cover.beginClickThrough();

  auto run = std::make_shared<ReplayRun>();
  run->cover = platform::WeakRef<DodiRerCoverController>(&cover);
  run->point = *point;
  run->band = band;
  run->pending = pending;
  run->shift = shift;
  run->restore = *restore;
  auto begin = self.weakly([run](Manager& later) {
    platform::MainQueue::asyncAfter(kReplayPause, later.weakly([run](Manager& now) { askForDestination(now, run); }));
    return true;
  });
  platform::MainQueue::async([run, begin = std::move(begin)] {
    // With the manager gone only the cover's click catching is put back.
    if (!begin()) endClickThrough(*run);
  });
  return true;
}

}  // namespace

void DodiRerManagerController::tightGlyphClicked(const std::string& id, bool rightClick) {
  const auto found = tightRoutes.find(id);
  if (found == tightRoutes.end()) {
    // A drawn icon nobody can reach: show the hidden icons instead, hidden again after the delay.
    pendingReplay.reset();
    reveal(__LINE__);
    armManualAutoHide();
    return;
  }
  const TightRoute& route = found->second;
  switch (route.kind) {
    case TightRoute::Kind::own:
      pendingReplay.reset();
      if (route.button) route.button->performClick();
      return;
    case TightRoute::Kind::foreign:
      pendingReplay = PendingReplay{id, route.key, route.bundleID, route.detail, route.identifier,
                                    route.minX, rightClick, std::nullopt};
      return;
    case TightRoute::Kind::unlisted:
      pendingReplay = PendingReplay{id,           unlistedKey(id, route.frame), "", std::nullopt, std::nullopt,
                                    route.frame.minX(), rightClick,                   route.frame};
      return;
  }
}

void DodiRerManagerController::tightGlyphReleased(const std::optional<std::string>& id, bool rightClick) {
  const std::optional<PendingReplay> pressed = std::exchange(pendingReplay, std::nullopt);
  if (!pressed || !id) return;
  const auto found = tightRoutes.find(*id);
  if (found == tightRoutes.end()) return;
  const TightRoute& route = found->second;
  std::optional<std::string> releasedKey;
  if (route.kind == TightRoute::Kind::foreign) releasedKey = route.key;
  if (route.kind == TightRoute::Kind::unlisted) releasedKey = unlistedKey(*id, route.frame);
  // A press dragged onto another icon, or answered by the other button, replays nothing.
  if (releasedKey != pressed->key || rightClick != pressed->rightClick) return;
  replayForeignClick(*pressed);
}

DodiRerManagerController::ReplayReport DodiRerManagerController::postReplayClick(platform::Point at,
                                                                             platform::Point restoreTo,
                                                                             bool rightClick, std::int64_t window) {
  return reportOf(DodiRerClickReplay::post(at, restoreTo, rightClick, window));
}

std::string DodiRerManagerController::replayIncompleteLine(const ReplayReport& report) {
  return "Tarnfold: replay incomplete (" + report.failure.value_or("unknown") + "); posted=" +
         (report.didPost ? "1" : "0") + " acknowledged=" + (report.clickAcknowledged ? "1" : "0") +
         " returned=" + (report.returned ? "1" : "0");
}

std::string DodiRerManagerController::unlistedKey(const std::string&, const platform::Rect& frame) {
  return "unlisted@" + std::to_string(static_cast<long long>(std::lround(frame.midX())));
}

void DodiRerManagerController::routeUnlisted(const DodiRerTightCoverPlan::Layout& layout) {
  std::erase_if(tightRoutes, [](const auto& entry) { return entry.second.kind == TightRoute::Kind::unlisted; });
  if (!tightBand) return;
  for (const DodiRerTightPlan::Placement& placement : layout.drawn) {
    if (!placement.id.starts_with("u")) continue;
    TightRoute route;
    route.kind = TightRoute::Kind::unlisted;
    route.frame = Rect::make(placement.source.minX(), tightBand->minY(), placement.source.width(), tightBand->height());
    tightRoutes[placement.id] = route;
  }
}

void DodiRerManagerController::replayForeignClick(const PendingReplay& pending) {
  if (replayingClick) return;
  std::optional<DodiRerResolution> resolved;
  if (!pending.fixedFrame) {
    resolved = resolveDodiRerItem(pending.bundleID, pending.detail, pending.identifier, pending.minX, isMac27(),
                                  kResolveTimeout, false, ownPID);
  }
  if (startReplay(*this, pending, resolved)) return;

  // The fallback opens the item another way; an unlisted icon has no other way.
  if (pending.fixedFrame) return;
  pileOpening.reset();
  noteOpenedUnderChevron(pending.bundleID);
  if (isMac27() && sweep && (sweep->isSettling || sweep->isUp)) {
    sweep->down("opening a hidden item");
    armResweep();
    platform::MainQueue::asyncAfter(kPressAfterSweepDown, weakly([pending](Manager& self) {
                                      self.pressWhenOnScreen(pending.bundleID, pending.detail, pending.identifier,
                                                             pending.minX, 0);
                                    }));
    return;
  }
  if (!isMac27()) reveal(__LINE__);
  pressWhenOnScreen(pending.bundleID, pending.detail, pending.identifier, pending.minX, 0);
}
