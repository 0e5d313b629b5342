// Makes the Folders menu's family and hands its entry points on; the wiring of the Folders
// panel.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "launch/launchers/FoldersMenu.h"
#include "launchers/FolderQuickAccess.h"
#include "launchers/FoldersDisplayMode.h"
#include "launchers/FoldersListing.h"
#include "launchers/FoldersPanelController.h"
#include "launchers/FoldersPath.h"
#include "platform/Paths.h"

std::unique_ptr<FoldersMenu> AppDelegate::makeFoldersMenu() {
  FoldersMenu::Needs needs{
      .startURL = [this] { return foldersStartURL(); },
      .openFoldersSettings = [this] { openFoldersSettings(); },
      .menuDelegate = *this,
      .menuIcon = [](const std::string& path) { return menuIcon(path); },
      .finderIcon = [] { return finderIcon(); },
  };
  return std::make_unique<FoldersMenu>(std::move(needs), platform::Paths::home());
}

void AppDelegate::showFolder(const std::string& url) { foldersMenu_->showFolder(url); }

namespace {

std::vector<FoldersNamedURL> named(const std::vector<FoldersMenu::NamedURL>& entries) {
  std::vector<FoldersNamedURL> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) out.push_back({entry.name, entry.url});
  return out;
}

}  // namespace

// --- The Folders panel ---

void AppDelegate::wireFoldersPanel(FoldersPanelController& panel) {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  panel.rootProvider = [weak] {
    auto self = weak.lock();
    return self ? self->foldersStartURL() : platform::Paths::home();
  };
  panel.entriesProvider = [weak](const std::string& url) {
    auto self = weak.lock();
    if (!self) return FoldersPanelController::Listing{};
    return FoldersPanelController::Listing{named(self->foldersMenu_->directoryEntries(url, true)),
                                         named(self->foldersMenu_->directoryEntries(url, false))};
  };
  panel.filesFirstProvider = [] { return AppSettings::shared().foldersDisplayMode() == FoldersDisplayMode::filesFirst; };
  panel.onOpenSettings = weakly([](AppDelegate& self) { self.openFoldersSettings(); });
  panel.quickAccessProvider = [weak] {
    auto self = weak.lock();
    if (!self) return FoldersPanelController::QuickAccess{};
    const FoldersMenu::QuickAccessEntries entries = self->foldersMenu_->quickAccessEntries();
    return FoldersPanelController::QuickAccess{named(entries.favorites), named(entries.recents)};
  };
  panel.onToggleFavorite = weakly([](AppDelegate& self, const std::string& url) { self.foldersMenu_->toggleFavorite(url); });
  panel.onRecordRecent = weakly([](AppDelegate& self, const std::string& url) { self.foldersMenu_->recordFolderRecent(url); });
  panel.isFavoriteProvider = [](const std::string& url) {
    return FolderQuickAccess::isFavorite(FoldersPath::standardized(url), AppSettings::shared().foldersFavorites());
  };
}
