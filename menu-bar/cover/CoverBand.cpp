/*
 * Works out whether and where a plain cover can stand: the bar height is matched to a measured one
 * to pick a band, and the stretch up to our icons is tested before it is handed out. region copies
 * the band it is given into its answer without checking it against the bar height. Nothing is kept
 * between calls.
 */
#include "menu-bar/cover/CoverBand.h"

#include <algorithm>
#include <cmath>

namespace CoverBand {

std::optional<double> measuredHeight(double barHeightPt) {
  for (double measured : measuredBarHeightsPt) {
    if (std::abs(barHeightPt - measured) <= heightTolerancePt) return measured;
  }
  return std::nullopt;
}

std::optional<double> bandPt(double barHeightPt) {
  const auto measured = measuredHeight(barHeightPt);
  if (!measured) return std::nullopt;
  // Comparing with == holds because measuredHeight returns the table's own entry, not the caller's
  // height: 33.4 arrives here as 33. Any other table entry gets 29.
  return *measured == 33 ? 25.0 : 29.0;
}

bool darkOnly(double barHeightPt) {
  return std::ranges::any_of(darkOnlyBarHeightsPt,
                             [&](double height) { return std::abs(barHeightPt - height) <= heightTolerancePt; });
}

bool isTwoX(double scale) { return std::abs(scale - 2) <= scaleTolerance; }

std::expected<CoverRegion, CoverRefusal> region(const CoverPlanInputs& inputs, double bandPt) {
  if (!inputs.notchRightEdge) return std::unexpected(CoverRefusal::notNotched());
  if (inputs.ownIconMinXs.empty()) return std::unexpected(CoverRefusal::ownFramesUnreadable());
  const double left = std::max(*inputs.notchRightEdge, inputs.frontmostMenusMaxX);
  // min needs a non-empty list, which the ownIconMinXs check above ensures.
  const double right = std::ranges::min(inputs.ownIconMinXs);
  const double width = right - left;
  // Written so that a NaN edge refuses too.
  if (!(width >= minimumStretchPt)) return std::unexpected(CoverRefusal::regionTooNarrow(width));
  std::vector<std::string> inside;
  for (const auto& essential : inputs.essentials) {
    if (left <= essential.midX && essential.midX < right) inside.push_back(essential.name);
  }
  if (!inside.empty()) return std::unexpected(CoverRefusal::essentialInside(std::move(inside)));
  return CoverRegion{left, right, bandPt};
}

}  // namespace CoverBand
