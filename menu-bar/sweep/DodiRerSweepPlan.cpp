#include "menu-bar/sweep/DodiRerSweepPlan.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace DodiRerSweepPlan {

namespace {

constexpr double kFitPt = 4;
constexpr double kSame = 0.05;
constexpr int kMaxAttempts = 39;

// The last `count` landings all within a hair of the first of them.
bool stuck(const std::vector<double>& landings, std::size_t count) {
  if (landings.size() < count) return false;
  const auto first = landings.end() - static_cast<std::ptrdiff_t>(count);
  return std::all_of(first, landings.end(), [&](double value) { return std::abs(value - *first) < kSame; });
}

std::optional<double> largestBelow(const std::vector<double>& slots, double limit) {
  std::optional<double> best;
  for (double slot : slots) {
    if (slot < limit && (!best || slot > *best)) best = slot;
  }
  return best;
}

Step stuckRule(double placement, double landed, double targetX, const std::vector<double>& landings, int attempts,
               bool canRename, const std::vector<double>& ownSlots) {
  auto m = largestBelow(ownSlots, placement);
  // Sitting on an own item's slot: look one slot further right.
  if (m && placement - *m <= kSame) m = largestBelow(ownSlots, *m);
  const bool landedLeft = targetX > landed;
  const bool canJump = landedLeft && attempts <= kMaxAttempts && m && placement - *m > kSame;
  const bool moved = std::any_of(landings.begin(), landings.end(),
                                 [&](double value) { return std::abs(value - landed) >= kSame; });
  if (canRename && landedLeft && (!moved || !canJump)) return Step::rename();
  if (canJump) {
    const double middle = (placement + *m) / 2;
    return Step::tryAt(placement - *m > 2 ? std::ceil(middle) : middle);
  }
  return Step::refused(fmt::format("placement is not moving the spacer - {} landings at {:.1f}", 4, landed));
}

}  // namespace

double start(std::optional<double> lastGood, const std::optional<std::vector<double>>& stored, double ownMinX) {
  if (lastGood) return *lastGood + 10;
  if (stored && stored->size() == 2 && std::abs((*stored)[0] - ownMinX) <= kFitPt) return (*stored)[1] + 10;
  return 560;
}

Step next(double placement, std::optional<double> landedMaxX, double targetX, const std::vector<double>& history,
          int attempts, bool canRename, const std::vector<double>& ownSlots, std::optional<double> leftOf,
          std::optional<double> rightOf) {
  if (!landedMaxX || !(*landedMaxX > 0)) return Step::refused("the spacer reported no slot");
  const double landed = *landedMaxX;
  std::vector<double> landings = history;
  landings.push_back(landed);
  const double off = std::abs(landed - targetX);

  if (canRename && stuck(landings, 8) && landed - targetX > kFitPt) return Step::rename();
  if (!rightOf && stuck(landings, 4) && off > kFitPt) {
    const double short_ = targetX - landed;
    if (short_ > kFitPt && short_ < 20) return Step::againstArrow(placement);
    return stuckRule(placement, landed, targetX, landings, attempts, canRename, ownSlots);
  }
  if (off <= kFitPt) return Step::fits(placement);
  if (attempts > kMaxAttempts) return Step::refused(fmt::format("no slot against our icons after {} attempts", attempts));

  const bool landedLeft = targetX > landed;
  std::optional<double> left = leftOf;
  std::optional<double> right = rightOf;
  if (landedLeft) {
    left = std::min(leftOf.value_or(placement), placement);
  } else {
    right = std::max(rightOf.value_or(placement), placement);
  }
  if (left && right && *left > *right) {
    if (*left - *right > kSame) return Step::tryAt((*left + *right) / 2);
    return Step::refused(fmt::format("no slot against our icons between placements {:.1f} and {:.1f}", *right, *left));
  }
  return Step::tryAt(landedLeft ? placement - 10 : placement + 10);
}

std::vector<double> farLengths(std::optional<double> cap) {
  std::vector<double> lengths{1280, 640, 320, 160, 80, 40, 20, 20, 20, 20, 20};
  if (!cap) return lengths;
  double total = 2620;
  for (double& length : lengths) {
    if (!(total > *cap)) break;
    total -= length;
    length = 0;
  }
  return lengths;
}

std::vector<double> farPlacements(double sweepPlacement) {
  std::vector<double> placements;
  for (int k = 1; k <= 11; ++k) placements.push_back(sweepPlacement + k * 0.1);
  return placements;
}

bool settled(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(std::abs(a[i] - b[i]) <= 0.5)) return false;
  }
  return true;
}

}  // namespace DodiRerSweepPlan
