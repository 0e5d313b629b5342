// The first arrangement of our icons and the tidy hide.

#include "app/launch/AppDelegate.h"

#include "menu-bar/DodiRerManagerController.h"

bool AppDelegate::arrangeBeforeFirstHideIfWanted(DodiRerManagerController&) {
  // The call is logged before the answer, which is false for whatever manager is passed, so a
  // caller never learns of an arrangement from here.
  neighbourCallsForTesting.push_back("arrangeBeforeFirstHideIfWanted");
  return false;
}

void AppDelegate::startTidyBelow27WatchIfDue() {
  // Tested before the log, so on Mac 27 no entry appears and a test can tell the two cases apart.
  if (DodiRerManagerController::isMac27()) return;
  neighbourCallsForTesting.push_back("startTidyBelow27WatchIfDue");
}

void AppDelegate::noteIconsWantingArrange(const std::vector<OwnIconRehomePlan::Icon>&, DodiRerManagerController&) {}

bool AppDelegate::startFirstArrangeIfWanted(const std::vector<OwnStatusItem>&, const std::vector<OwnIconRehomePlan::Icon>&,
                                            DodiRerManagerController&) {
  return false;
}

bool AppDelegate::tidyAfterWelcomeIfDue(DodiRerManagerController&) { return false; }

void AppDelegate::tidyBelow27Look() {}
