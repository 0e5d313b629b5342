// Looks after clicks, activations and Control Center's panel closing (colour/ControlCenterWatch.h),
// while the system's grey bar is up somewhere; and who owns the menus in the bar.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/Workspace.h"

namespace {

std::string greyIDs(const std::set<std::uint32_t>& ids) {
  return DodiRerCoverLooksLogic::idsText({ids.begin(), ids.end()});
}

}  // namespace

void DodiRerCoverController::lookAfterActivation() {
  if (platform::Screens::all().size() >= 2 && tight) {
    platform::MainQueue::asyncAfter(0.3, [weak = platform::WeakRef<DodiRerCoverController>(this)] {
      if (auto* self = weak.get()) self->redrawBrightness();
    });
  }
  if (barOverWallpaper.empty()) return;
  DodiRerDiag::line("MIRROR app activation with macOS's grey bar up on " + greyIDs(barOverWallpaper) +
                    " - looking again");
  quickColourLooks({0.4, 1.2}, "app activation with the grey up", std::nullopt);
  colourReshoots.clear();
  if (colourWatch) {
    colourWatchEnds = std::max(colourWatchEnds, platform::Clock::now() + 4);
    checkCopyColours();
  } else {
    watchCopyColours(4);
  }
}

void DodiRerCoverController::lookAfterClickWithGreyUp() {
  if (barOverWallpaper.empty()) return;
  DodiRerDiag::line("MIRROR a click with macOS's grey bar up on " + greyIDs(barOverWallpaper) + " - looking again");
  quickColourLooks({0.4, 1.5}, "a click with the grey up", barOverWallpaper);
}

void DodiRerCoverController::controlCenterPanelClosed() {
  if (barOverWallpaper.empty()) return;
  DodiRerDiag::line("MIRROR Control Center's panel closed with macOS's grey bar up on " + greyIDs(barOverWallpaper) +
                    " - looking again");
  quickColourLooks({0.3, 1.5}, "Control Center closed with the grey up", barOverWallpaper);
}

std::optional<std::int32_t> DodiRerCoverController::menusOwnerPID() {
  const auto own = static_cast<std::int32_t>(platform::ProcessInfo::processIdentifier());
  for (const auto& candidate : {platform::Workspace::menuBarOwningApplication(), platform::Workspace::frontmostApplication()}) {
    if (candidate && candidate->processIdentifier != own) return candidate->processIdentifier;
  }
  return std::nullopt;
}
