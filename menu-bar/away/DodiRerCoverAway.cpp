// The cover's calls on its away patch (away/AwayPatch.h), its hidden-bar looks and its redraws
// while our icons are away (away/AwayRedraws.h), and what it judges of packed photographs taken
// while our icons may be away: fainter icons and full-screen bars.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/colour/DodiRerActiveBar.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "platform/Screen.h"

void DodiRerCoverController::showAwayPatch(double minX, double maxX, const platform::Screen& screen, bool noCoverYet,
                                           std::function<void(bool)> done) {
  away_->show(minX, maxX, screen, noCoverYet, std::move(done));
}

void DodiRerCoverController::takeDownAwayPatch() { away_->takeDown(); }

void DodiRerCoverController::forgetHiddenBarLooks() { hiddenLooks_->forget(); }

void DodiRerCoverController::redrawForeignWhileAway(const std::set<std::string>& ids,
                                                    const std::set<std::string>& templateIDs,
                                                    std::function<void(ForeignAwayRedraw)> done) {
  operations_.redrawForeignWhileAway(*this, ids, templateIDs, std::move(done));
}

void DodiRerCoverController::photographForeignWhileAway(const std::set<std::string>& ids,
                                                        const std::set<std::string>& templateIDs,
                                                        std::function<void(ForeignAwayRedraw)> done) {
  awayRedraws_->photographForeignWhileAway(ids, templateIDs, std::move(done));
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
  const bool dimmed = DodiRerActiveBar::dimsBarOf(screen);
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
  fullScreenBar_->markBar(*window, fullScreen);
}
