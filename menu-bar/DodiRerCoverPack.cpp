// The packed cover's second phase: the packed row, unclaimed ink, the composed picture and
// the band the cover shows.

#include "menu-bar/DodiRerCoverController.h"

std::expected<TightPacking, TightCoverGap> DodiRerCoverController::packTight(const DodiRerCaptureSet&, TightState&,
                                                                             const TightInkReading&, bool) {
  return std::unexpected(TightCoverGap::compose("the row is not packed yet"));
}

void DodiRerCoverController::noteTightSpacing(const TightState&, const TightInkReading&) {}

std::optional<DodiRerTightPlan::Spacing>& DodiRerCoverController::spacingReference() {
  static std::optional<DodiRerTightPlan::Spacing> reference;
  return reference;
}
