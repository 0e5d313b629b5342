// The away patch: a small panel of the cover over the stretch of the first screen's bar where
// hidden icons would show while our own icons sit on another display's bar.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/DodiRerActiveBar.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"

#include <cmath>

namespace {

// The system draws a bar dimmed when the active bar is on another display.
bool packedBarIsDimmed(const platform::Screen& screen) {
  if (platform::Screens::all().size() < 2 || !screen.number) return false;
  const auto active = DodiRerActiveBar::displayID();
  return active && *active != *screen.number;
}

}  // namespace

void DodiRerCoverController::showAwayPatch(double minX, double maxX, const platform::Screen& screen, bool noCoverYet,
                                           std::function<void(bool)> done) {
  const auto answer = [&done](bool shown) {
    if (done) done(shown);
  };
  if (!noCoverYet && (!shownRegion || !tight)) return answer(false);
  const auto barHeight = barHeightPt(screen);
  const auto id = displayID(screen);
  const auto bounds = id ? platform::Screens::displayBounds(*id) : std::nullopt;
  // Every refusal here is silent: the manager asks again when the stretch changes.
  if (fullScreenCoverShown || suspendedForSolidBar || !platform::ScreenCapture::preflightAccess() ||
      !std::isfinite(minX) || !std::isfinite(maxX) || !(maxX - minX >= 1) || !barHeight || !bounds) {
    return answer(false);
  }
  const double height = DodiRerAwayLogic::drawnHeightPt(*barHeight);
  const platform::Rect stretch = platform::Rect::make(minX, bounds->minY(), maxX - minX, height);
  platform::WeakRef<DodiRerCoverController> weak(this);
  capture.set(stretch, screen, captureExcludingCoverPanels(), false,
              [weak, stretch, screen, noCoverYet, barHeight,
               done = std::move(done)](DodiRerCapture::SetResult result) {
                auto* self = weak.get();
                if (!self) return;
                const auto answer = [&done](bool shown) {
                  if (done) done(shown);
                };
                if (!result) {
                  DodiRerDiag::line("COVER left of it not covered - no photo: " + result.error().printed());
                  return answer(false);
                }
                // The cover may have moved on while the photograph was taken.
                if (self->fullScreenCoverShown) return answer(false);
                if (!noCoverYet && (!self->shownRegion || !self->tight)) return answer(false);
                platform::ImageRef picture = result->background;
                if (!picture) return answer(false);
                if (!noCoverYet && packedBarIsDimmed(screen) && self->tightDimBackground) {
                  if (auto darker = DodiRerBarPicture::darkenedBar(picture)) picture = std::move(darker);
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
                if (auto* view = self->awayPatchView) {
                  view->setFrame(platform::Rect::make(0, 0, placed.width(), placed.height()));
                  view->layer().contentsScale = screen.backingScaleFactor;
                  const auto fade =
                      DodiRerAwayLogic::patchFootFade(stretch.height(), barHeight, screen.backingScaleFactor);
                  if (view->footFade != fade) {
                    view->footFade = fade;
                    view->updateFootMask();
                  }
                  view->layer().contents = picture;
                }
                self->awayPatchPanel->orderFrontRegardless();
                self->awayPatchSpan = AwayPatchSpan{stretch.minX(), stretch.maxX(), self->desktopRevealed};
                const std::string span = decimalText(stretch.minX()) + ".." + decimalText(stretch.maxX());
                DodiRerDiag::line(noCoverYet ? "COVER the hide waits, our buttons away: hidden icons covered " + span +
                                                   " from its own photo"
                                             : "COVER icons show left of it, our buttons away: covered " + span +
                                                   " from its own photo");
                answer(true);
              });
}

// --- Packed photographs: fainter icons and full-screen bars ---


std::optional<TightCoverGap> DodiRerCoverController::dimmedRefusal(const std::vector<DodiRerGlyphBoxes::Peak>& peaks,
                                                                   const std::set<std::string>& drawn,
                                                                   const platform::Screen& screen, bool settleShot,
                                                                   const DodiRerCaptureSet& set) {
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
  if (!settleShot) scheduleSettleRefresh();
  return TightCoverGap::barDimmed(ids);
}

void DodiRerCoverController::learnBar(bool fullScreen) {
  std::optional<platform::Screen> screen;
  if (tight) {
    screen = tight->inputs.screen;
  } else if (const auto screens = platform::Screens::all(); !screens.empty()) {
    screen = screens.front();
  }
  if (!screen) return;
  const auto window = barWindow(screen->frame.minX(), *screen);
  if (!window) return;
  if (fullScreen) {
    fullScreenBars.insert(*window);
  } else {
    fullScreenBars.erase(*window);
  }
}
