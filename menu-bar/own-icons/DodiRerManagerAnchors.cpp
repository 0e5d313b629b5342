// Where the packed cover draws icons, published (replay/DrawnIconRoutes.h) after the sweep
// that waited for our icons is started, and whether our buttons moved since the plan.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

using Manager = DodiRerManagerController;

// A button within this much of where the plan saw it has not moved: frames read a moment
// apart wobble by sub-point amounts.
constexpr double kMoveTolerancePt = 1;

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
      if (!self.isTornDown) self.sweepStart().startSweepIfTight();
    }));
  }
  drawnIcons_->publish(layout);
}

bool DodiRerManagerController::ownIconsMovedSincePlan() const {
  std::map<const platform::StatusButton*, std::vector<platform::Rect>> planned;
  for (const auto& [id, route] : drawnIcons_->routes()) {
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
