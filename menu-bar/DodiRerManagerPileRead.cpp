// Reading what the system's overflow holds: with the overflow opened, under the packed cover,
// and while our icons make room. Least form: a read ends on the next turn.

#include "menu-bar/DodiRerManagerController.h"

#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerIconOwners.h"
#include "menu-bar/DodiRerSweep.h"
#include "platform/MainQueue.h"

namespace {
using Manager = DodiRerManagerController;
}  // namespace

void DodiRerManagerController::readApplePile(const std::string&, bool, bool, std::function<void()> then) {
  const bool sweepSettling = sweep && sweep->isSettling;
  if (!isMac27() || isTornDown || pileReadRunning || sweepSettling) {
    if (then) then();
    return;
  }
  pileReadThisRun = true;
  pileReadRunning = true;
  for (const auto& owner : DodiRerIconOwners::iconOwners()) pileReadOwners.insert(owner);
  // The overflow itself is read by a later family; until then the read ends on the next turn.
  platform::MainQueue::async(weakly([then = std::move(then)](Manager& self) {
    self.pileReadRunning = false;
    if (then) then();
  }));
}

void DodiRerManagerController::readPileUnderCover(const std::string& why, std::function<void()> then) {
  const bool underPackedCover = isMac27() && collapsed && sweep && !sweep->isSettling && cover &&
                                cover->shownRegion.has_value() && cover->tight.has_value();
  if (!underPackedCover) {
    readApplePile(why, false, false, std::move(then));
    return;
  }
  if (pileReadRunning || roomHeld()) {
    readApplePile(why, false, false, std::move(then));
    return;
  }
  pileReadThisRun = true;
  pileReadRunning = true;
  for (const auto& owner : DodiRerIconOwners::iconOwners()) pileReadOwners.insert(owner);
  platform::MainQueue::async(weakly([then = std::move(then)](Manager& self) {
    self.listNewlyCoveredIcons();
    self.pileReadRunning = false;
    if (then) then();
  }));
}

void DodiRerManagerController::readPileMakingRoom(std::function<void()> then) {
  pileReadRunning = true;
  for (const auto& owner : DodiRerIconOwners::iconOwners()) pileReadOwners.insert(owner);
  platform::MainQueue::async(weakly([then = std::move(then)](DodiRerManagerController& self) {
    self.pileReadRunning = false;
    if (then) then();
  }));
}

void DodiRerManagerController::learnPileSoon() {}
void DodiRerManagerController::pileOpenFoundNothing() {}
