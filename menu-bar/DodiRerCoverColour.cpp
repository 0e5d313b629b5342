// Keeping the cover the colour of the live bars: the bar height and appearance it is painted
// for, the colour space of its windows, and the drawn icon under a click.

#include "menu-bar/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "platform/Appearance.h"
#include "platform/StatusButton.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"

#include <cmath>

std::optional<double> DodiRerCoverController::barHeightPt(const platform::Screen& screen) {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  const double top = screens.front().frame.maxY() - screen.frame.maxY();
  for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenExcludingDesktop)) {
    if (window.layer != platform::WindowLayer::mainMenu) continue;
    const platform::Rect& bounds = window.bounds;
    if (std::abs(bounds.minX() - screen.frame.minX()) > 1) continue;
    if (std::abs(bounds.minY() - top) > 1) continue;
    if (std::abs(bounds.width() - screen.frame.width()) > 1) continue;
    if (!(bounds.height() > 1)) continue;
    return bounds.height();
  }
  return std::nullopt;
}

std::optional<DodiRerCoverController::DisplayID> DodiRerCoverController::displayID(const platform::Screen& screen) {
  return screen.number;
}

std::optional<DodiRerCoverController::DisplayID> DodiRerCoverController::barHolderID() {
  for (const auto& screen : platform::Screens::all()) {
    if (screen.frame.origin.x == 0 && screen.frame.origin.y == 0) return screen.number;
  }
  return std::nullopt;
}

BarMode DodiRerCoverController::currentMode() const {
  platform::StatusButton* button = modeSource ? modeSource() : nullptr;
  if (!button) return fill.mode;
  const auto match = platform::Appearance::bestMatch(
      button->effectiveAppearance(), {platform::AppearanceName::vibrantLight, platform::AppearanceName::vibrantDark});
  return match == platform::AppearanceName::vibrantLight ? BarMode::light : BarMode::dark;
}

void DodiRerCoverController::matchColour(platform::Window& window, const platform::Screen& screen) {
  const platform::ColorSpace wanted =
      screen.colorSpace == platform::ColorSpace::none ? platform::ColorSpace::displayP3 : screen.colorSpace;
  if (window.colorSpace() != wanted) window.setColorSpace(wanted);
}

void DodiRerCoverController::lookAfterClickWithGreyUp() {
  if (barOverWallpaper.empty()) return;
  std::string ids;
  for (DisplayID id : barOverWallpaper) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
  // The quick colour looks that follow land with the colour family.
  DodiRerDiag::line("MIRROR a click with macOS's grey bar up on " + ids + " - looking again");
}

std::optional<std::string> DodiRerCoverController::drawnGlyph(double x) const {
  if (!tight) return std::nullopt;
  return DodiRerBarMeasure::drawnGlyph(x, shownRegion.has_value(), tight->layout);
}

// Following the active bar and the desktop's reveal belongs to the colour family; until it
// lands the cover keeps the colours it was painted with.
void DodiRerCoverController::clickMovesActiveBar(platform::Point) {}
void DodiRerCoverController::lookAfterActivation() {}
bool DodiRerCoverController::followDesktopReveal() { return false; }
void DodiRerCoverController::ourButtonsAway(const platform::Screen&) {}
