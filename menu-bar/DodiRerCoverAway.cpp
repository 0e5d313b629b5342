// The away patch: a small panel of the cover over the stretch of the first screen's bar where
// hidden icons would show while our own icons sit on another display's bar.

#include "menu-bar/DodiRerCoverController.h"

#include "menu-bar/DodiRerCoverPanel.h"
#include "menu-bar/DodiRerCoverView.h"
#include "platform/Screen.h"

#include <cmath>

void DodiRerCoverController::showAwayPatch(double minX, double maxX, const platform::Screen& screen, bool noCoverYet,
                                           std::function<void(bool)> done) {
  const auto answer = [&done](bool shown) {
    if (done) done(shown);
  };
  // The hide that waits has no packed photo to cut from; both paths photograph the stretch afresh.
  (void)noCoverYet;
  const auto height = barHeightPt(screen);
  const auto id = displayID(screen);
  const auto bounds = id ? platform::Screens::displayBounds(*id) : std::nullopt;
  if (!height || !bounds || !std::isfinite(minX) || !std::isfinite(maxX) || !(maxX - minX >= 1)) {
    return answer(false);
  }
  const platform::Rect stretch = platform::Rect::make(minX, bounds->minY(), maxX - minX, *height);
  const bool revealedAtAsk = desktopRevealed;
  platform::WeakRef<DodiRerCoverController> weak(this);
  capture.set(stretch, screen, captureExcludingCoverPanels(), false,
              [weak, stretch, screen, revealedAtAsk, done = std::move(done)](DodiRerCapture::SetResult result) {
                auto* self = weak.get();
                if (!self) return;
                if (!result || !result->background) {
                  if (done) done(false);
                  return;
                }
                if (!self->awayPatchPanel) {
                  BarPatch made = self->makeBarPatchPanel(screen);
                  self->awayPatchPanel = std::move(made.panel);
                  self->awayPatchView = made.view;
                } else {
                  matchColour(*self->awayPatchPanel, screen);
                }
                const platform::Rect placed = platform::Rect::make(
                    stretch.minX(), screen.frame.maxY() - stretch.height(), stretch.width(), stretch.height());
                self->awayPatchPanel->setFrame(placed, false);
                if (self->awayPatchView) {
                  self->awayPatchView->setFrame(platform::Rect::make(0, 0, placed.width(), placed.height()));
                  self->awayPatchView->layer().contentsScale = result->scale;
                  self->awayPatchView->layer().contents = result->background;
                }
                self->awayPatchPanel->orderFrontRegardless();
                self->awayPatchSpan = AwayPatchSpan{stretch.minX(), stretch.maxX(), revealedAtAsk};
                if (done) done(true);
              });
}
