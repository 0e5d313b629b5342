// Keeping the cover and its copies below windows that fill a display at the bar's level.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace {

constexpr int kUnderScreenFillerLevel = 23;  // one below the system's bar

}  // namespace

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

std::string DodiRerCoverController::frameText(const platform::Rect& frame) {
  return "(" + decimalText(frame.minX()) + ", " + decimalText(frame.minY()) + ", " + decimalText(frame.width()) +
         ", " + decimalText(frame.height()) + ")";
}

std::string DodiRerCoverController::colourText(const std::optional<std::vector<int>>& rgb) {
  return DodiRerCoverLooksLogic::colourText(rgb);
}

std::optional<platform::Screen> DodiRerCoverController::screenWithID(DisplayID id) {
  for (const auto& screen : platform::Screens::all()) {
    if (displayID(screen) == id) return screen;
  }
  return std::nullopt;
}
