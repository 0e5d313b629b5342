/*
 * Counts the icons that folding would free and picks the icon to hang the offer on.
 */
#include "launch/overflow/OverflowOfferLogic.h"

namespace OverflowOfferLogic {

int iconsFoldingWouldFree(const std::vector<Launcher>& launchers, bool hubExists) {
  int standingApart = 0;
  for (const Launcher& launcher : launchers) standingApart += launcher.enabled && !launcher.inHub ? 1 : 0;
  // Two standing apart without a hub free 1; one alone frees 0.
  return hubExists ? standingApart : standingApart - 1;
}

std::optional<std::size_t> anchorIndex(const std::vector<platform::Rect>& frames, double notchRightEdge) {
  const auto rightmost = [&frames](bool onlyRightOfNotch, double edge) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // A middle exactly on the edge does not count as right of it.
      if (onlyRightOfNotch && !(frames[i].midX() > edge)) continue;
      if (!best || frames[i].minX() > frames[*best].minX()) best = i;
    }
    return best;
  };
  if (const auto visible = rightmost(true, notchRightEdge)) return visible;
  return rightmost(false, notchRightEdge);
}

}  // namespace OverflowOfferLogic
