// Space changes, the slide watch, and the solid-bar pause's way in and out.

#include "menu-bar/full-screen/SolidBarPause.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/packed/TightState.h"
#include "platform/MainQueue.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

namespace {

// A Space change is judged twice, at once and again after this delay with the screen read afresh,
// so a first reading taken too early gets corrected.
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
  // Compares the upper edges: a frame ending at 900 with its visible part ending at 875 keeps a
  // band of 25, while equal edges keep none.
  return screen.frame.maxY() - screen.visibleFrame.maxY() >= 1;
}

// Takes null entries, since the shield, the away patch or the main cover may not exist.
void setAlpha(std::initializer_list<DodiRerCoverPanel*> panels, double alpha) {
  for (auto* each : panels) {
    if (each) each->setAlphaValue(alpha);
  }
}

}  // namespace

SolidBarPause::SolidBarPause(Needs needs) : needs_(std::move(needs)) {}

SolidBarPause::~SolidBarPause() = default;

// --- The pause ---

void SolidBarPause::suspendForSolidBar(const std::string& reason) {
  if (suspended_) return;
  suspended_ = true;
  DodiRerDiag::line("COVER suspended - " + reason);
  for (auto* each : needs_.coverPanels()) {
    // The panels turn transparent but are not closed here, so the slide watch can go on following
    // a panel's window while paused.
    each->setAlphaValue(0);
    each->setIgnoresMouseEvents(true);
  }
  // Only the packed cover has a picture to bring down with a pulled-down full-screen bar; a new
  // watch replaces the old one.
  if (const cover::TightState* tight = needs_.packed()) {
    platform::WeakRef<SolidBarPause> weak(this);
    needs_.fullScreenBar.watch(
        std::make_shared<DodiRerFullScreenReveal>(tight->inputs.screen, tight->barHeightPt, [weak](bool revealed) {
          if (auto* self = weak.get()) self->needs_.fullScreenRevealChanged(revealed);
        }));
  }
  needs_.startSlides();
}

void SolidBarPause::resumeAfterSolidBar() {
  if (!suspended_) return;
  suspended_ = false;
  DodiRerDiag::line("COVER resumed - desktop bar back");
  // The watch and the slides end before the picture is dropped, and the desktop pictures return
  // before the panels turn opaque, so the full-screen picture does not show on the desktop.
  needs_.fullScreenBar.stopWatching();
  needs_.stopSlides();
  needs_.fullScreenBar.forgetPicture();
  needs_.restoreDesktopPictures();
  for (auto* each : needs_.coverPanels()) {
    each->setAlphaValue(1);
    each->setIgnoresMouseEvents(false);
  }
}

// --- Space changes ---

void SolidBarPause::spaceChanged() {
  platform::WeakRef<SolidBarPause> weak(this);
  if (!needs_.coverShown()) {
    if (!needs_.shieldShowing() && !suspended_) return;
    const auto screen = spaceScreen();
    if (!screen) return;
    DodiRerDiag::line(fmt::format("SHIELD follows the Space change - band {}, bar window {}", reservesBarBand(*screen),
                                  needs_.barHeightPt(*screen).has_value()));
    followSpace(*screen);
    platform::MainQueue::asyncAfter(kSecondPassSeconds, [weak] {
      auto* self = weak.get();
      // The conditions are asked again because the cover may have appeared, or the shield and the
      // pause ended, during the delay.
      if (!self || self->needs_.coverShown() || !(self->needs_.shieldShowing() || self->suspended_)) return;
      if (const auto later = spaceScreen()) self->followSpace(*later);
    });
    return;
  }
  const auto screen = spaceScreen();
  if (!screen) return;
  followSpace(*screen);
  needs_.refreshCopyVisibility();
  platform::MainQueue::asyncAfter(kSecondPassSeconds, [weak] {
    auto* self = weak.get();
    if (!self || !self->needs_.coverShown()) return;
    if (const auto later = spaceScreen()) self->followSpace(*later);
  });
  platform::MainQueue::asyncAfter(kCopiesAgainSeconds, [weak] {
    if (auto* self = weak.get()) self->needs_.refreshCopyVisibility();
  });
  needs_.scheduleCopyEdgeChecks({1.0, 3.0, 6.0});
}

void SolidBarPause::followSpace(const platform::Screen& screen) {
  // A desktop needs both signs, the reserved band and a listed bar window; if either is missing,
  // the bar is treated as a full-screen one.
  const bool desktopBar = reservesBarBand(screen) && needs_.barHeightPt(screen).has_value();
  if (!desktopBar) {
    if (!suspended_) suspendForSolidBar("Space change to a full-screen app");
    return;
  }
  if (!suspended_) return;
  // The band and the bar window can be present although the bar at the screen's left edge is
  // marked as a full-screen one, so that mark outweighs them and the pause goes on.
  if (const auto bar = needs_.barWindow(screen.frame.minX(), screen);
      bar && needs_.fullScreenBar.bars().contains(*bar)) {
    DodiRerDiag::line(fmt::format("COVER stays hidden - Space change to a known full-screen app (bar window {})", *bar));
    // The pause is already on, but judging a slide may have made these panels opaque, so they are
    // hidden again.
    setAlpha({needs_.mainPanel(), needs_.shieldPanel(), needs_.awayPanel()}, 0);
    return;
  }
  DodiRerDiag::line("COVER back at once - Space change to a desktop");
  resumeAfterSolidBar();
}

// --- The slide watch's judgement ---

void SolidBarPause::slideWentBack() { setAlpha({needs_.mainPanel(), needs_.shieldPanel()}, 0); }

// Answers true once the slide has a verdict, and the slide watch then stops asking until a new
// slide starts. False means too early to tell, and the next tick asks again.
bool SolidBarPause::judgeSlide(double x, double home, DodiRerCoverPanel& watched) {
  const double distance = std::abs(x - home);
  const auto screen = needs_.coverScreen();
  // A panel moved by the screen's full width or more is not judged: on a 1440 pt screen, 1439 is
  // accepted and 1440 is not.
  if (!screen || !(screen->frame.width() > distance)) return false;
  // The arriving bar is looked for with the same offset as the panel: with the screen's left edge
  // and home at 0 and the panel at 900, a bar window near 900 is sought.
  if (const auto bar = needs_.barWindow(screen->frame.minX() + x - home, *screen);
      bar && needs_.fullScreenBar.bars().contains(*bar)) {
    DodiRerDiag::line(
        fmt::format("COVER sliding in with a full-screen app (bar window {}) - stays hidden", *bar));
    return true;
  }
  // Catches a full-screen application whose bar window was not found or is not marked yet, by its
  // own window moving with the panel.
  if (const auto riding = needs_.fullScreenWindowRidingIn(*screen, watched, home)) {
    DodiRerDiag::line("COVER sliding in with a full-screen app (its window at x " + needs_.decimalText(*riding) +
                      ") - stays hidden");
    return true;
  }
  DodiRerDiag::line("COVER sliding in with the desktop (x " + needs_.decimalText(x) + ", home " +
                    needs_.decimalText(home) + ")");
  needs_.restoreDesktopPictures();
  // Only the transparency changes here. The pause stays on and the panels' mouse setting is
  // untouched until a resume, so a slide that goes back can simply be hidden again.
  setAlpha({&watched, needs_.shieldPanel(), needs_.awayPanel()}, 1);
  return true;
}
