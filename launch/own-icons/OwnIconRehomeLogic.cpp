/*
 * Makes the decisions of a re-home as free functions that keep no state: frames, stored layouts
 * and moments come in as arguments, and a target, a decision or a log text goes out. For one move,
 * startPlacement gives the position to try first, while neighbourTarget or firstArrangeTarget
 * gives the x to aim at. For a check, cutOffTrusted judges whether the moments allow a cut-off
 * finding to be believed, and keptCutOff takes that answer to decide what becomes of the stored
 * set. The one call outwards is the foreignMinX callback, which looks up another app's icon.
 */
#include "launch/own-icons/OwnIconRehomeLogic.h"

#include "launch/own-icons/OwnIconLayoutLogic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace OwnIconRehomeLogic {

namespace {

bool isForeignKey(const std::string& entry) { return entry.starts_with("app:"); }

// Whole points, the fraction dropped, as an integer conversion would.
std::string wholePoints(double x) {
  if (!std::isfinite(x)) return "0";
  return fmt::format("{:.0f}", std::trunc(x));
}

// The pointer leads into the caller's vector, so it lasts only while that vector is alive and
// unchanged.
const OwnIconRehomePlan::Icon* iconWithID(const std::vector<OwnIconRehomePlan::Icon>& icons, const std::string& id) {
  const auto found =
      std::find_if(icons.begin(), icons.end(), [&](const OwnIconRehomePlan::Icon& icon) { return icon.id == id; });
  return found == icons.end() ? nullptr : &*found;
}

}  // namespace

std::string listText(const std::vector<std::string>& ids) { return OwnIconLayoutLogic::quotedList(ids); }

std::string listText(const std::set<std::string>& ids) { return listText(std::vector<std::string>(ids.begin(), ids.end())); }

std::vector<std::string> idsByMinX(const std::vector<OwnIconRehomePlan::Icon>& icons) {
  std::vector<OwnIconRehomePlan::Icon> sorted = icons;
  // Piled icons can share a minX; the stable sort keeps those in the caller's order, so equal
  // input gives equal output.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const OwnIconRehomePlan::Icon& a, const OwnIconRehomePlan::Icon& b) { return a.minX < b.minX; });
  std::vector<std::string> ids;
  for (const auto& icon : sorted) ids.push_back(icon.id);
  return ids;
}

std::string iconsText(const std::vector<OwnIconRehomePlan::Icon>& icons) {
  std::vector<OwnIconRehomePlan::Icon> sorted = icons;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const OwnIconRehomePlan::Icon& a, const OwnIconRehomePlan::Icon& b) { return a.minX < b.minX; });
  std::string text;
  for (const auto& icon : sorted) {
    if (!text.empty()) text += ", ";
    text += icon.id + " " + wholePoints(icon.minX) + ".." + wholePoints(icon.maxX);
  }
  return text;
}

std::set<std::size_t> screenIndices(const std::vector<platform::Rect>& windowFrames,
                                    const std::vector<platform::Rect>& screenFrames) {
  std::set<std::size_t> indices;
  for (const platform::Rect& frame : windowFrames) {
    const platform::Point mid{frame.midX(), frame.midY()};
    for (std::size_t i = 0; i < screenFrames.size(); ++i) {
      // Each window counts for the first screen holding its midpoint, even where screen frames
      // overlap; a midpoint on no screen adds nothing.
      if (!screenFrames[i].contains(mid)) continue;
      indices.insert(i);
      break;
    }
  }
  return indices;
}

bool belowTheBar(const platform::Rect& windowFrame, const platform::Rect& screenFrame, double barHeight) {
  // Y grows upwards here, so maxY is the screen's top edge: with maxY 900 and a bar of 24, a
  // midpoint at 870 is below the bar and one at 876 is not.
  return windowFrame.midY() < screenFrame.maxY() - barHeight;
}

std::vector<std::string> usableLayout(const std::vector<std::string>& stored,
                                      const std::optional<std::set<std::string>>& cachedForeignKeys,
                                      const std::set<std::string>& runningBundleIDs) {
  std::vector<std::string> usable;
  for (const std::string& entry : stored) {
    // Our own entries always stay. Without a cache nothing foreign is dropped either. The running
    // set holds bare bundle IDs, so "app:" is cut off for it, while the cache is searched with the
    // whole key.
    const bool keep = !isForeignKey(entry) || !cachedForeignKeys || runningBundleIDs.contains(entry.substr(4)) ||
                      cachedForeignKeys->contains(entry);
    if (keep) usable.push_back(entry);
  }
  return usable;
}

bool cutOffTrusted(const Moments& moments, bool usableLayoutEmpty) {
  // Tested first, so a reveal by the user after the last screen change counts even inside the
  // quiet window.
  if (moments.userRevealedAt > moments.lastRealScreenChange) return true;
  if (moments.now - moments.lastRealScreenChange < kQuietWindow) return false;
  if (moments.now - moments.launchedAt >= kQuietWindow) return true;
  // Within the launch window with no screen change seen: only a bar never learned is trusted.
  return usableLayoutEmpty;
}

KeptDecision keptCutOff(const std::set<std::string>& split, const std::set<std::string>& kept, bool trusted,
                        const Moments& moments) {
  // An accepted split returns an empty set. With {a} kept, an untrusted {a} is still accepted and
  // nothing is stored, but an untrusted {a, b} comes back whole with the store untouched.
  if (!split.empty() && (trusted || split == kept)) {
    return KeptDecision{split == kept ? KeptDecision::Store::unchanged : KeptDecision::Store::keep, {}};
  }
  const bool revealedSinceChange = moments.userRevealedAt > moments.lastRealScreenChange;
  const bool revealedRecently = moments.now - moments.userRevealedAt < kGapGoneWindow;
  // An empty split alone does not clear the kept set; the user must also have revealed the icons
  // recently and since the last screen change.
  if (split.empty() && !kept.empty() && revealedSinceChange && revealedRecently) {
    return KeptDecision{KeptDecision::Store::forget, split};
  }
  return KeptDecision{KeptDecision::Store::unchanged, split};
}

double startPlacement(bool firstArrange, std::optional<double> arrangeLastPlaced, double placementNow,
                      std::optional<double> defaultOffset) {
  if (firstArrange && arrangeLastPlaced) return *arrangeLastPlaced + 0.5;
  // NaN fails both comparisons and so falls through to the default.
  if (placementNow >= kLowestStart && placementNow <= kHighestStart) return placementNow;
  return defaultOffset.value_or(kFallbackStart);
}

double firstArrangeTarget(double target, std::optional<double> landedMaxX, bool inPile, bool anchorsEmpty) {
  // Only the first item placed may shift the target; once there are anchors, it stays fixed for
  // the rest.
  if (!anchorsEmpty || inPile || !landedMaxX) return target;
  if (*landedMaxX >= target - kFirstLandingBelow && *landedMaxX <= target + kFirstLandingAbove) return *landedMaxX;
  return target;
}

std::string landingLine(const std::string& id, double placement, std::optional<OwnIconRehomePlan::Icon> landing,
                        bool inPile, double target) {
  const std::string landed = landing ? fmt::format("{:.1f}..{:.1f}", landing->minX, landing->maxX) : "NONE";
  return fmt::format("REHOME {} placement {:.1f} landed {}{} target {:.1f}", id, placement, landed,
                     inPile ? " IN PILE" : "", target);
}

// The layout reads left to right, and the result is the left edge of the nearest usable neighbour
// to the right of `id`; null when `id` is not in the layout or no such neighbour is found.
std::optional<double> neighbourTarget(
    const std::string& id, const std::vector<std::string>& layout, const std::vector<OwnIconRehomePlan::Icon>& icons,
    const std::set<std::string>& anchors, std::optional<double> arrowMaxX,
    const std::function<std::optional<double>(const std::string& key, double rightOfX)>& foreignMinX) {
  const auto at = std::find(layout.begin(), layout.end(), id);
  if (at == layout.end()) return std::nullopt;

  std::vector<std::string> ours;
  std::copy_if(layout.begin(), layout.end(), std::back_inserter(ours),
               [](const std::string& entry) { return !isForeignKey(entry); });
  const auto k = static_cast<std::size_t>(std::find(ours.begin(), ours.end(), id) - ours.begin());
  // Only anchors with a known frame serve as reference points.
  const auto framed = [&](const std::string& entry) -> const OwnIconRehomePlan::Icon* {
    return anchors.contains(entry) ? iconWithID(icons, entry) : nullptr;
  };

  const OwnIconRehomePlan::Icon* left = nullptr;
  // Walks from k - 1 down to 0, and not at all when k is 0.
  for (std::size_t i = k; i-- > 0 && !left;) left = framed(ours[i]);
  const OwnIconRehomePlan::Icon* right = nullptr;
  for (std::size_t i = k + 1; i < ours.size() && !right; ++i) right = framed(ours[i]);

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double floor = -kInfinity;
  if (arrowMaxX) floor = std::max(floor, *arrowMaxX);
  if (left) floor = std::max(floor, left->maxX);
  // A foreign icon may start up to 4 points past the right anchor's left edge: with that edge at
  // 200, 204 passes and 205 does not.
  const double ceiling = right ? right->minX + 4 : kInfinity;

  // For the layout a, id, app:x, b with a ending at 130 and b starting at 200, app:x found at 160
  // gives 160; found at 210 it is passed over and b gives 200.
  for (auto entry = std::next(at); entry != layout.end(); ++entry) {
    if (isForeignKey(*entry)) {
      if (!foreignMinX) continue;
      if (const auto x = foreignMinX(*entry, floor); x && *x <= ceiling) return x;
      continue;
    }
    if (const auto* own = framed(*entry)) return own->minX;
  }
  if (right) return right->minX;
  return std::nullopt;
}

}  // namespace OwnIconRehomeLogic
