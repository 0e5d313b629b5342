// Undoing what an opening disturbed: room made by shrinking our own icons and given back, the
// re-hide after an opening below 27, and closing the system's overflow after the user dealt
// with the opened item.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/BackgroundQueue.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"

namespace {
using Manager = DodiRerManagerController;

constexpr double kWatchDeadline = 10;
constexpr double kRehideAfterMouseUp = 0.4;
constexpr double kPileCloseAfterMouseDown = 0.7;
constexpr double kPileCloseAfterMouseUp = 0.4;
constexpr double kPileBarAfterClose = 1.0;

bool isMouseDown(platform::EventType type) {
  return type == platform::EventType::leftMouseDown || type == platform::EventType::rightMouseDown;
}
}  // namespace

std::unique_ptr<PileRoom> DodiRerManagerController::makePileRoom() {
  // The room lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<PileRoom>(PileRoom::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed; },
      .packedCoverShown = [this] { return cover && cover->shownRegion() && cover->packed().state(); },
      .shrinkOwnIcons = [this] { return shrinkOwnIcons; },
      .settled =
          [this] {
            runQueuedTightRefresh();
            if (!sweepDriver().resweepArmed()) startSweepIfTight();
          },
  });
}

bool DodiRerManagerController::roomHeld() const { return pileRoom_->held(); }

void DodiRerManagerController::armRecollapse() {
  if (isMac27()) return;
  const auto ups = platform::eventMask(platform::EventType::leftMouseUp) |
                   platform::eventMask(platform::EventType::rightMouseUp);
  recollapseWatch.arm(
      ups, kWatchDeadline,
      weakly([](Manager& self, const platform::Event&) {
        platform::MainQueue::asyncAfter(kRehideAfterMouseUp,
                                        self.weakly([](Manager& manager) { manager.collapse(false, false, {}); }));
      }),
      weakly([](Manager& self) { self.collapse(false, false, {}); }));
}

void DodiRerManagerController::armPileClose() {
  pileCloseWatch.disarm();
  if (sweepDriver().resweepArmed()) return;
  const auto clicks = platform::eventMask(platform::EventType::leftMouseDown) |
                      platform::eventMask(platform::EventType::leftMouseUp) |
                      platform::eventMask(platform::EventType::rightMouseDown) |
                      platform::eventMask(platform::EventType::rightMouseUp);
  pileCloseWatch.arm(
      clicks, kWatchDeadline,
      weakly([](Manager& self, const platform::Event& event) {
        // A mouse-down may still be opening a menu item; give its mouse-up time to land first.
        const double delay = isMouseDown(event.type) ? kPileCloseAfterMouseDown : kPileCloseAfterMouseUp;
        platform::MainQueue::asyncAfter(delay, self.weakly([](Manager& manager) {
          (void)manager.closeApplePileIfOpen("the opened item's menu was dealt with");
        }));
      }),
      weakly([](Manager& self) { (void)self.closeApplePileIfOpen("10 s after opening an item"); }));
}

bool DodiRerManagerController::closeApplePileIfOpen(const std::string& why) {
  if (!isMac27()) return false;
  const auto agent = DodiRerAppleOverflow::agentPID();
  if (!agent) return false;
  const auto control = DodiRerAppleOverflow::control(*agent);
  if (!control || !control->expanded) return false;
  DodiRerDiag::line("PILE closing Apple's open pile (" + why + ")");
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                   [element = control->element] { (void)element.perform("AXPress"); });
  platform::MainQueue::asyncAfter(kPileBarAfterClose, weakly([](Manager& self) {
                                    if (self.pileBar().place()) self.pileBar().refresh("Apple's pile closed", true);
                                  }));
  return true;
}
