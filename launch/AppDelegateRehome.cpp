// Makes the own-icon re-home and hands its entry points on.

#include "launch/AppDelegate.h"

#include "launch/diagnostics/DiagnosticRequests.h"
#include "launch/own-icons/FirstArrange.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/screens/ScreenChanges.h"

std::unique_ptr<OwnIconRehome> AppDelegate::makeRehome() {
  OwnIconRehome::Needs needs{
      .manager = [this] { return dodiRerManager.get(); },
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
            noteIconsWantingArrange(icons, manager);
            if (startFirstArrangeIfWanted(items, icons, manager)) return true;
            return tidyAfterWelcomeIfDue(manager);
          },
      .firstArrangeFinished = [this] { firstArrange_->finished(); },
  };
  return std::make_unique<OwnIconRehome>(std::move(needs));
}

void AppDelegate::startRehomeWatch() { rehome_->startWatch(); }

void AppDelegate::scheduleRehomeCheck(platform::TimeInterval after, bool readChevron) {
  rehome_->scheduleCheck(after, readChevron);
}

void AppDelegate::rehomeStackedOwnIcons(bool readChevron) { rehome_->check(readChevron); }

void AppDelegate::rehomeNext(std::vector<OwnStatusItem> queue, std::set<std::string> anchors) {
  rehome_->next(std::move(queue), std::move(anchors));
}

void AppDelegate::rehomeFinished(const std::string& reason) { rehome_->finished(reason); }
