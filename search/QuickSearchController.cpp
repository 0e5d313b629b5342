#include "search/QuickSearchController.h"

#include "platform/MainQueue.h"

void QuickSearchController::installHotKeyIfEnabled() { requests_.push_back("installHotKeyIfEnabled"); }

void QuickSearchController::openPanel(platform::StatusButton* anchor) {
  const bool anchored = anchor != nullptr;
  platform::MainQueue::async([this, anchored] { requests_.push_back(anchored ? "openPanel anchored" : "openPanel"); });
}
