// What the census tells the overflow pile. Until the pile itself lands it only keeps the
// last census's facts.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::notePileWalk(bool agentAnswered, bool arrowListed,
                                            const std::set<std::string>& unreadBundles) {
  lastPileWalk_ = PileWalk{agentAnswered, arrowListed, unreadBundles};
}
