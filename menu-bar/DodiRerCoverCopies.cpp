// The copies of the cover on other displays (none are made yet, so the copy calls find nothing
// to do) and the appearance they are painted for.

#include "menu-bar/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerCoverPanel.h"
#include "menu-bar/DodiRerCoverView.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Appearance.h"
#include "platform/StatusButton.h"
#include "platform/Timer.h"

void DodiRerCoverController::hideMirrors() {
  for (auto& [display, mirror] : mirrors) {
    if (mirror.panel) mirror.panel->orderOut();
  }
  mirrorReveals.clear();
  mirrorFullScreenPictures.clear();
  mirrorFullScreenShown.clear();
}

void DodiRerCoverController::syncMirrors() {
  // Copies are made only by the copy family; with none there is nothing to place or paint.
  if (mirrors.empty()) return;
  if (!shownRegion) hideMirrors();
}

// The copies are made only by the copy family; until it builds them these find nothing to do.
void DodiRerCoverController::refreshMirrors() { syncMirrors(); }
void DodiRerCoverController::checkMirrorEdges() { syncMirrors(); }

void DodiRerCoverController::scheduleMirrorEdgeChecks(const std::vector<double>& delays) {
  for (const double delay : delays) {
    platform::MainQueue::asyncAfter(delay, [weak = platform::WeakRef<DodiRerCoverController>(this)] {
      if (auto* self = weak.get()) self->checkMirrorEdges();
    });
  }
}

void DodiRerCoverController::swapCopyBrightness() {}
void DodiRerCoverController::followActiveBar() { syncMirrors(); }

void DodiRerCoverController::refreshOwnMirrorPictures() {
  if (platform::Screens::all().size() < 2 || !barHolderID() || !shownRegion || !tight) return;
  // Photographing the other bars for the copies lands with the copies.
}

std::vector<std::uint32_t> DodiRerCoverController::captureExcludingCoverPanels() const {
  std::vector<std::uint32_t> out;
  for (const auto* each : {panel.get(), overflowShieldPanel.get(), awayPatchPanel.get()}) {
    if (each) out.push_back(each->windowNumber());
  }
  return out;
}

BarMode DodiRerCoverController::currentMode() const {
  platform::StatusButton* button = modeSource ? modeSource() : nullptr;
  if (!button) return fill.mode;
  const auto match = platform::Appearance::bestMatch(
      button->effectiveAppearance(), {platform::AppearanceName::vibrantLight, platform::AppearanceName::vibrantDark});
  return match == platform::AppearanceName::vibrantLight ? BarMode::light : BarMode::dark;
}
