// Space changes, the slide watch, and the solid-bar pause's way in and out.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"
#include "platform/WindowServer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

using Controller = DodiRerCoverController;

constexpr double kSecondPassSeconds = 0.3;
constexpr double kCopiesAgainSeconds = 1.0;

// The screen a Space change is judged on: the first one, else the main one.
std::optional<platform::Screen> spaceScreen() {
  const auto screens = platform::Screens::all();
  if (!screens.empty()) return screens.front();
  return platform::Screens::main();
}

// A full-screen Space gives the whole screen to the app: no band is kept for the bar.
bool reservesBarBand(const platform::Screen& screen) {
  return screen.frame.maxY() - screen.visibleFrame.maxY() >= 1;
}

void setAlpha(std::initializer_list<DodiRerCoverPanel*> panels, double alpha) {
  for (auto* each : panels) {
    if (each) each->setAlphaValue(alpha);
  }
}

}  // namespace

std::string Controller::decimalText(double x) {
  std::string text = fmt::format("{}", x);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// --- The pause ---

void Controller::suspendForSolidBar(const std::string& reason) {
  if (suspendedForSolidBar) return;
  suspendedForSolidBar = true;
  DodiRerDiag::line("COVER suspended - " + reason);
  for (auto* each : coverPanels()) {
    each->setAlphaValue(0);
    each->setIgnoresMouseEvents(true);
  }
  // Only the packed cover has a picture to bring down with a pulled-down full-screen bar; a new
  // watch replaces the old one.
  if (tight) {
    platform::WeakRef<Controller> weak(this);
    fullScreenBar_->watch(
        std::make_shared<DodiRerFullScreenReveal>(tight->inputs.screen, tight->barHeightPt, [weak](bool revealed) {
          if (auto* self = weak.get()) self->fullScreenRevealChanged(revealed);
        }));
  }
  slides_->start();
}

void Controller::resumeAfterSolidBar() {
  if (!suspendedForSolidBar) return;
  suspendedForSolidBar = false;
  DodiRerDiag::line("COVER resumed - desktop bar back");
  fullScreenBar_->stopWatching();
  slides_->stop();
  fullScreenBar_->forgetPicture();
  restoreDesktopPictures();
  for (auto* each : coverPanels()) {
    each->setAlphaValue(1);
    each->setIgnoresMouseEvents(false);
  }
}

// --- Space changes ---

void Controller::spaceChanged() {
  platform::WeakRef<Controller> weak(this);
  if (!shownRegion) {
    if (!shield_->isShowing() && !suspendedForSolidBar) return;
    const auto screen = spaceScreen();
    if (!screen) return;
    DodiRerDiag::line(fmt::format("SHIELD follows the Space change - band {}, bar window {}", reservesBarBand(*screen),
                                  barHeightPt(*screen).has_value()));
    followSpace(*screen);
    platform::MainQueue::asyncAfter(kSecondPassSeconds, [weak] {
      auto* self = weak.get();
      if (!self || self->shownRegion || !(self->shield_->isShowing() || self->suspendedForSolidBar)) return;
      if (const auto later = spaceScreen()) self->followSpace(*later);
    });
    return;
  }
  const auto screen = spaceScreen();
  if (!screen) return;
  followSpace(*screen);
  refreshMirrorVisibility();
  platform::MainQueue::asyncAfter(kSecondPassSeconds, [weak] {
    auto* self = weak.get();
    if (!self || !self->shownRegion) return;
    if (const auto later = spaceScreen()) self->followSpace(*later);
  });
  platform::MainQueue::asyncAfter(kCopiesAgainSeconds, [weak] {
    if (auto* self = weak.get()) self->refreshMirrorVisibility();
  });
  scheduleMirrorEdgeChecks({1.0, 3.0, 6.0});
}

void Controller::followSpace(const platform::Screen& screen) {
  const bool desktopBar = reservesBarBand(screen) && barHeightPt(screen).has_value();
  if (!desktopBar) {
    if (!suspendedForSolidBar) suspendForSolidBar("Space change to a full-screen app");
    return;
  }
  if (!suspendedForSolidBar) return;
  if (const auto bar = barWindow(screen.frame.minX(), screen); bar && fullScreenBar_->bars().contains(*bar)) {
    DodiRerDiag::line(fmt::format("COVER stays hidden - Space change to a known full-screen app (bar window {})", *bar));
    setAlpha({panel.get(), shield_->panel(), away_->panel()}, 0);
    return;
  }
  DodiRerDiag::line("COVER back at once - Space change to a desktop");
  resumeAfterSolidBar();
}

void Controller::refreshMirrorVisibility() {
  if (!shownRegion || suspendedForSolidBar) return;
  const auto screens = platform::Screens::all();
  for (auto& [display, mirror] : mirrors) {
    if (!mirror.panel) continue;
    const bool filled = fullScreenWindowFills(display);
    mirror.panel->setAlphaValue(filled ? 0 : 1);
    mirror.panel->setIgnoresMouseEvents(filled || (panel && panel->ignoresMouseEvents()));
    const auto screen = std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.number == display; });
    if (screen != screens.end()) copyFullScreen_->applyMirrorFullScreen(display, *screen, filled);
  }
}

// --- The slide watch's judgement ---

void Controller::slideWentBack() { setAlpha({panel.get(), shield_->panel()}, 0); }

bool Controller::judgeSlide(double x, double home, DodiRerCoverPanel& watched) {
  const double distance = std::abs(x - home);
  const auto screen = coverScreen();
  if (!screen || !(screen->frame.width() > distance)) return false;
  if (const auto bar = barWindow(screen->frame.minX() + x - home, *screen);
      bar && fullScreenBar_->bars().contains(*bar)) {
    DodiRerDiag::line(
        fmt::format("COVER sliding in with a full-screen app (bar window {}) - stays hidden", *bar));
    return true;
  }
  if (const auto riding = fullScreenWindowRidingIn(*screen, watched, home)) {
    DodiRerDiag::line("COVER sliding in with a full-screen app (its window at x " + decimalText(*riding) +
                      ") - stays hidden");
    return true;
  }
  DodiRerDiag::line("COVER sliding in with the desktop (x " + decimalText(x) + ", home " + decimalText(home) + ")");
  restoreDesktopPictures();
  setAlpha({&watched, shield_->panel(), away_->panel()}, 1);
  return true;
}
