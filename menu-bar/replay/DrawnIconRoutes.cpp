// Presses on icons the packed cover draws: our own buttons are clicked at once; a press and
// release on another application's icon is replayed onto the real item under the cover. Also
// where the drawn icons are published for our panels and the broadcast.

#include "menu-bar/replay/DrawnIconRoutes.h"

#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/census/DodiRerResolution.h"
#include "menu-bar/cover/ClickThrough.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/replay/DodiRerClickReplay.h"
#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/SystemLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <type_traits>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;
using TightRoute = replay::TightRoute;

// The click-through wait: a look every 5 ms, at most 20 looks.
constexpr platform::TimeInterval kReplayPause = 0.005;
constexpr int kMostDestinationAsks = 20;
// How long a resolution may wait for the owner's answer.
constexpr platform::TimeInterval kResolveTimeout = 1.0;
// The pointer counts as put back within this distance on both axes.
constexpr double kReturnedWithinPt = 2;
// A button within this much of where the plan saw it has not moved: frames read a moment
// apart wobble by sub-point amounts.
constexpr double kMoveTolerancePt = 1;

// A callback that runs `body` on the routes while they live; once they are gone it does nothing
// or answers an empty value.
template <class Body>
auto weakly(DrawnIconRoutes& routes, Body body) {
  return [weak = platform::WeakRef<DrawnIconRoutes>(&routes), body](auto&&... args) {
    using Result = decltype(body(std::declval<DrawnIconRoutes&>(), std::forward<decltype(args)>(args)...));
    if (auto* self = weak.get()) return body(*self, std::forward<decltype(args)>(args)...);
    if constexpr (!std::is_void_v<Result>) return Result{};
  };
}

// The point to click for an item: the band's target moved by the copy's offset, or, when the
// item only lies in the band moved by that offset, the target found there as it is.
std::optional<Point> clickPoint(const Rect& frame, const Rect& band, Point shift) {
  if (const auto point = DodiRerClickReplay::target(frame, band)) return Point{point->x + shift.x, point->y + shift.y};
  if (shift == Point{}) return std::nullopt;
  const Rect shifted = Rect::make(band.minX() + shift.x, band.minY() + shift.y, band.width(), band.height());
  return DodiRerClickReplay::target(frame, shifted);
}

DrawnIconRoutes::ReplayReport reportOf(const DodiRerClickReplay::Landing& landing) {
  const bool returned = std::abs(landing.endedAt.x - landing.restoreTo.x) <= kReturnedWithinPt &&
                        std::abs(landing.endedAt.y - landing.restoreTo.y) <= kReturnedWithinPt;
  return {landing.didPost, landing.clickAcknowledged, landing.restoreAcknowledged, returned, landing.failure};
}

// "unlisted@<nearest whole number to the frame's middle>".
std::string unlistedKey(const Rect& frame) {
  return "unlisted@" + std::to_string(static_cast<long long>(std::lround(frame.midX())));
}

// The first display whose frame holds the whole covered stretch; a stretch over two displays
// has none.
std::optional<platform::Screen> screenHolding(const std::vector<platform::Screen>& screens, const CoverRegion& region) {
  for (const platform::Screen& screen : screens) {
    if (screen.frame.minX() <= region.minX && screen.frame.maxX() >= region.maxX) return screen;
  }
  return std::nullopt;
}

void endClickThrough(const platform::WeakRef<DodiRerCoverController>& cover) {
  if (auto* shown = cover.get()) shown->clickThrough().end();
}

void sortByLeftEdge(std::vector<platform::Rect>& frames) {
  std::ranges::stable_sort(frames, {}, [](const platform::Rect& frame) { return frame.minX(); });
}

bool framesMoved(std::vector<platform::Rect> planned, std::vector<platform::Rect> current) {
  if (planned.size() != current.size()) return true;
  sortByLeftEdge(planned);
  sortByLeftEdge(current);
  for (std::size_t i = 0; i < planned.size(); ++i) {
    if (std::abs(planned[i].minX() - current[i].minX()) > kMoveTolerancePt) return true;
    if (std::abs(planned[i].maxX() - current[i].maxX()) > kMoveTolerancePt) return true;
  }
  return false;
}

}  // namespace

// One replay under way: what its steps share. Main thread, except the values the posting
// thread reads.
struct DrawnIconRoutes::Run {
  platform::WeakRef<DodiRerCoverController> cover;
  Point point;
  Rect band;
  PendingReplay pending;
  Point shift;
  Point restore;
  int asks = 0;
  std::uint32_t destination = 0;
  // Taken at the replay's first turn, let go once the click is handed to be posted.
  ManagerHold held;
};

DrawnIconRoutes::DrawnIconRoutes(Needs needs)
    : needs_(std::move(needs)), replayPost_(&DrawnIconRoutes::postReplayClick) {}

DrawnIconRoutes::~DrawnIconRoutes() = default;

// ----------------------------------------------------------------------------- the routes

void DrawnIconRoutes::adopt(const Routes& routes, const platform::Rect& band) {
  routes_ = routes;
  band_ = band;
}

void DrawnIconRoutes::forget() {
  DodiRerDrawnAnchor::clear();
  routes_.clear();
  band_.reset();
  pendingReplay_.reset();
  openedForeignGlyph_.reset();
}

void DrawnIconRoutes::publishDrawnAnchors(const DodiRerTightCoverPlan::Layout& layout) {
  if (needs_.sweepWaitsForOwnIcons()) {
    platform::MainQueue::async(weakly(*this, [](DrawnIconRoutes& self) {
      if (!self.needs_.tornDown()) self.needs_.startSweepIfTight();
    }));
  }
  routeUnlisted(layout);

  const DodiRerCoverController* cover = needs_.cover();
  if (!cover || !cover->shownRegion()) {
    DodiRerDrawnAnchor::clear();
    return;
  }
  const CoverRegion region = *cover->shownRegion();
  const std::vector<platform::Screen> screens = platform::Screens::all();
  const std::optional<platform::Screen> covered = screenHolding(screens, region);
  if (!covered) {
    DodiRerDrawnAnchor::clear();
    return;
  }

  // Our anchors are AppKit rectangles (bottom-left origin); the broadcast speaks top-left, so
  // its y is how far the covered screen's top lies below the primary display's top.
  const double top = covered->frame.maxY();
  const double primaryTop = screens.front().frame.maxY();
  const double barHeight = BarLookup::barHeightPt(*covered).value_or(region.bandPt);

  std::map<const platform::StatusButton*, platform::Rect> anchors;
  DodiRerAnchorBroadcast::AnchorSet broadcast;
  for (const DodiRerTightPlan::Placement& placement : layout.drawn) {
    const auto found = routes_.find(placement.id);
    if (found == routes_.end()) continue;
    const TightRoute& route = found->second;
    switch (route.kind) {
      case TightRoute::Kind::own: {
        const double dx = placement.dest.minX() - placement.source.minX();
        // Later placements of the same button win, as a multi-slot item draws its last slot last.
        anchors.insert_or_assign(route.button, platform::Rect::make(route.frame.minX() + dx, top - region.bandPt,
                                                                    route.frame.width(), region.bandPt));
        break;
      }
      case TightRoute::Kind::foreign:
        broadcast.insert_or_assign(route.bundleID, std::vector<double>{placement.dest.minX(), primaryTop - top,
                                                                       placement.dest.width(), barHeight});
        break;
      case TightRoute::Kind::unlisted: break;
    }
  }
  DodiRerDrawnAnchor::publish(anchors);
  DodiRerAnchorBroadcast::publish(broadcast);
}

void DrawnIconRoutes::routeUnlisted(const DodiRerTightCoverPlan::Layout& layout) {
  std::erase_if(routes_, [](const auto& entry) { return entry.second.kind == TightRoute::Kind::unlisted; });
  if (!band_) return;
  for (const DodiRerTightPlan::Placement& placement : layout.drawn) {
    if (!placement.id.starts_with("u")) continue;
    TightRoute route;
    route.kind = TightRoute::Kind::unlisted;
    route.frame = Rect::make(placement.source.minX(), band_->minY(), placement.source.width(), band_->height());
    routes_[placement.id] = route;
  }
}

// ----------------------------------------------------------------------------- presses

void DrawnIconRoutes::glyphClicked(const std::string& id, bool rightClick) {
  const auto found = routes_.find(id);
  if (found == routes_.end()) {
    // A drawn icon nobody can reach: show the hidden icons instead, hidden again after the delay.
    pendingReplay_.reset();
    needs_.revealInstead();
    return;
  }
  const TightRoute& route = found->second;
  switch (route.kind) {
    case TightRoute::Kind::own:
      pendingReplay_.reset();
      if (route.button) route.button->performClick();
      return;
    case TightRoute::Kind::foreign:
      pendingReplay_ = PendingReplay{id, route.key, route.bundleID, route.detail, route.identifier,
                                     route.minX, rightClick, std::nullopt};
      return;
    case TightRoute::Kind::unlisted:
      pendingReplay_ = PendingReplay{id,           unlistedKey(route.frame), "", std::nullopt, std::nullopt,
                                     route.frame.minX(), rightClick,         route.frame};
      return;
  }
}

void DrawnIconRoutes::glyphReleased(const std::optional<std::string>& id, bool rightClick) {
  const std::optional<PendingReplay> pressed = std::exchange(pendingReplay_, std::nullopt);
  if (!pressed || !id) return;
  const auto found = routes_.find(*id);
  if (found == routes_.end()) return;
  const TightRoute& route = found->second;
  std::optional<std::string> releasedKey;
  if (route.kind == TightRoute::Kind::foreign) releasedKey = route.key;
  if (route.kind == TightRoute::Kind::unlisted) releasedKey = unlistedKey(route.frame);
  // A press dragged onto another icon, or answered by the other button, replays nothing.
  if (releasedKey != pressed->key || rightClick != pressed->rightClick) return;
  replayForeignClick(*pressed);
}

DrawnIconRoutes::ReplayReport DrawnIconRoutes::postReplayClick(platform::Point at, platform::Point restoreTo,
                                                               bool rightClick, std::int64_t window) {
  return reportOf(DodiRerClickReplay::post(at, restoreTo, rightClick, window));
}

// "acknowledged" is whether the pointer's return was seen arriving; a click that was not seen
// shows in the failure text.
std::string DrawnIconRoutes::replayIncompleteLine(const ReplayReport& report) {
  return "Tarnfold: replay incomplete (" + report.failure.value_or("unknown") + "); posted=" +
         (report.didPost ? "1" : "0") + " acknowledged=" + (report.restoreAcknowledged ? "1" : "0") +
         " returned=" + (report.returned ? "1" : "0");
}

void DrawnIconRoutes::replayForeignClick(const PendingReplay& pending) {
  if (replayingClick_) return;
  std::optional<DodiRerResolution> resolved;
  if (!pending.fixedFrame) {
    resolved = resolveDodiRerItem(pending.bundleID, pending.detail, pending.identifier, pending.minX, needs_.mac27(),
                                  kResolveTimeout, false, needs_.ownPID());
  }
  if (startReplay(pending, resolved)) return;

  // The fallback opens the item another way; an unlisted icon has no other way.
  if (pending.fixedFrame) return;
  needs_.openInstead(pending);
}

// The item's frame now: the fixed one, else a fresh resolution's.
std::optional<Rect> DrawnIconRoutes::itemFrame(const PendingReplay& pending) const {
  if (pending.fixedFrame) return pending.fixedFrame;
  const auto resolved = resolveDodiRerItem(pending.bundleID, pending.detail, pending.identifier, pending.minX,
                                           needs_.mac27(), kResolveTimeout, false, needs_.ownPID());
  if (!resolved) return std::nullopt;
  return resolved->frame;
}

// The replay stops short: the cover catches clicks again and the next press starts afresh.
void DrawnIconRoutes::cancelReplay(Run& run) {
  endClickThrough(run.cover);
  replayingClick_ = false;
  openedForeignGlyph_.reset();
  menuBarLog().notice("Tarnfold: replay cancelled; target or click-through changed");
  letGoLater(std::move(run.held));
}

// Whether the manager still shows the cover this replay began on.
bool DrawnIconRoutes::sameCoverShown(const Run& run) const {
  const DodiRerCoverController* cover = run.cover.get();
  return cover && needs_.cover() == cover && cover->shownRegion().has_value();
}

// After the pause: is the cover letting clicks through at the point yet?
void DrawnIconRoutes::askForDestination(std::shared_ptr<Run> run) {
  if (!sameCoverShown(*run)) {
    cancelReplay(*run);
    return;
  }
  ++run->asks;
  const auto destination = run->cover.get()->clickThrough().destination(run->point);
  if (!destination) {
    if (run->asks >= kMostDestinationAsks) {
      cancelReplay(*run);
      return;
    }
    platform::MainQueue::asyncAfter(kReplayPause,
                                    weakly(*this, [run](DrawnIconRoutes& later) { later.askForDestination(run); }));
    return;
  }
  postReplay(std::move(run));
}

// Clicks reach the bar: checks that nothing moved, then posts the click off the main thread.
void DrawnIconRoutes::postReplay(std::shared_ptr<Run> run) {
  if (!sameCoverShown(*run) || band_ != run->band) {
    cancelReplay(*run);
    return;
  }
  const auto frame = itemFrame(run->pending);
  const auto point = frame ? clickPoint(*frame, run->band, run->shift) : std::nullopt;
  const auto destination = point ? run->cover.get()->clickThrough().destination(*point) : std::nullopt;
  if (!destination) {
    cancelReplay(*run);
    return;
  }
  run->point = *point;
  run->destination = *destination;
  // The task ends with the hand-off: the landing finds the manager only if it still lives.
  letGoLater(std::move(run->held));

  auto landed = weakly(*this, [run](DrawnIconRoutes& later, const ReplayReport& report) {
    later.replayingClick_ = false;
    if (!report.clickAcknowledged) later.openedForeignGlyph_.reset();
  });
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [run, landed = std::move(landed),
                                                                               poster = replayPost_]() {
    const auto window = static_cast<std::int64_t>(run->destination);
    const ReplayReport report = poster(run->point, run->restore, run->pending.rightClick, window);
    platform::MainQueue::async([run, landed, report] {
      endClickThrough(run->cover);
      landed(report);
      const bool complete =
          report.didPost && report.clickAcknowledged && report.restoreAcknowledged && !report.failure;
      if (!complete) menuBarLog().notice(replayIncompleteLine(report));
    });
  });
}

// Whether the press was dealt with here (replayed, or a second press on an open item); false
// sends it to the fallback.
bool DrawnIconRoutes::startReplay(const PendingReplay& pending, const std::optional<DodiRerResolution>& resolved) {
  DodiRerCoverController* shown = needs_.cover();
  if (!shown || !shown->shownRegion() || !band_) return false;
  const std::optional<Rect> frame = pending.fixedFrame ? pending.fixedFrame
                                    : resolved         ? std::optional<Rect>(resolved->frame)
                                                       : std::nullopt;
  if (!frame) return false;
  DodiRerCoverController& cover = *shown;
  const Rect band = *band_;
  const Point shift = cover.clickShift();
  const auto point = clickPoint(*frame, band, shift);
  if (!point) return false;
  const auto restore = DodiRerClickReplay::pointerLocation();
  if (!restore) return false;

  // A second press on the icon whose panel still hangs below the bar only lets it close.
  if (resolved && openedForeignGlyph_ == pending.key &&
      DodiRerClickReplay::panelIsOpen(resolved->element.pid(), band.maxY())) {
    openedForeignGlyph_.reset();
    return true;
  }

  openedForeignGlyph_ = pending.key;
  replayingClick_ = true;
  cover.clickThrough().begin();

  auto run = std::make_shared<Run>();
  run->cover = platform::WeakRef<DodiRerCoverController>(&cover);
  run->point = *point;
  run->band = band;
  run->pending = pending;
  run->shift = shift;
  run->restore = *restore;
  auto begin = weakly(*this, [run](DrawnIconRoutes& later) {
    // From its first turn the replay holds the manager, so every later step finds it.
    if (later.needs_.keepManager) run->held = later.needs_.keepManager();
    platform::MainQueue::asyncAfter(kReplayPause,
                                    weakly(later, [run](DrawnIconRoutes& now) { now.askForDestination(run); }));
    return true;
  });
  platform::MainQueue::async([run, begin = std::move(begin)] {
    // With the manager gone before the first turn only the cover's click catching is put back.
    if (!begin()) endClickThrough(run->cover);
  });
  return true;
}

bool DrawnIconRoutes::ownIconsMovedSincePlan() const {
  std::map<const platform::StatusButton*, std::vector<platform::Rect>> planned;
  for (const auto& [id, route] : routes_) {
    if (route.kind == TightRoute::Kind::own) planned[route.button].push_back(route.frame);
  }
  if (planned.empty()) return false;

  std::map<const platform::StatusButton*, std::vector<platform::Rect>> current;
  for (const ownicons::OwnIconButton& entry : needs_.ownIconButtons()) {
    if (planned.contains(entry.button)) current[entry.button].push_back(entry.frame);
  }
  return std::ranges::any_of(planned, [&current](const auto& entry) {
    const auto found = current.find(entry.first);
    return framesMoved(entry.second, found == current.end() ? std::vector<platform::Rect>{} : found->second);
  });
}
