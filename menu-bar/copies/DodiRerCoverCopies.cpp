// The copies of the cover on other displays between two syncs: hidden together, checked against
// where the menus end on their bars, swapped bright or dimmed as the active bar moves, and the
// small facts about a bar (mode, grey, reveal) that the copies and colour matching share.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/DodiRerCopyMath.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Appearance.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEdgeMovedPt = 1;
constexpr int kGreyChannelSlack = 12;

}  // namespace

std::optional<platform::Screen> DodiRerCoverController::coverPanelScreen() const {
  if (!panel) return std::nullopt;
  const platform::Rect frame = panel->frame();
  for (const auto& screen : platform::Screens::all()) {
    if (screen.frame.intersects(frame)) return screen;
  }
  return std::nullopt;
}

void DodiRerCoverController::hideMirrors() {
  for (auto& [display, mirror] : mirrors) {
    if (mirror.panel) mirror.panel->orderOut();
  }
  copyFullScreen_->stopAllMirrorReveals();
}

std::vector<std::uint32_t> DodiRerCoverController::captureExcludingCoverPanels() const {
  std::vector<std::uint32_t> out;
  for (const auto* each : {panel.get(), shield_->panel(), away_->panel()}) {
    if (each) out.push_back(each->windowNumber());
  }
  return out;
}

BarMode DodiRerCoverController::currentMode() const {
  if (modeOverride) return *modeOverride;
  if (modeSource) {
    if (platform::StatusButton* button = modeSource()) {
      const auto match = platform::Appearance::bestMatch(
          button->effectiveAppearance(),
          {platform::AppearanceName::vibrantLight, platform::AppearanceName::vibrantDark});
      return match == platform::AppearanceName::vibrantLight ? BarMode::light : BarMode::dark;
    }
  }
  return fill.mode;
}

bool DodiRerCoverController::onMacOSGrey(const platform::Screen& screen,
                                         const std::optional<std::vector<int>>& colour) const {
  const auto id = displayID(screen);
  if (!id) return false;
  if (colourLooks_->barOverWallpaper().contains(*id) || BarColourMemory::greySeen().contains(*id)) return true;
  if (!colour) return false;
  const auto flat = BarColourMemory::rememberedFlatColour(screen);
  if (!flat) return false;
  const auto differs = DodiRerBarMeasure::colourDiff(*colour, *flat);
  return differs && *differs > kGreyChannelSlack;
}

void DodiRerCoverController::setFrontMenusEndSeen(double x) { menusEnds_->setFrontMenusEndSeen(x); }

void DodiRerCoverController::scheduleMirrorEdgeChecks(const std::vector<double>& delays) {
  for (const auto& work : mirrorEdgeChecks) {
    if (work) work->cancel();
  }
  mirrorEdgeChecks.clear();
  platform::WeakRef<DodiRerCoverController> weak(this);
  for (const double delay : delays) {
    mirrorEdgeChecks.push_back(platform::MainQueue::asyncAfter(delay, [weak] {
      if (auto* self = weak.get()) self->checkMirrorEdges();
    }));
  }
}

void DodiRerCoverController::checkMirrorEdges() {
  const auto screens = platform::Screens::all();
  if (screens.size() < 2 || mirrors.empty() || solidBarPause_->suspendedForSolidBar() || !panel ||
      !panel->isVisible() || !packed_->state()) {
    return;
  }
  const std::vector<double> ends = menusEndsProvider ? menusEndsProvider() : std::vector<double>{};
  for (const auto& screen : screens) {
    if (screen.notchRightEdge) continue;
    const auto id = displayID(screen);
    if (!id || copyFullScreen_->fullScreenBarDown(*id)) continue;
    const auto mirror = mirrors.find(*id);
    if (mirror == mirrors.end() || !mirror->second.panel || mirror->second.panel->alphaValue() == 0) continue;
    const auto end = menusEnds_->menusEndOnBar(screen, ends);
    if (!end) continue;
    const double copyMinX = mirror->second.panel->frame().minX();
    if (!(copyMinX - *end > kEdgeMovedPt)) continue;
    DodiRerDiag::line("MIRROR edge moved on display " + std::to_string(*id) + ": copy at " + decimalText(copyMinX) +
                      ", menus end " + decimalText(*end) + " - re-drawn");
    syncMirrors();
    if (packed_->state()) {
      if (const auto main = coverPanelScreen()) {
        const int generation = copyPhotos_->startNewGeneration();
        copyPhotos_->shootOwnMirror(screen, *main, *packed_->state(), generation, 0, nullptr);
      }
    }
    return;
  }
}

void DodiRerCoverController::swapCopyBrightness() {
  if (!activeBarScreen || !activeBarScreen()) return;
  for (auto& [id, mirror] : mirrors) {
    const auto variants = mirrorVariants.find(id);
    if (variants == mirrorVariants.end() || !mirror.panel || !mirror.panel->isVisible() || !mirror.view) continue;
    const auto screen = screenWithID(id);
    if (!screen) continue;
    const platform::ImageRef current = mirror.view->layer().contents;
    if (!current) continue;
    const bool dimmed = barIsDimmed(*screen);
    const platform::ImageRef& wanted = dimmed ? variants->second.dim : variants->second.bright;
    const platform::ImageRef& other = dimmed ? variants->second.bright : variants->second.dim;
    if (current == wanted || current != other) continue;
    mirror.view->layer().contents = wanted;
    DodiRerDiag::line("MIRROR copy on display " + std::to_string(id) + " switched to " +
                      (dimmed ? "dimmed" : "bright") + " - no photo");
  }
}

void DodiRerCoverController::refreshMirrors() {
  showTight();
  const auto holder = barHolderID();
  for (const auto& screen : platform::Screens::all()) {
    const auto id = displayID(screen);
    if (!id) continue;
    const auto own = copyPhotos_->pictures().find(*id);
    if (own == copyPhotos_->pictures().end()) continue;
    const bool brightnessOff = !own->second.other && own->second.tookDimmed != barIsDimmed(screen);
    if (brightnessOff || own->second.main != holder) {
      refreshOwnMirrorPictures();
      return;
    }
  }
}
