// Makes the first arrangement's family and hands its entry points on.

#include "launch/AppDelegate.h"

#include "launch/own-icons/FirstArrange.h"

std::unique_ptr<FirstArrange> AppDelegate::makeFirstArrange() {
  FirstArrange::Needs needs{
      .ownedButtonFrames = [this] { return ownedButtonFrames(); },
      .safeToCollapse = [this] { return curatorSafeToCollapse(); },
      .ensureManager = [this]() -> DodiRerManagerController& { return ensureDodiRerManager(); },
      .rehome = *rehome_,
  };
  return std::make_unique<FirstArrange>(std::move(needs));
}

bool AppDelegate::arrangeBeforeFirstHideIfWanted(DodiRerManagerController& manager) {
  return firstArrange_->arrangeBeforeFirstHideIfWanted(manager);
}

void AppDelegate::noteIconsWantingArrange(const std::vector<OwnIconRehomePlan::Icon>& icons,
                                          DodiRerManagerController& manager) {
  firstArrange_->noteIconsWantingArrange(icons, manager);
}

bool AppDelegate::startFirstArrangeIfWanted(const std::vector<OwnStatusItem>& items,
                                            const std::vector<OwnIconRehomePlan::Icon>& icons,
                                            DodiRerManagerController& manager) {
  return firstArrange_->startFirstArrangeIfWanted(items, icons, manager);
}

bool AppDelegate::tidyAfterWelcomeIfDue(DodiRerManagerController& manager) {
  return firstArrange_->tidyAfterWelcomeIfDue(manager);
}

void AppDelegate::startTidyBelow27WatchIfDue() { firstArrange_->startTidyBelow27WatchIfDue(); }
