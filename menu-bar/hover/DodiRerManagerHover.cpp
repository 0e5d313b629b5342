// The manager's side of the hover reveal (hover/HiddenBarHover.h): what the hover needs of the
// hide, and where the pointer is against the chevron.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/hover/HiddenBarHover.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "platform/InputState.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

namespace {

// The chevron as drawn on the packed cover, when it is drawn there.
std::optional<platform::Rect> chevronDrawnRect(const DodiRerManagerController& manager) {
  const platform::StatusItem* chevron = manager.controlItem.get();
  return DodiRerDrawnAnchor::drawnRect(chevron ? chevron->button() : nullptr);
}

std::optional<HiddenBarHoverZone> currentHoverZone(const DodiRerManagerController& manager) {
  const platform::StatusItem* chevron = manager.controlItem.get();
  const platform::Window* window = chevron && chevron->button() ? chevron->window() : nullptr;
  if (!window) return std::nullopt;
  const auto screen = window->screen() ? window->screen() : platform::Screens::main();
  if (!screen) return std::nullopt;
  const platform::Rect chevronRect = chevronDrawnRect(manager).value_or(window->frame());
  return HiddenBarHoverZoneMath::zone(platform::InputState::mouseLocation(), screen->frame, screen->visibleFrame,
                                      chevronRect);
}

}  // namespace

std::unique_ptr<HiddenBarHover> DodiRerManagerController::makeHover() {
  // The hover lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<HiddenBarHover>(HiddenBarHover::Hide{
      .tornDown = [this] { return isTornDown; },
      .replayingClick = [this] { return drawnIcons_->replayingClick(); },
      .armed = [] { return HideSettings::hideArmed(); },
      .collapsed = [this] { return collapsed(); },
      .reveal = [this](int line) { reveal(line); },
      .collapseQuietly = [this] { collapse(true, false, nullptr); },
      .zone = [this] { return currentHoverZone(*this); },
  });
}

void DodiRerManagerController::applyHoverReveal() { hover_->apply(); }
