// The away patch: a small panel of the cover over the stretch of the first screen's bar where
// hidden icons would show while our own icons sit on another display's bar.

#include "menu-bar/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerActiveBar.h"
#include "menu-bar/DodiRerCoverPanel.h"
#include "menu-bar/DodiRerCoverView.h"
#include "platform/Screen.h"

#include <cmath>

// Shows a photographed piece of bar in a panel of its own, and decides whether a new packed
// photograph may replace the accepted one. The away patch is asynchronous: the stretch is checked,
// photographed, and placed only when the picture arrives, with done told whether it shows.
// dimmedRefusal compares the drawn icons with the accepted peaks and remembers in dimRefusedIDs
// what it refused, so that a later shot can confirm the reading. learnBar keeps fullScreenBars,
// the set of bar windows known to be full-screen.
void DodiRerCoverController::showAwayPatch(double minX, double maxX, const platform::Screen& screen, bool noCoverYet,
                                           std::function<void(bool)> done) {
  // Holds done by reference, so it serves only the early return, before done is moved into the
  // capture callback.
  const auto answer = [&done](bool shown) {
    if (done) done(shown);
  };
  // The hide that waits has no packed photo to cut from; both paths photograph the stretch afresh.
  (void)noCoverYet;
  const auto height = barHeightPt(screen);
  const auto id = displayID(screen);
  const auto bounds = id ? platform::Screens::displayBounds(*id) : std::nullopt;
  // Stretches that are reversed or narrower than one point are turned down: 100 to 100.5 gets
  // false.
  if (!height || !bounds || !std::isfinite(minX) || !std::isfinite(maxX) || !(maxX - minX >= 1)) {
    return answer(false);
  }
  const platform::Rect stretch = platform::Rect::make(minX, bounds->minY(), maxX - minX, *height);
  // Taken now because the reveal may change before the picture arrives, and the span must record
  // the state at the time of asking.
  const bool revealedAtAsk = desktopRevealed;
  platform::WeakRef<DodiRerCoverController> weak(this);
  // Our own cover panels, an earlier away patch included, are left out so that the photograph does
  // not show them.
  capture.set(stretch, screen, captureExcludingCoverPanels(), false,
              [weak, stretch, screen, revealedAtAsk, done = std::move(done)](DodiRerCapture::SetResult result) {
                auto* self = weak.get();
                if (!self) return;
                // On failure a patch that is already up stays as it was.
                if (!result || !result->background) {
                  if (done) done(false);
                  return;
                }
                // The panel is made once and reused; a reused one may move to another screen, so
                // its colour space is matched again.
                if (!self->awayPatchPanel) {
                  BarPatch made = self->makeBarPatchPanel(screen);
                  self->awayPatchPanel = std::move(made.panel);
                  self->awayPatchView = made.view;
                } else {
                  matchColour(*self->awayPatchPanel, screen);
                }
                // The capture rectangle counts y downwards, the panel frame upwards: with a screen
                // top at 900 and a bar 24 high, the panel starts at y 876.
                const platform::Rect placed = platform::Rect::make(
                    stretch.minX(), screen.frame.maxY() - stretch.height(), stretch.width(), stretch.height());
                self->awayPatchPanel->setFrame(placed, false);
                if (self->awayPatchView) {
                  self->awayPatchView->setFrame(platform::Rect::make(0, 0, placed.width(), placed.height()));
                  // Lets the layer map the picture's pixels to points at the scale it was taken.
                  self->awayPatchView->layer().contentsScale = result->scale;
                  self->awayPatchView->layer().contents = result->background;
                }
                self->awayPatchPanel->orderFrontRegardless();
                self->awayPatchSpan = AwayPatchSpan{stretch.minX(), stretch.maxX(), revealedAtAsk};
                if (done) done(true);
              });
}

// --- Packed photographs: fainter icons and full-screen bars ---

namespace {

// The system draws a bar dimmed when the active bar is on another display.
bool packedBarIsDimmed(const platform::Screen& screen) {
  if (platform::Screens::all().size() < 2 || !screen.number) return false;
  const auto active = DodiRerActiveBar::displayID();
  // An unknown active display counts as not dimmed.
  return active && *active != *screen.number;
}

}  // namespace

std::optional<TightCoverGap> DodiRerCoverController::dimmedRefusal(const std::vector<DodiRerGlyphBoxes::Peak>& peaks,
                                                                   const std::set<std::string>& drawn,
                                                                   const platform::Screen& screen, bool settleShot,
                                                                   const DodiRerCaptureSet& set) {
  // Icons the cover does not draw have no say in the refusal.
  std::vector<DodiRerGlyphBoxes::Peak> drawnPeaks;
  for (const auto& peak : peaks) {
    if (drawn.contains(peak.id)) drawnPeaks.push_back(peak);
  }
  const auto fainter = DodiRerGlyphBoxes::dimmedSinceAccepted(drawnPeaks, acceptedPeaks);
  if (fainter.empty()) return std::nullopt;
  std::string text;
  std::vector<std::string> ids;
  for (const auto& each : fainter) {
    text += (ids.empty() ? "" : ", ") + each.id + " " + std::to_string(each.was) + "->" + std::to_string(each.now);
    ids.push_back(each.id);
  }
  // As a set, the comparison with the last refusal ignores the order of the icons.
  const std::set<std::string> fainterIDs(ids.begin(), ids.end());
  const bool dimmed = packedBarIsDimmed(screen);
  // A second look that reads the same icons fainter on a bright bar means they really are.
  if (!dimmed && (settleShot || fainterIDs == dimRefusedIDs)) {
    DodiRerDiag::line("REPAINT uses fainter icons - a second look read them the same: " + text);
    return std::nullopt;
  }
  dimRefusedIDs = fainterIDs;
  DodiRerDiag::line("REFUSED " + diagReason + ": bar dimmed " + text +
                    (dimmed ? " (active bar on another screen)" : "") + " - picture kept");
  if (DodiRerDiag::isOn()) DodiRerDiag::save(set.glyphs, set.background, "dimmed");
  // A refused settle shot does not ask for another, which would repeat for as long as the bar
  // stays dimmed.
  if (!settleShot) scheduleSettleRefresh();
  return TightCoverGap::barDimmed(ids);
}

void DodiRerCoverController::learnBar(bool fullScreen) {
  std::optional<platform::Screen> screen;
  // The packed cover's own screen comes first; without a cover the first screen stands in.
  if (tight) {
    screen = tight->inputs.screen;
  } else if (const auto screens = platform::Screens::all(); !screens.empty()) {
    screen = screens.front();
  }
  if (!screen) return;
  // The bar's window is looked up at the screen's left edge; if none is found, the set stays
  // unchanged.
  const auto window = barWindow(screen->frame.minX(), *screen);
  if (!window) return;
  if (fullScreen) {
    fullScreenBars.insert(*window);
  } else {
    fullScreenBars.erase(*window);
  }
}
