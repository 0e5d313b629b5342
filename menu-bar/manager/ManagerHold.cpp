/*
 * Moves the hold into an empty main-queue task, whose destruction releases it.
 */
#include "menu-bar/manager/ManagerHold.h"

#include "platform/MainQueue.h"

#include <utility>

void letGoLater(ManagerHold hold) {
  if (!hold) return;
  platform::MainQueue::async([hold = std::move(hold)] {});
}
