/*
 * Stores the in-flight flag and does nothing else: the sweep, check and hide steps are empty, and
 * packedLayoutShowing answers false even while the flag is set.
 */
#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::setTightInFlight(bool inFlight) { tightInFlight_ = inFlight; }
bool DodiRerManagerController::packedLayoutShowing() const { return false; }
void DodiRerManagerController::startWaitingSweepIfReady() {}
void DodiRerManagerController::startSweepIfTight() {}
void DodiRerManagerController::scheduleOwnIconPostCheck(bool) {}
void DodiRerManagerController::hideAfterPileRead() {}
void DodiRerManagerController::hidePileBar(const std::string&) {}
