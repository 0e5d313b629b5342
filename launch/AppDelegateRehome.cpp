// Makes the own-icon re-home and hands its entry points on.

#include "launch/AppDelegate.h"

#include "launch/diagnostics/DiagnosticRequests.h"
#include "launch/own-icons/FirstArrange.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/screens/ScreenChanges.h"

std::unique_ptr<OwnIconRehome> AppDelegate::makeRehome() {
  OwnIconRehome::Needs needs{
      .manager = [this] { return dodiRerManager_.get(); },
      .ownStatusItems = [this] { return ownStatusItemsForRehome(); },
      .icons = [this](const std::vector<OwnStatusItem>& items) { return rehomeIcons(items); },
      .placementNow = [this](const std::string& id) { return placementNow(id); },
      .lastRealScreenChange = [this] { return screenChanges_->lastRealChange(); },
      .testDragsRunning = [this] { return diagnosticRequests_->arranging(); },
      .startRequestWatch = [this] { diagnosticRequests_->startWatching(); },
      .layoutMemory = *layoutMemory_,
      .firstArrangeOrTidy =
          [this](const std::vector<OwnStatusItem>& items, const std::vector<OwnIconRehomePlan::Icon>& icons,
                 DodiRerManagerController& manager) {
            firstArrange_->noteIconsWantingArrange(icons, manager);
            if (firstArrange_->startFirstArrangeIfWanted(items, icons, manager)) return true;
            return firstArrange_->tidyAfterWelcomeIfDue(manager);
          },
      .firstArrangeFinished = [this] { firstArrange_->finished(); },
  };
  return std::make_unique<OwnIconRehome>(std::move(needs));
}

void AppDelegate::startRehomeWatch() { rehome_->startWatch(); }

void AppDelegate::rehomeStackedOwnIcons(bool readChevron) { rehome_->check(readChevron); }

