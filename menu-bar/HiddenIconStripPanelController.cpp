/*
 * Keeps one shown flag, which close clears; closing again changes nothing.
 */
#include "menu-bar/HiddenIconStripPanelController.h"

HiddenIconStripPanelController::HiddenIconStripPanelController() = default;
HiddenIconStripPanelController::~HiddenIconStripPanelController() = default;

void HiddenIconStripPanelController::close() { shown_ = false; }
