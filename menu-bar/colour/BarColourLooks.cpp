// The looks after clicks, activations and Control Center's panel closing
// (colour/ControlCenterWatch.h), while the system's grey bar is up somewhere.

#include "menu-bar/colour/BarColourLooks.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/ControlCenterWatch.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"

#include <algorithm>

namespace {

std::string greyIDs(const std::set<std::uint32_t>& ids) {
  return DodiRerCoverLooksLogic::idsText({ids.begin(), ids.end()});
}

}  // namespace

BarColourLooks::BarColourLooks(Needs needs)
    : needs_(std::move(needs)),
      controlCenter_(std::make_unique<ControlCenterWatch>([this] { controlCenterPanelClosed(); })) {}

// The run loop keeps scheduled timers alive; none may outlive us.
BarColourLooks::~BarColourLooks() {
  if (colourWatch_) colourWatch_->invalidate();
  if (quickLookRetry_) quickLookRetry_->cancel();
  for (const auto& work : quickLooks_) work->cancel();
}

// Unlike the click and panel looks, this one is not limited to the grey displays, and it also
// gives the copies' watch at least four more seconds.
void BarColourLooks::lookAfterActivation() {
  if (barOverWallpaper_.empty()) return;
  DodiRerDiag::line("MIRROR app activation with macOS's grey bar up on " + greyIDs(barOverWallpaper_) +
                    " - looking again");
  quickColourLooks({0.4, 1.2}, "app activation with the grey up", std::nullopt);
  // Frees copies whose re-shoots were used up: a count of 3 left by the stop case in
  // copyColoursSeen is gone, so the next mismatch counts from 0 again.
  colourReshoots_.clear();
  if (colourWatch_) {
    // The end only moves later: with 10 seconds left it stays, with 1 left it becomes 4 from now.
    // A running watch also gets a pass at once.
    colourWatchEnds_ = std::max(colourWatchEnds_, platform::Clock::now() + 4);
    checkCopyColours();
  } else {
    watchCopyColours(4);
  }
}

void BarColourLooks::lookAfterClickWithGreyUp() {
  if (barOverWallpaper_.empty()) return;
  DodiRerDiag::line("MIRROR a click with macOS's grey bar up on " + greyIDs(barOverWallpaper_) + " - looking again");
  // The set is copied into the delayed looks, so a display that turns grey after the click is not
  // added to them. The burst replaces one still pending from an activation.
  quickColourLooks({0.4, 1.5}, "a click with the grey up", barOverWallpaper_);
}

void BarColourLooks::controlCenterPanelClosed() {
  if (barOverWallpaper_.empty()) return;
  DodiRerDiag::line("MIRROR Control Center's panel closed with macOS's grey bar up on " + greyIDs(barOverWallpaper_) +
                    " - looking again");
  quickColourLooks({0.3, 1.5}, "Control Center closed with the grey up", barOverWallpaper_);
}

void BarColourLooks::stopColourWatchForTesting() {
  if (colourWatch_) colourWatch_->invalidate();
  colourWatch_.reset();
}
