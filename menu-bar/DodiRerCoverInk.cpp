// The packed cover's first phase: reading where each icon's ink lies and proving the
// photograph fit to be packed.

#include "menu-bar/DodiRerCoverController.h"

std::expected<TightInkReading, TightCoverGap> DodiRerCoverController::readTightInk(const DodiRerCaptureSet&,
                                                                                   const TightState&, bool) {
  return std::unexpected(TightCoverGap::compose("the ink is not read yet"));
}

std::vector<DodiRerGlyphBoxes::Box> DodiRerCoverController::unhighlighted(
    const std::vector<DodiRerGlyphBoxes::Box>& boxes, const std::vector<DodiRerGlyphBoxes::Frame>&,
    const std::set<std::string>&, const platform::Screen&,
    const std::function<int(const platform::Rect&, const platform::Rect&)>&) {
  return boxes;
}
