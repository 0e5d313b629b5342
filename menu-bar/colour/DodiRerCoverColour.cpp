// The drawn icon under a click on the cover.

#include "menu-bar/cover/DodiRerCoverController.h"

std::optional<std::string> DodiRerCoverController::drawnGlyph(double x) const {
  if (!tight) return std::nullopt;
  return DodiRerBarMeasure::drawnGlyph(x, shownRegion.has_value(), tight->layout);
}
