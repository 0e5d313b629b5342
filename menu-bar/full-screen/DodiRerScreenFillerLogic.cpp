/*
 * Finds the displays that a visible window of the front application covers edge to edge, at layers
 * 24 to 26 only.
 */
#include "menu-bar/full-screen/DodiRerScreenFillerLogic.h"

namespace DodiRerScreenFillerLogic {

std::set<std::uint32_t> coveredDisplays(const std::vector<Window>& windows, const std::vector<Display>& displays,
                                        std::optional<std::int32_t> frontPID, std::int32_t ownPID) {
  std::set<std::uint32_t> filled;
  // The program's own windows never count.
  if (!frontPID || *frontPID == ownPID) return filled;
  constexpr double slack = 1;
  for (const auto& w : windows) {
    // Written as a negation so that a NaN alpha is rejected too.
    if (w.pid != *frontPID || !(w.alpha > 0) || w.layer < 24 || w.layer > 26) continue;
    for (const auto& d : displays) {
      // With 1 pt of slack, a window spanning 1 to 1439 still fills a display spanning 0 to 1440.
      if (w.bounds.minX() <= d.frame.minX() + slack && w.bounds.minY() <= d.frame.minY() + slack &&
          w.bounds.maxX() >= d.frame.maxX() - slack && w.bounds.maxY() >= d.frame.maxY() - slack)
        filled.insert(d.id);
    }
  }
  return filled;
}

}  // namespace DodiRerScreenFillerLogic
