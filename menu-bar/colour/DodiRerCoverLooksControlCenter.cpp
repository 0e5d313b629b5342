// Looks after clicks, activations and Control Center's panel closing, while the system's grey
// bar is up somewhere; and who owns the menus in the bar.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "platform/Accessibility.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

namespace {

constexpr const char* kControlCenterBundle = "com.apple.controlcenter";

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

void DodiRerCoverController::watchControlCenterPanel() {
  if (!barOverWallpaper.empty()) {
    if (controlCenterWatch) return;
    controlCenterWatch = platform::Timer::scheduled(
        0.5, true, platform::RunLoopMode::common, [weak = platform::WeakRef<DodiRerCoverController>(this)](platform::Timer&) {
          if (auto* self = weak.get()) self->pollControlCenterPanel();
        });
    return;
  }
  if (controlCenterWatch) controlCenterWatch->invalidate();
  controlCenterWatch.reset();
  controlCenterPanelOpen = false;
}

void DodiRerCoverController::pollControlCenterPanel() {
  if (controlCenterQueryInFlight) return;
  const auto running = platform::Workspace::runningApplications(kControlCenterBundle);
  if (running.empty()) return;
  const std::int32_t pid = running.front().processIdentifier;
  controlCenterQueryInFlight = true;
  // The query may block for its time-out, so it runs off the main thread; its answer comes back.
  platform::BackgroundQueue::async(
      platform::QualityOfService::userInitiated, [weak = platform::WeakRef<DodiRerCoverController>(this), pid] {
        const bool open = controlCenterHasWindow(pid);
        platform::MainQueue::async([weak, open] {
          auto* self = weak.get();
          if (!self) return;
          self->controlCenterQueryInFlight = false;
          const bool was = self->controlCenterPanelOpen;
          self->controlCenterPanelOpen = open;
          if (was && !open && !self->barOverWallpaper.empty()) {
            DodiRerDiag::line("MIRROR Control Center's panel closed with macOS's grey bar up on " +
                              greyIDs(self->barOverWallpaper) + " - looking again");
            self->quickColourLooks({0.3, 1.5}, "Control Center closed with the grey up", self->barOverWallpaper);
          }
        });
      });
}

bool DodiRerCoverController::controlCenterHasWindow(std::int32_t pid) {
  platform::AXElement application = platform::AXElement::application(pid);
  application.setMessagingTimeout(0.3);
  const auto windows = application.attribute("AXWindows");
  if (!windows) return false;
  const auto elements = windows->elements();
  return elements && !elements->empty();
}

std::optional<std::int32_t> DodiRerCoverController::menusOwnerPID() {
  const auto own = static_cast<std::int32_t>(platform::ProcessInfo::processIdentifier());
  for (const auto& candidate : {platform::Workspace::menuBarOwningApplication(), platform::Workspace::frontmostApplication()}) {
    if (candidate && candidate->processIdentifier != own) return candidate->processIdentifier;
  }
  return std::nullopt;
}
