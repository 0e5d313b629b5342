/*
 * Keeps a flag that starts false; hiding twice changes nothing.
 */
#include "menu-bar/ApplePileBarController.h"

ApplePileBarController::ApplePileBarController() = default;
ApplePileBarController::~ApplePileBarController() = default;

void ApplePileBarController::hide() { shown_ = false; }
