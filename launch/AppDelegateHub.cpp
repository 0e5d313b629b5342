// The hub's contents and rows, the Apps and Folders command drop-downs, and the strip's
// seeding and slot clicks.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/FolderPromptPopover.h"
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "clipboard/ClipboardController.h"
#include "launch/launchers/AppsMenu.h"
#include "launch/launchers/FoldersMenu.h"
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

// One feature of the hub, in hub order.
struct HubFeature {
  const char* id;
  const char* title;
  const char* iconKey;
  const char* inHubKey;
};

constexpr HubFeature kSearchFeature{"search", "Search", "magnifyingglass", nullptr};
constexpr HubFeature kHubFeatures[] = {
    {"apps", "Apps", "square.grid.2x2", "settings.appsInHub"},
    {"folders", "Folders", "folder", "settings.foldersInHub"},
    {"clipboard", "Clipboard", "list.clipboard", "settings.clipboardInHub"},
    {"notes", "Notes", "note.text", "settings.notesInHub"},
    {"mail", "Mail", "envelope", "settings.gmailInHub"},
    {"usage", "AI Usage", "gauge", "settings.usageInHub"},
};

}  // namespace

void AppDelegate::rebuildHub() {
  ++hubRebuildsForTesting;
  AppSettings& settings = AppSettings::shared();
  auto featureOn = [&](const std::string& id) {
    if (id == "apps") return settings.flag("settings.appsEnabled", true);
    if (id == "folders") return settings.flag("settings.foldersEnabled", true);
    if (id == "clipboard") return settings.flag("settings.clipboardEnabled", true) && clipboardController != nullptr;
    if (id == "notes") return settings.flag("settings.notesEnabled", true) && notesController != nullptr;
    if (id == "mail") return settings.flag("settings.mailEnabled", true) && gmailController != nullptr;
    if (id == "usage") return settings.usageItemWanted() && usageTracker != nullptr;
    return false;
  };
  // Each pick finds the hub button afresh and does nothing without it.
  auto pick = [this](const std::string& id) -> std::function<void()> {
    return weakly([id](AppDelegate& self) {
      platform::StatusButton* anchor = self.hubAnchor();
      if (!anchor) return;
      if (id == "search") {
        if (self.quickSearchController) self.quickSearchController->openPanel(anchor);
      } else if (id == "apps") {
        self.toggleLauncherPanel(self.appsPanel(), true, anchor, std::nullopt);
      } else if (id == "folders") {
        self.toggleLauncherPanel(self.foldersPanel(), false, anchor, std::nullopt);
      } else if (id == "clipboard") {
        if (self.clipboardController) self.clipboardController->openPanel(*anchor);
      } else if (id == "notes") {
        if (self.notesController) self.notesController->present(anchor);
      } else if (id == "mail") {
        if (self.gmailController) self.gmailController->openPopover(anchor);
      } else if (id == "usage") {
        if (self.usageTracker) self.usageTracker->openPopover(anchor);
      }
    });
  };
  auto entryFor = [](const HubFeature& feature, std::function<void()> action) {
    DodiRerHubController::Entry entry;
    entry.title = feature.title;
    entry.action = std::move(action);
    return entry;
  };

  std::vector<DodiRerHubController::Entry> entries;
  std::vector<HubFeatureRow> rows;
  std::map<std::string, std::function<void()>> actions;
  for (const HubFeature& feature : kHubFeatures) {
    if (!featureOn(feature.id) || !settings.flag(feature.inHubKey, false)) continue;
    entries.push_back(entryFor(feature, pick(feature.id)));
    if (std::string_view(feature.id) == "apps") {
      // The hub's Apps menu is made on demand and kept up to date like the Apps menu.
      std::weak_ptr<AppDelegate> weak = weak_from_this();
      entries.back().submenu = [weak]() -> std::unique_ptr<platform::Menu> {
        if (auto self = weak.lock()) return self->appsMenu_->makeHubMenu();
        return std::make_unique<platform::Menu>();
      };
    }
    if (std::string_view(feature.id) == "folders") {
      // The hub's Folders menu: a fresh one per rebuild, filled like the Folders menu.
      std::weak_ptr<AppDelegate> weak = weak_from_this();
      entries.back().submenu = [weak]() -> std::unique_ptr<platform::Menu> {
        if (auto self = weak.lock()) return self->foldersMenu_->makeHubMenu();
        return std::make_unique<platform::Menu>();
      };
    }
    rows.push_back(HubFeatureRow{feature.id, feature.title, std::string(feature.iconKey)});
    actions[feature.id] = pick(feature.id);
  }
  // Search joins only a hub that holds something else.
  if (settings.flag("settings.quickSearchHotkeyEnabled", true) && quickSearchController && !rows.empty()) {
    entries.insert(entries.begin(), entryFor(kSearchFeature, pick(kSearchFeature.id)));
    rows.insert(rows.begin(), HubFeatureRow{kSearchFeature.id, kSearchFeature.title, std::string(kSearchFeature.iconKey)});
    actions[kSearchFeature.id] = pick(kSearchFeature.id);
  }
  hubEntries = std::move(entries);
  hubFeatureRows = std::move(rows);
  hubActionsByID = std::move(actions);
}

void AppDelegate::refreshHub() {
  if (startingFeatures_) return;
  rebuildHub();
  applyDodiRerPlacement();
}

std::vector<RowsPanelRow> AppDelegate::hubRows() const {
  return RowProviders::hubPanelRows(hubFeatureRows, updaterController != nullptr);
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
      const auto found = hubActionsByID.find(row.id);
      if (found == hubActionsByID.end() || !found->second) return;
      const auto action = found->second;  // the action may rebuild the map
      action();
      return;
    }
    case RowsPanelRowKind::Case::checkForUpdates:
      if (updaterController) updaterController->checkForUpdates();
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
  if (!dodiRerHub || !dodiRerHub->statusItem || !dodiRerHub->statusItem->isVisible()) return nullptr;
  return dodiRerHub->statusItem->button();
}

void AppDelegate::togglePanel(RowsPanelController& panel, platform::View* anchor, std::optional<platform::Rect> rect) {
  if (panel.shown) {
    panel.close(true);
    return;
  }
  if (panel.dismissGuard.shouldSwallowOpen()) return;
  panel.open(anchor, rect);
}

void AppDelegate::toggleLauncherPanel(LauncherPanelController& panel, bool apps, platform::View* anchor,
                                      std::optional<platform::Rect> rect) {
  if (panel.shown) {
    panel.close(true);
    return;
  }
  if (panel.dismissGuard.shouldSwallowOpen()) return;
  if (apps) {
    static_cast<AppsPanelController&>(panel).open(anchor, std::nullopt, rect);
  } else {
    static_cast<FoldersPanelController&>(panel).open(anchor, rect);
  }
}

RowsPanelController& AppDelegate::rowsPanel() {
  if (rowsPanel_) return *rowsPanel_;
  rowsPanel_ = std::make_unique<RowsPanelController>();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  rowsPanel_->rowsProvider = [weak]() -> std::vector<RowsPanelRow> {
    auto self = weak.lock();
    return self ? self->hubRows() : std::vector<RowsPanelRow>{};
  };
  rowsPanel_->onSelect = weakly([](AppDelegate& self, const RowsPanelRow& row) { self.dispatchHubRow(row); });
  rowsPanel_->hoverOpensRow = [](const RowsPanelRow& row) {
    return row.kind.kind == RowsPanelRowKind::Case::action &&
           AppSettings::shared().flag("settings.hubRowsOpenOnHover", false);
  };
  return *rowsPanel_;
}

RowsPanelController& AppDelegate::appsCommandPanel() {
  if (appsCommandPanel_) return *appsCommandPanel_;
  appsCommandPanel_ = std::make_unique<RowsPanelController>();
  appsCommandPanel_->rowsProvider = [] { return RowProviders::appsCommandRows(); };
  appsCommandPanel_->onSelect = weakly([](AppDelegate& self, const RowsPanelRow& row) {
    if (row.id == "apps.settings") {
      self.openSettings(PreferencesTab::apps);
    } else if (row.kind.kind == RowsPanelRowKind::Case::quit) {
      platform::SharedApplication::terminate();
    }
  });
  return *appsCommandPanel_;
}

RowsPanelController& AppDelegate::foldersCommandPanel() {
  if (foldersCommandPanel_) return *foldersCommandPanel_;
  foldersCommandPanel_ = std::make_unique<RowsPanelController>();
  foldersCommandPanel_->rowsProvider = [] { return RowProviders::foldersCommandRows(); };
  foldersCommandPanel_->onSelect = weakly([](AppDelegate& self, const RowsPanelRow& row) {
    if (row.id == "folders.settings") {
      self.openSettings(PreferencesTab::folders);
    } else if (row.kind.kind == RowsPanelRowKind::Case::quit) {
      platform::SharedApplication::terminate();
    }
  });
  return *foldersCommandPanel_;
}

FolderPromptPopover& AppDelegate::folderPrompt() {
  if (!folderPrompt_) folderPrompt_ = std::make_unique<FolderPromptPopover>();
  return *folderPrompt_;
}

FolderPromptPopover& AppDelegate::overflowPrompt() {
  if (!overflowPrompt_) overflowPrompt_ = std::make_unique<FolderPromptPopover>();
  return *overflowPrompt_;
}

FolderPromptPopover& AppDelegate::declutterPrompt() {
  if (!declutterPrompt_) declutterPrompt_ = std::make_unique<FolderPromptPopover>();
  return *declutterPrompt_;
}

AppsPanelController& AppDelegate::appsPanel() {
  if (!appsPanel_) {
    appsPanel_ = std::make_unique<AppsPanelController>();
    wireAppsPanel(*appsPanel_);
  }
  return *appsPanel_;
}

void AppDelegate::seedStripSlot() { slots_->seedStrip(); }

DodiRerStripItem& AppDelegate::ensureDodiRerStrip() {
  if (dodiRerStrip) return *dodiRerStrip;
  seedStripSlot();
  auto strip = std::make_unique<DodiRerStripItem>(kStripSlot);
  strip->setGap(static_cast<double>(AppSettings::shared().stripIconGap()));
  auto slotImage = [](platform::StatusItem* item) -> std::optional<platform::Icon> {
    if (!item || !item->button()) return std::nullopt;
    return item->button()->image();
  };
  std::vector<DodiRerStripItem::Slot> slots;
  slots.push_back(DodiRerStripItem::Slot{
      "apps", slotImage(appsItem.get()), "Apps",
      weakly([](AppDelegate& self, bool secondary, platform::Rect) { self.stripSlotClicked("apps", secondary); })});
  slots.push_back(DodiRerStripItem::Slot{
      "folders", slotImage(foldersItem.get()), "Folders",
      weakly([](AppDelegate& self, bool secondary, platform::Rect) { self.stripSlotClicked("folders", secondary); })});
  strip->setSlots(std::move(slots));
  dodiRerStrip = std::move(strip);
  return *dodiRerStrip;
}

void AppDelegate::stripSlotClicked(const std::string& slot, bool secondary) {
  if (!dodiRerStrip || !dodiRerStrip->item || !dodiRerStrip->item->isVisible()) return;
  platform::StatusButton* button = dodiRerStrip->item->button();
  if (!button) return;
  const auto rect = dodiRerStrip->anchorRect(slot);
  const bool apps = slot == "apps";
  LauncherPanelController& launcher = apps ? static_cast<LauncherPanelController&>(appsPanel())
                                           : static_cast<LauncherPanelController&>(foldersPanel());
  RowsPanelController& commands = apps ? appsCommandPanel() : foldersCommandPanel();
  // Clearing the other panel's record keeps a switch back from being swallowed.
  if (secondary) {
    launcher.dismissGuard.record.reset();
    togglePanel(commands, button, rect);
    return;
  }
  commands.dismissGuard.record.reset();
  toggleLauncherPanel(launcher, apps, button, rect);
}
