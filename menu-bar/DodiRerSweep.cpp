/*
 * Resets the sweep's state and logs the reason in down, even when nothing was up; lastRunRefused
 * keeps its value.
 */
#include "menu-bar/DodiRerSweep.h"

#include "app/DodiRerDiag.h"
#include "platform/StatusItem.h"

DodiRerSweep::DodiRerSweep() = default;
DodiRerSweep::~DodiRerSweep() = default;

void DodiRerSweep::up() {}

void DodiRerSweep::down(const std::string& reason) {
  isSettling = false;
  isUp = false;
  farCap.reset();
  DodiRerDiag::line("SWEEP down  reason " + reason);
}

void DodiRerSweep::screensChanged() {}
