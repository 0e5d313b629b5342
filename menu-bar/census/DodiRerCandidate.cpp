/*
 * Matches a remembered item to one of an application's current items, from the most exact evidence
 * to the weakest. Text matches consider candidates whether openable or not, the position and
 * single-item rules only openable ones, and the first pressable one is the last resort. The two
 * flags and the remembered values decide which later rules may run. The index returned refers to
 * the caller's own list.
 */
#include "menu-bar/census/DodiRerCandidate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPositionReach = 40;  // points either side of where the item last stood

bool has(const std::vector<std::string>& actions, const char* action) {
  return std::ranges::find(actions, action) != actions.end();
}

// Empty text counts as not remembered, so it can't match a candidate whose own text is empty.
bool remembered(const std::optional<std::string>& text) { return text && !text->empty(); }

std::optional<std::size_t> firstWhere(const std::vector<DodiRerCandidate>& candidates, auto predicate) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (predicate(candidates[i])) return i;
  }
  return std::nullopt;
}

}  // namespace

bool DodiRerCandidate::isOpenable() const { return has(actions, "AXPress") || has(actions, "AXShowMenu"); }

std::optional<DodiRerPick> pickDodiRerCandidate(const std::optional<std::string>& identifier,
                                                const std::optional<std::string>& detail,
                                                std::optional<double> recordedMinX,
                                                const std::vector<DodiRerCandidate>& candidates, bool mac27,
                                                bool ownerHasOtherIcons) {
  if (remembered(identifier)) {
    if (const auto i = firstWhere(candidates, [&](const auto& c) { return c.identifier == *identifier; })) {
      return DodiRerPick{*i, "identifier"};
    }
  }
  if (remembered(detail)) {
    if (const auto i = firstWhere(candidates, [&](const auto& c) { return c.detail == *detail; })) {
      return DodiRerPick{*i, "detail"};
    }
  }

  std::vector<std::size_t> openable;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].isOpenable()) openable.push_back(i);
  }

  // A remembered detail that matched nothing outweighs the position when the owner shows
  // other icons: one of those may now sit where this one stood.
  const bool positionApplies = recordedMinX.has_value() && (!ownerHasOtherIcons || !remembered(detail));
  if (positionApplies) {
    // With 500 recorded and openable items at 470 and 520, the distances are 30 and 20, so 520
    // wins. One at 541 is out of reach. On equal distances the earlier candidate stays.
    std::optional<std::size_t> nearest;
    double nearestDistance = 0;
    for (const std::size_t i : openable) {
      const double distance = std::fabs(candidates[i].minX - *recordedMinX);
      if (!(distance <= kPositionReach)) continue;  // also drops a NaN edge
      if (!nearest || distance < nearestDistance) {
        nearest = i;
        nearestDistance = distance;
      }
    }
    if (nearest) return DodiRerPick{*nearest, "position"};
  }

  // Works out to: no other icons, or no remembered detail. A recorded position doesn't narrow it,
  // so a lone item that moved from 500 to 900 is still taken here.
  const bool onlyOpenableApplies =
      positionApplies || !ownerHasOtherIcons || (!recordedMinX.has_value() && !remembered(detail));
  if (openable.size() == 1 && onlyOpenableApplies) return DodiRerPick{openable.front(), "only openable item"};

  // Offering only "AXShowMenu" isn't enough here, and with `mac27` set the answer is none.
  if (!mac27) {
    if (const auto i = firstWhere(candidates, [](const auto& c) { return has(c.actions, "AXPress"); })) {
      return DodiRerPick{*i, "first pressable"};
    }
  }
  return std::nullopt;
}
