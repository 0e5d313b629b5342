// Makes the status-item placement and hands its entry points on; the hub item itself.

#include "launch/AppDelegate.h"

#include "launch/overflow/OverflowWatch.h"
#include "launch/own-icons/FirstArrange.h"
#include "launch/panels/LaunchPanels.h"
#include "launch/placement/StatusItemPlacement.h"
#include "launch/switches/StatusItemSlots.h"
#include "app/StatusItemPositions.h"
#include "launch/hub/HubContents.h"
#include "clipboard/ClipboardController.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "notes/NotesController.h"
#include "platform/Defaults.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "usage/UsageTrackerController.h"


namespace {

constexpr const char* kHubSlot = "Tarnfold.hub";

}  // namespace

std::unique_ptr<StatusItemPlacement> AppDelegate::makePlacement() {
  StatusItemPlacement::Needs needs{
      .manager = [this] { return dodiRerManager_.get(); },
      .hubHasEntries = [this] { return !hubContents_->entries().empty(); },
      .hub = [this] { return dodiRerHub_.get(); },
      // Made on first need, its hidden-key cleared first, and shown in its saved place.
      .showHub =
          [this] {
            slots_->capture(kHubSlot);
            restoreSlot(kHubSlot);
            if (!dodiRerHub_) {
              // The system keeps an item hidden that was once taken off the bar under this name.
              platform::Defaults::standard().remove("NSStatusItem Visible " + StatusItemPositions::liveName(kHubSlot));
              dodiRerHub_ = std::make_unique<DodiRerHubController>();
              dodiRerHub_->onButtonClick = weakly([](AppDelegate& self) {
                LaunchPanels::toggle(self.panels_->rowsPanel(), self.hubAnchor(), std::nullopt);
              });
            }
            dodiRerHub_->statusItem->setVisible(true);
          },
      // Folders, Apps, clipboard, notes, mail, usage.
      .featureItem = [this](std::size_t index) -> platform::StatusItem* {
        switch (index) {
          case 0:
            return foldersItem_.get();
          case 1:
            return appsItem_.get();
          case 2:
            return clipboardController_ ? clipboardController_->statusItem() : nullptr;
          case 3:
            return notesController_ ? notesController_->statusItem() : nullptr;
          case 4:
            return gmailController_ ? gmailController_->statusItem() : nullptr;
          case 5:
            return usageTracker_ ? usageTracker_->statusItem() : nullptr;
          default:
            return nullptr;
        }
      },
      .captureSlot = [this](const std::string& slot) { slots_->capture(slot); },
      .restoreSlot = [this](const std::string& slot) { restoreSlot(slot); },
      .startTidyWatchIfDue = [this] { firstArrange_->startTidyBelow27WatchIfDue(); },
      .scheduleOverflowCheck = [this] { overflowWatch_->scheduleCheck(); },
      .ownedButtonFrames = [this] { return ownedButtonFrames(); },
  };
  return std::make_unique<StatusItemPlacement>(std::move(needs));
}

void AppDelegate::applyDodiRerPlacement() { placement_->apply(); }

HubPlacementStatus AppDelegate::hubPlacementStatus() const { return placement_->hubPlacementStatus(); }
