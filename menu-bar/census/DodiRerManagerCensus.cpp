// The manager's side of the census: the census made with what it needs, and the calls the rest
// of the program makes, handed on.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarCensus.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/pile/PileReading.h"

#include <utility>

std::unique_ptr<BarCensus> DodiRerManagerController::makeBarCensus() {
  // The census lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<BarCensus>(BarCensus::Needs{
      .cache = *barCache_,
      .list = *listMemory_,
      .ownPID = ownPID,
      .mac27 = [] { return isMac27(); },
      .pileWalk = [this](bool agentAnswered, bool arrowListed,
                         const std::set<std::string>& unreadBundles) {
        pileReading_->notePileWalk(agentAnswered, arrowListed, unreadBundles);
      },
  });
}

void DodiRerManagerController::prewarmHostClassification() { BarCensus::prewarmHostClassification(isMac27()); }

void DodiRerManagerController::refreshCache() { census_->refreshCache(); }

void DodiRerManagerController::refreshCacheIfStale(platform::TimeInterval maxAge) {
  census_->refreshCacheIfStale(maxAge);
}
