// Makes the Apps menu's family and hands its entry points on; where its prompts hang.

#include "launch/AppDelegate.h"

#include "app/FolderPromptPopover.h"
#include "launch/launchers/AppsMenu.h"
#include "launch/panels/LaunchPanels.h"
#include "launchers/AppFolderStore.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

std::unique_ptr<AppsMenu> AppDelegate::makeAppsMenu() {
  AppsMenu::Needs needs{
      .folderStore = *folderStore_,
      .menuDelegate = *this,
      .openAppsSettings = [this] { openAppsSettings(); },
      .closeAppsPanel = [this] { panels_->closeAppsPanel(); },
      .folderPrompt = [this]() -> FolderPromptPopover& { return panels_->folderPrompt(); },
      .promptAnchor = [this] { return appsPromptAnchor(); },
      .appsInDirectory = [this](const std::string& folder) { return appsInDirectory(folder); },
      .menuIcon = [](const std::string& path) { return menuIcon(path); },
      .finderIcon = [] { return finderIcon(); },
      .folderGlyph = [this](const AppFolder& folder) { return folderGlyph(folder); },
  };
  return std::make_unique<AppsMenu>(std::move(needs));
}

void AppDelegate::rebuildAppsMenu() { appsMenu_->rebuildAppsMenu(); }

void AppDelegate::populateAppContextMenu(platform::Menu& menu, const std::string& bundleID, const std::string& url) {
  appsMenu_->populateAppContextMenu(menu, bundleID, url);
}

// --- Where the prompts hang ---

std::optional<PromptAnchor> AppDelegate::appsPromptAnchor() const {
  if (dodiRerStrip_ && dodiRerStrip_->item && dodiRerStrip_->item->isVisible() && dodiRerStrip_->item->button()) {
    if (const auto rect = dodiRerStrip_->localRect("apps")) return PromptAnchor{dodiRerStrip_->item->button(), *rect};
  }
  if (appsItem_ && appsItem_->isVisible() && appsItem_->button()) return PromptAnchor{appsItem_->button(), std::nullopt};
  if (dodiRerHub_ && dodiRerHub_->statusItem && dodiRerHub_->statusItem->isVisible() && dodiRerHub_->statusItem->button()) {
    return PromptAnchor{dodiRerHub_->statusItem->button(), std::nullopt};
  }
  return std::nullopt;
}
