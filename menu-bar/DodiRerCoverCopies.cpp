// Where the cover stands and what stands beside it: its placement, the copies on other
// displays (none are made yet, so the copy calls find nothing to do) and the screen-filling
// window watch.

#include "menu-bar/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerCoverPanel.h"
#include "menu-bar/DodiRerCoverView.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

namespace {

constexpr int kUnderScreenFillerLevel = 23;  // one below the system's bar

}  // namespace

void DodiRerCoverController::placeCover(const platform::Rect& frame, const platform::Screen& screen) {
  placedFrame = frame;
  if (screen.number) {
    placedScreen = PlacedScreen{*screen.number, screen.frame};
  } else {
    placedScreen.reset();
  }
  placedScreenSize = screen.frame.size;
  endMainScreenGone();
}

void DodiRerCoverController::endMainScreenGone() {
  if (!mainScreenGone) return;
  mainScreenGone = false;
  if (panel) {
    panel->setAlphaValue(1);
    panel->setIgnoresMouseEvents(suspendedForSolidBar && !fullScreenCoverShown);
  }
  // The copies' colour watch that follows lands with the copies.
  DodiRerDiag::line("MIRROR cover back on a bar after its screen went - watching the copies' colour");
}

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
void DodiRerCoverController::watchCopyColours(double) {}
void DodiRerCoverController::pinToBar() { pinsForTesting += 1; }
void DodiRerCoverController::followActiveBar() { syncMirrors(); }

void DodiRerCoverController::refreshOwnMirrorPictures() {
  if (platform::Screens::all().size() < 2 || !barHolderID() || !shownRegion || !tight) return;
  // Photographing the other bars for the copies lands with the copies.
}

void DodiRerCoverController::bridgeCopyBeforeCoverLeaves(DodiRerCoverPanel& coverPanel,
                                                         const platform::Screen& screen) {
  // A bridge is a copy on the display being left; without copies the cover simply moves.
  (void)coverPanel;
  (void)screen;
}

std::vector<std::uint32_t> DodiRerCoverController::captureExcludingCoverPanels() const {
  std::vector<std::uint32_t> out;
  for (const auto* each : {panel.get(), overflowShieldPanel.get(), awayPatchPanel.get()}) {
    if (each) out.push_back(each->windowNumber());
  }
  return out;
}

// --- Screen-filling windows ---

void DodiRerCoverController::startScreenFillerWatch() {
  if (screenFillerWatch) return;
  platform::WeakRef<DodiRerCoverController> weak(this);
  screenFillerWatch = platform::Timer::scheduled(1.0, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) self->checkScreenFillers();
  });
  screenFillerActivation = platform::NotificationCenter::shared().addObserver(
      platform::Workspace::kDidActivateApplicationNotification, [weak](const platform::Notification&) {
        auto* self = weak.get();
        if (!self) return;
        self->checkScreenFillers();
        self->startScreenFillerSettleWatch();
      });
}

void DodiRerCoverController::startScreenFillerSettleWatch() {
  screenFillerSettleEnd = platform::Clock::now() + 3.0;
  if (screenFillerSettleWatch) return;
  platform::WeakRef<DodiRerCoverController> weak(this);
  screenFillerSettleWatch =
      platform::Timer::scheduled(0.05, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
        auto* self = weak.get();
        if (!self) return;
        self->checkScreenFillers();
        if (platform::Clock::now() < self->screenFillerSettleEnd || !self->screenFillerSettleWatch) return;
        self->screenFillerSettleWatch->invalidate();
        self->screenFillerSettleWatch.reset();
      });
}

void DodiRerCoverController::checkScreenFillers() {
  const auto panels = coverPanels();
  const bool anyToWatch = std::ranges::any_of(
      panels, [](const DodiRerCoverPanel* each) { return each->isVisible() || each->underScreenFiller; });
  const auto stopFastWatch = [this] {
    if (screenFillerFastWatch) screenFillerFastWatch->invalidate();
    screenFillerFastWatch.reset();
  };
  if (!anyToWatch) return stopFastWatch();
  const auto covered = screenFillerDisplays();
  bool anyUnder = false;
  for (auto* each : panels) {
    const auto screen = each->screen();
    const auto display = screen ? screen->number : std::nullopt;
    if (display && covered.contains(*display)) {
      if (!each->underScreenFiller) {
        each->underScreenFiller = true;
        each->homeLevel = each->level();
        each->setLevel(kUnderScreenFillerLevel);
        DodiRerDiag::line("COVER under a screen-filling window on display " + std::to_string(*display) +
                          " - below the bar until it goes");
      }
    } else if (each->underScreenFiller) {
      each->underScreenFiller = false;
      if (each->homeLevel) each->setLevel(*each->homeLevel);
      each->homeLevel.reset();
      DodiRerDiag::line("COVER back over the bar - the screen-filling window is gone");
    }
    anyUnder = anyUnder || each->underScreenFiller;
  }
  if (!anyUnder) return stopFastWatch();
  if (screenFillerFastWatch) return;
  platform::WeakRef<DodiRerCoverController> weak(this);
  screenFillerFastWatch =
      platform::Timer::scheduled(0.2, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
        if (auto* self = weak.get()) self->checkScreenFillers();
      });
}

// --- Packed photographs: fainter icons and full-screen bars ---

#include "menu-bar/DodiRerActiveBar.h"
#include "platform/WindowServer.h"

#include <cmath>

namespace {

// The system draws a bar dimmed when the active bar is on another display.
bool packedBarIsDimmed(const platform::Screen& screen) {
  if (platform::Screens::all().size() < 2 || !screen.number) return false;
  const auto active = DodiRerActiveBar::displayID();
  return active && *active != *screen.number;
}

}  // namespace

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

std::optional<std::uint32_t> DodiRerCoverController::barWindow(double x, const platform::Screen& screen) {
  for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
    if (window.layer != platform::WindowLayer::mainMenu || window.name != "Dodirer") continue;
    const auto& bounds = window.bounds;
    if (std::abs(bounds.width() - screen.frame.width()) < 1 && std::abs(bounds.minX() - x) < 3 &&
        bounds.minY() == 0)
      return window.number;
  }
  return std::nullopt;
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
