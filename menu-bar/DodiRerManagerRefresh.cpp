#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::foreignGlyphChanged(const std::string&, bool) {}
void DodiRerManagerController::lookForDesktopRevealSoon() {}
void DodiRerManagerController::refreshTightPixels(bool, int) {}
void DodiRerManagerController::refreshTightLayout(bool, int) {}
void DodiRerManagerController::setUpSweep() {}
