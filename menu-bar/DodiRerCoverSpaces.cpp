// Space changes, the slide watch, and the solid-bar pause's way in and out.

#include "menu-bar/DodiRerCoverController.h"

void DodiRerCoverController::spaceChanged() {}
void DodiRerCoverController::followSpace(const platform::Screen&) {}
void DodiRerCoverController::startSlideWatch() {}
void DodiRerCoverController::stopSlideWatch() {}
void DodiRerCoverController::slideTick() {}
