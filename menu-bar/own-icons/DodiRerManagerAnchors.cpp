// Where the packed cover draws icons: our buttons' drawn places for our panels and popovers,
// other applications' for the broadcast, and whether our buttons moved since the plan.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

using Manager = DodiRerManagerController;

// A button within this much of where the plan saw it has not moved: frames read a moment
// apart wobble by sub-point amounts.
constexpr double kMoveTolerancePt = 1;

// The first display whose frame holds the whole covered stretch; a stretch over two displays
// has none.
std::optional<platform::Screen> screenHolding(const std::vector<platform::Screen>& screens, const CoverRegion& region) {
  for (const platform::Screen& screen : screens) {
    if (screen.frame.minX() <= region.minX && screen.frame.maxX() >= region.maxX) return screen;
  }
  return std::nullopt;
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

void DodiRerManagerController::publishDrawnAnchors(const DodiRerTightCoverPlan::Layout& layout) {
  if (sweepRuns().waitsForOwnIcons()) {
    platform::MainQueue::async(weakly([](Manager& self) {
      if (!self.isTornDown) self.startSweepIfTight();
    }));
  }
  routeUnlisted(layout);

  if (!cover || !cover->shownRegion) {
    DodiRerDrawnAnchor::clear();
    return;
  }
  const CoverRegion region = *cover->shownRegion;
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
  const double barHeight = DodiRerCoverController::barHeightPt(*covered).value_or(region.bandPt);

  std::map<const platform::StatusButton*, platform::Rect> anchors;
  DodiRerAnchorBroadcast::AnchorSet broadcast;
  for (const DodiRerTightPlan::Placement& placement : layout.drawn) {
    const auto found = tightRoutes.find(placement.id);
    if (found == tightRoutes.end()) continue;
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

bool DodiRerManagerController::ownIconsMovedSincePlan() const {
  std::map<const platform::StatusButton*, std::vector<platform::Rect>> planned;
  for (const auto& [id, route] : tightRoutes) {
    if (route.kind == TightRoute::Kind::own) planned[route.button].push_back(route.frame);
  }
  if (planned.empty()) return false;

  std::map<const platform::StatusButton*, std::vector<platform::Rect>> current;
  if (coverOwnIconButtons) {
    for (const OwnIconButton& entry : coverOwnIconButtons()) {
      if (planned.contains(entry.button)) current[entry.button].push_back(entry.frame);
    }
  }
  return std::ranges::any_of(planned, [&current](const auto& entry) {
    const auto found = current.find(entry.first);
    return framesMoved(entry.second, found == current.end() ? std::vector<platform::Rect>{} : found->second);
  });
}

void DodiRerManagerController::forgetDrawnIcons() {
  DodiRerDrawnAnchor::clear();
  tightRoutes.clear();
  tightBand.reset();
  pendingReplay.reset();
  openedForeignGlyph.reset();
}
