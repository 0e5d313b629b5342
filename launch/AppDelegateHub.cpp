// The hub's contents and rows, the Apps and Folders command drop-downs, and the strip's
// seeding and slot clicks.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "clipboard/ClipboardController.h"
#include "launch/hub/HubContents.h"
#include "launch/launchers/AppsMenu.h"
#include "launch/launchers/FoldersMenu.h"
#include "launch/panels/LaunchPanels.h"
#include "launch/switches/StatusItemSlots.h"
#include "launchers/AppsPanelController.h"
#include "launchers/FoldersPanelController.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "notes/NotesController.h"
#include "platform/Defaults.h"
#include "platform/SharedApplication.h"
#include "platform/SoftwareUpdater.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Workspace.h"
#include "search/QuickSearchController.h"
#include "usage/UsageTrackerController.h"

namespace {

constexpr const char* kStripSlot = "Tarnfold.strip";

}  // namespace

std::unique_ptr<HubContents> AppDelegate::makeHubContents() {
  HubContents::Needs needs{
      .running = [this](const std::string& id) {
        if (id == "clipboard") return clipboardController_ != nullptr;
        if (id == "notes") return notesController_ != nullptr;
        if (id == "mail") return gmailController_ != nullptr;
        if (id == "usage") return usageTracker_ != nullptr;
        return false;
      },
      .quickSearchRunning = [this] { return quickSearchController_ != nullptr; },
      .anchor = [this] { return hubAnchor(); },
      .open = [this](const std::string& id, platform::StatusButton& anchor) { openHubFeature(id, anchor); },
      .makeAppsMenu = [this] { return appsMenu_->makeHubMenu(); },
      .makeFoldersMenu = [this] { return foldersMenu_->makeHubMenu(); },
  };
  return std::make_unique<HubContents>(std::move(needs));
}

void AppDelegate::rebuildHub() { hubContents_->rebuild(); }

void AppDelegate::openHubFeature(const std::string& id, platform::StatusButton& button) {
  platform::StatusButton* anchor = &button;
  if (id == "search") {
    if (quickSearchController_) quickSearchController_->openPanel(anchor);
  } else if (id == "apps") {
    LaunchPanels::toggle(panels_->appsPanel(), anchor, std::nullopt);
  } else if (id == "folders") {
    LaunchPanels::toggle(panels_->foldersPanel(), anchor, std::nullopt);
  } else if (id == "clipboard") {
    if (clipboardController_) clipboardController_->openPanel(*anchor);
  } else if (id == "notes") {
    if (notesController_) notesController_->present(anchor);
  } else if (id == "mail") {
    if (gmailController_) gmailController_->openPopover(anchor);
  } else if (id == "usage") {
    if (usageTracker_) usageTracker_->openPopover(anchor);
  }
}

void AppDelegate::refreshHub() {
  rebuildHub();
  applyDodiRerPlacement();
}

std::vector<RowsPanelRow> AppDelegate::hubRows() const {
  return RowProviders::hubPanelRows(hubContents_->featureRows(), updaterController_ != nullptr);
}

void AppDelegate::dispatchHubRow(const RowsPanelRow& row) {
  switch (row.kind.kind) {
    case RowsPanelRowKind::Case::settingsLink:
      openSettings(row.kind.tab == RowsPanelSettingsTab::dodiRer ? PreferencesTab::dodiRer : PreferencesTab::general);
      return;
    case RowsPanelRowKind::Case::url:
      if (!row.kind.url.empty()) (void)platform::Workspace::open(row.kind.url);
      return;
    case RowsPanelRowKind::Case::action: {
      const auto& actions = hubContents_->actionsByID();
      const auto found = actions.find(row.id);
      if (found == actions.end() || !found->second) return;
      const auto action = found->second;  // the action may rebuild the map
      action();
      return;
    }
    case RowsPanelRowKind::Case::checkForUpdates:
      if (updaterController_) updaterController_->checkForUpdates();
      return;
    case RowsPanelRowKind::Case::quit:
      platform::SharedApplication::terminate();
      return;
    case RowsPanelRowKind::Case::submenu:
    case RowsPanelRowKind::Case::none:
      return;
  }
}

platform::StatusButton* AppDelegate::hubAnchor() const {
  if (!dodiRerHub_ || !dodiRerHub_->statusItem || !dodiRerHub_->statusItem->isVisible()) return nullptr;
  return dodiRerHub_->statusItem->button();
}

std::unique_ptr<LaunchPanels> AppDelegate::makePanels() {
  // A launcher's command drop-down: its settings row opens the launcher's pane, the quit row quits.
  auto wireCommands = [this](std::vector<RowsPanelRow> (*rows)(), std::string settingsRow, PreferencesTab tab) {
    return [this, rows, settingsRow = std::move(settingsRow), tab](RowsPanelController& panel) {
      panel.rowsProvider = rows;
      panel.onSelect = weakly([settingsRow, tab](AppDelegate& self, const RowsPanelRow& row) {
        if (row.id == settingsRow) {
          self.openSettings(tab);
        } else if (row.kind.kind == RowsPanelRowKind::Case::quit) {
          platform::SharedApplication::terminate();
        }
      });
    };
  };
  LaunchPanels::Needs needs{
      .wireHubRows =
          [this](RowsPanelController& panel) {
            std::weak_ptr<AppDelegate> weak = weak_from_this();
            panel.rowsProvider = [weak]() -> std::vector<RowsPanelRow> {
              auto self = weak.lock();
              return self ? self->hubRows() : std::vector<RowsPanelRow>{};
            };
            panel.onSelect = weakly([](AppDelegate& self, const RowsPanelRow& row) { self.dispatchHubRow(row); });
            panel.hoverOpensRow = [](const RowsPanelRow& row) {
              return row.kind.kind == RowsPanelRowKind::Case::action &&
                     AppSettings::shared().flag("settings.hubRowsOpenOnHover", false);
            };
          },
      .wireAppsCommands = wireCommands(RowProviders::appsCommandRows, "apps.settings", PreferencesTab::apps),
      .wireFoldersCommands =
          wireCommands(RowProviders::foldersCommandRows, "folders.settings", PreferencesTab::folders),
      .wireAppsPanel = [this](AppsPanelController& panel) { wireAppsPanel(panel); },
      .wireFoldersPanel = [this](FoldersPanelController& panel) { wireFoldersPanel(panel); },
  };
  return std::make_unique<LaunchPanels>(std::move(needs));
}

void AppDelegate::seedStripSlot() { slots_->seedStrip(); }

void AppDelegate::takeDodiRerStripOff() { dodiRerStrip_.reset(); }

void AppDelegate::setDodiRerHubForTesting(std::unique_ptr<DodiRerHubController> hub) { dodiRerHub_ = std::move(hub); }

DodiRerStripItem& AppDelegate::ensureDodiRerStrip() {
  if (dodiRerStrip_) return *dodiRerStrip_;
  seedStripSlot();
  auto strip = std::make_unique<DodiRerStripItem>(kStripSlot);
  strip->setGap(static_cast<double>(AppSettings::shared().stripIconGap()));
  auto slotImage = [](platform::StatusItem* item) -> std::optional<platform::Icon> {
    if (!item || !item->button()) return std::nullopt;
    return item->button()->image();
  };
  std::vector<DodiRerStripItem::Slot> slots;
  slots.push_back(DodiRerStripItem::Slot{
      "apps", slotImage(appsItem_.get()), "Apps",
      weakly([](AppDelegate& self, bool secondary, platform::Rect) { self.stripSlotClicked("apps", secondary); })});
  slots.push_back(DodiRerStripItem::Slot{
      "folders", slotImage(foldersItem_.get()), "Folders",
      weakly([](AppDelegate& self, bool secondary, platform::Rect) { self.stripSlotClicked("folders", secondary); })});
  strip->setSlots(std::move(slots));
  dodiRerStrip_ = std::move(strip);
  return *dodiRerStrip_;
}

void AppDelegate::stripSlotClicked(const std::string& slot, bool secondary) {
  if (!dodiRerStrip_ || !dodiRerStrip_->item || !dodiRerStrip_->item->isVisible()) return;
  platform::StatusButton* button = dodiRerStrip_->item->button();
  if (!button) return;
  panels_->launcherClicked(slot == "apps", secondary, button, dodiRerStrip_->anchorRect(slot));
}
