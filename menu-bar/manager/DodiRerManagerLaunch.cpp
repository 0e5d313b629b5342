// The manager's side of bringing back an armed hide that is off (manager/LaunchRehide.h): what the
// restore needs of the hide, the pile's reading and the lock and away waits, and whether our own
// status items look placed yet.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/LaunchRehide.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/StatusButton.h"
#include "platform/Window.h"

#include <algorithm>
#include <utility>

namespace {

constexpr double kLeftEdgeTolerance = 0.5;
constexpr double kStackedOverlap = 2;

}  // namespace

std::unique_ptr<LaunchRehide> DodiRerManagerController::makeLaunchRehide() {
  // The restore lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<LaunchRehide>(LaunchRehide::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed; },
      .hideArmed = [] { return hideArmed(); },
      .ownIconsUnplaced = [this] { return ownIconsUnplaced(); },
      .hide = [this](bool revalidating, std::function<void(bool)> completion) {
        collapse(revalidating, false, std::move(completion));
      },
      .tightInFlight = [this] { return sweepStart().tightInFlight(); },
      .revealDropPending = [this] { return hideReveal_->revealDropPending(); },
      .noticesEmitted = [this] { return hideReveal_->noticesEmitted(); },
      .emitNotice = [this](const HideNotice& notice) { hideReveal_->emitNotice(notice); },
      .noteUnhiddenByRefusal = [this] { hideReveal_->setUnhiddenByRefusal(true); },
      .reapplyHideUnhiddenByRefusal = [this](const std::string& reason) { reapplyHideUnhiddenByRefusal(reason); },
      .lockWait = *lockWait_,
      .awayWait = *awayWait_,
      .pileReading = *pileReading_,
  });
}

std::optional<std::string> DodiRerManagerController::ownIconsUnplaced() const {
  const std::vector<OwnIconButton> buttons = coverOwnIconButtons ? coverOwnIconButtons() : std::vector<OwnIconButton>{};
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const OwnIconButton& entry = buttons[i];
    const platform::Window* window = entry.button ? entry.button->window() : nullptr;
    if (const auto screen = window ? window->screen() : std::nullopt) {
      if (entry.frame.minX() <= screen->frame.minX() + kLeftEdgeTolerance) {
        pieces.push_back(entry.label + " at the screen's left edge");
      }
    }
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      const OwnIconButton& other = buttons[j];
      if (other.button == entry.button) continue;
      const double overlap = std::min(entry.frame.maxX(), other.frame.maxX()) - std::max(entry.frame.minX(), other.frame.minX());
      if (overlap > kStackedOverlap) pieces.push_back(entry.label + " on " + other.label);
    }
  }
  if (pieces.empty()) return std::nullopt;
  std::string text = pieces.front();
  for (std::size_t i = 1; i < pieces.size(); ++i) text += ", " + pieces[i];
  return text;
}
