// The drawn icon under a click on the cover.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/packed/PackedCover.h"

std::optional<std::string> DodiRerCoverController::drawnGlyph(double x) const {
  if (!packed_->state()) return std::nullopt;
  return DodiRerBarMeasure::drawnGlyph(x, shownRegion_.has_value(), packed_->state()->layout);
}
