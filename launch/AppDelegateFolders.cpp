// The Folders feature on the delegate: the favourite and recent folders, the listing of a
// folder, the Folders menu and the wiring of the Folders panel.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/WorkspaceUtilities.h"
#include "launchers/FolderQuickAccess.h"
#include "launchers/FolderRowView.h"
#include "launchers/FoldersDisplayMode.h"
#include "launchers/FoldersListing.h"
#include "launchers/FoldersPanelController.h"
#include "launchers/FoldersPath.h"
#include "platform/Canvas.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Menu.h"
#include "platform/Paths.h"
#include "platform/SharedApplication.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

namespace {

constexpr int kRecentsCap = 8;

void storeStrings(const std::string& key, const std::vector<std::string>& values) {
  platform::ValueArray array(values.begin(), values.end());
  AppSettings::shared().store().set(key, std::move(array));
}

constexpr double kMenuIconSide = 16;

// The workspace's picture of the path, copied at 16 pt so the shared picture stays as it is.
platform::ImageRef entryIcon(const std::string& path) {
  const platform::ImageRef shared = platform::Workspace::iconForFile(path);
  if (!shared) return nullptr;
  constexpr double kScale = 2;
  platform::Canvas canvas(static_cast<int>(kMenuIconSide * kScale), static_cast<int>(kMenuIconSide * kScale), kScale);
  canvas.drawImage(*shared, platform::Rect::make(0, 0, kMenuIconSide, kMenuIconSide));
  return canvas.finish();
}

std::vector<FoldersNamedURL> named(const std::vector<AppDelegate::NamedURL>& entries) {
  std::vector<FoldersNamedURL> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) out.push_back({entry.name, entry.url});
  return out;
}

std::vector<AppDelegate::QuickAccessFolder> resolved(const std::vector<std::string>& paths, const std::string& home) {
  std::vector<AppDelegate::QuickAccessFolder> out;
  for (const auto& path : paths) {
    if (platform::Files::isFolder(path)) out.push_back({FolderQuickAccess::displayName(path, home), path});
  }
  return out;
}

}  // namespace

AppDelegate::QuickAccessEntries AppDelegate::quickAccessEntries() const {
  const AppSettings& settings = AppSettings::shared();
  const std::string home = platform::Paths::home();
  const auto favorites = settings.foldersFavorites();
  QuickAccessEntries entries;
  entries.favorites = resolved(favorites, home);
  if (settings.flag("settings.foldersTrackRecents", true)) {
    entries.recents = resolved(FolderQuickAccess::recentsForDisplay(settings.foldersRecents(), favorites, kRecentsCap), home);
  }
  return entries;
}

void AppDelegate::toggleFavorite(const std::string& url) {
  const auto favorites = AppSettings::shared().foldersFavorites();
  storeStrings("settings.foldersFavorites", FolderQuickAccess::toggleFavorite(FoldersPath::standardized(url), favorites));
}

void AppDelegate::recordFolderRecent(const std::string& url) {
  const AppSettings& settings = AppSettings::shared();
  if (!settings.flag("settings.foldersTrackRecents", true)) return;
  storeStrings("settings.foldersRecents",
               FolderQuickAccess::recordRecent(FoldersPath::standardized(url), settings.foldersRecents(), kRecentsCap));
}

std::vector<AppDelegate::NamedURL> AppDelegate::directoryEntries(const std::string& folder, bool wantDirectories) const {
  const AppSettings& settings = AppSettings::shared();
  std::vector<NamedURL> out;
  for (auto& entry : foldersDirectoryEntries(folder, wantDirectories, settings.flag("settings.foldersShowHidden", false),
                                             settings.foldersSortOrder())) {
    out.push_back({std::move(entry.name), std::move(entry.path)});
  }
  return out;
}

// --- The Folders menu ---

void AppDelegate::showFolder(const std::string& url) {
  foldersCurrentURL = url;
  platform::Menu* menu = foldersMenuShown.get() ? foldersMenuShown.get() : foldersMenu.get();
  if (!menu) return;
  menu->removeAllItems();
  const std::string start = foldersStartURL();
  const bool isRoot = FoldersPath::standardized(url) == FoldersPath::standardized(start);
  if (!isRoot) {
    // Above "/" there is nothing: its Back row returns to the start folder.
    const std::string parent = FoldersPath::parent(url);
    const std::string target = parent == FoldersPath::standardized(url) ? start : parent;
    auto back = std::make_unique<platform::MenuItem>("Back");
    back->setKeyEquivalent("");
    back->setView(std::make_unique<FolderRowView>(
        "Back", nullptr, FolderRowView::Accessory::back,
        weakly([target](AppDelegate& self) { self.scheduleFolderNavigation(target); }), nullptr));
    menu->addItem(std::move(back));
  }
  menu->addItem(makeFolderOpenItem(FoldersPath::lastComponent(url), url));
  menu->addItem(platform::MenuItem::separator());
  if (isRoot) addQuickAccessSections(*menu);
  const auto folders = directoryEntries(url, true);
  const auto files = directoryEntries(url, false);
  if (folders.empty() && files.empty()) {
    menu->addItem("(Empty Or Unreadable)").setEnabled(false);
  } else {
    const bool filesFirst = AppSettings::shared().foldersDisplayMode() == FoldersDisplayMode::filesFirst;
    const auto addFolders = [&] {
      for (const auto& entry : folders) menu->addItem(folderRow(entry.name, entry.url));
    };
    const auto addFiles = [&] {
      for (const auto& entry : files) menu->addItem(fileRow(entry.name, entry.url));
    };
    const bool both = !folders.empty() && !files.empty();
    if (filesFirst) {
      addFiles();
      if (both) menu->addItem(platform::MenuItem::separator());
      addFolders();
    } else {
      addFolders();
      if (both) menu->addItem(platform::MenuItem::separator());
      addFiles();
    }
  }
  if (isRoot) {
    menu->addItem(platform::MenuItem::separator());
    menu->addItem("Settings…", weakly([](AppDelegate& self, platform::MenuItem&) { self.openFoldersSettings(); }), "");
    menu->addItem("Quit", [](platform::MenuItem&) { platform::SharedApplication::terminate(); }, "q");
  }
}

std::unique_ptr<platform::MenuItem> AppDelegate::makeFolderOpenItem(const std::string& title, const std::string& url) {
  auto item = std::make_unique<platform::MenuItem>(
      title, weakly([](AppDelegate& self, platform::MenuItem& chosen) { self.openFolderInFinderItem(chosen); }), "");
  item->setRepresentedObject(url);
  if (auto icon = entryIcon(url)) item->setImage(platform::Icon{std::move(icon), false, {}});
  return item;
}

void AppDelegate::openFolderInFinderItem(platform::MenuItem& item) {
  const auto* url = std::any_cast<std::string>(&item.representedObject());
  if (!url) return;
  recordFolderRecent(*url);
  WorkspaceUtilities::openAppOrURL(*url);
}

void AppDelegate::addQuickAccessSections(platform::Menu& menu) {
  const QuickAccessEntries entries = quickAccessEntries();
  if (!entries.favorites.empty()) {
    menu.addItem("Favorites").setEnabled(false);
    for (const auto& favorite : entries.favorites) menu.addItem(folderRow(favorite.name, favorite.url));
  }
  if (!entries.recents.empty()) {
    menu.addItem("Recents").setEnabled(false);
    for (const auto& recent : entries.recents) menu.addItem(folderRow(recent.name, recent.url));
  }
  if (!entries.favorites.empty() || !entries.recents.empty()) menu.addItem(platform::MenuItem::separator());
}

std::unique_ptr<platform::MenuItem> AppDelegate::folderRow(const std::string& name, const std::string& url) {
  auto item = std::make_unique<platform::MenuItem>(name);
  item->setKeyEquivalent("");
  item->setView(std::make_unique<FolderRowView>(
      name, entryIcon(url), FolderRowView::Accessory::chevron,
      weakly([url](AppDelegate& self) {
        self.recordFolderRecent(url);
        self.scheduleFolderNavigation(url);
      }),
      weakly([name, url](AppDelegate& self) { self.scheduleFolderItemActions(name, url, true); })));
  return item;
}

std::unique_ptr<platform::MenuItem> AppDelegate::fileRow(const std::string& name, const std::string& url) {
  auto item = std::make_unique<platform::MenuItem>(name);
  item->setKeyEquivalent("");
  item->setView(std::make_unique<FolderRowView>(
      name, entryIcon(url), FolderRowView::Accessory::none, weakly([url](AppDelegate& self) { self.openFileFromMenu(url); }),
      weakly([name, url](AppDelegate& self) { self.scheduleFolderItemActions(name, url, false); })));
  return item;
}

void AppDelegate::scheduleFolderNavigation(const std::string& url) {
  if (foldersPendingNavigation) foldersPendingNavigation->invalidate();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // Common modes: it fires on the loop's next pass while the menu still tracks the mouse.
  foldersPendingNavigation = platform::Timer::scheduled(0, false, platform::RunLoopMode::common, [weak, url](platform::Timer&) {
    if (auto self = weak.lock()) self->firePendingNavigation(url);
  });
}

void AppDelegate::firePendingNavigation(const std::string& url) {
  foldersPendingNavigation.reset();
  showFolder(url);
}

void AppDelegate::openFileFromMenu(const std::string& url) {
  if (foldersPendingNavigation) foldersPendingNavigation->invalidate();
  foldersPendingNavigation.reset();
  for (platform::Menu* menu : {foldersMenu.get(), hubFoldersMenu.get(), foldersMenuShown.get()}) {
    if (menu) menu->cancelTracking();
  }
  WorkspaceUtilities::openAppOrURL(url);
}

platform::Icon AppDelegate::starIcon(bool filled) {
  auto symbol = platform::SymbolCatalogue::symbol(filled ? "star.fill" : "star", 14);
  platform::Icon icon;
  if (symbol) {
    icon = *symbol;
  } else {
    constexpr double kScale = 2;
    platform::Canvas canvas(static_cast<int>(kMenuIconSide * kScale), static_cast<int>(kMenuIconSide * kScale), kScale);
    icon.image = canvas.finish();
  }
  icon.isTemplate = true;
  return icon;
}

bool AppDelegate::isFoldersMenu(const platform::Menu& menu) const {
  return (foldersMenu && &menu == foldersMenu.get()) || &menu == hubFoldersMenu.get();
}

// --- The Folders panel ---

FoldersPanelController& AppDelegate::foldersPanel() {
  if (foldersPanel_) return *foldersPanel_;
  foldersPanel_ = std::make_unique<FoldersPanelController>();
  FoldersPanelController& panel = *foldersPanel_;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  panel.rootProvider = [weak] {
    auto self = weak.lock();
    return self ? self->foldersStartURL() : platform::Paths::home();
  };
  panel.entriesProvider = [weak](const std::string& url) {
    auto self = weak.lock();
    if (!self) return FoldersPanelController::Listing{};
    return FoldersPanelController::Listing{named(self->directoryEntries(url, true)), named(self->directoryEntries(url, false))};
  };
  panel.filesFirstProvider = [] { return AppSettings::shared().foldersDisplayMode() == FoldersDisplayMode::filesFirst; };
  panel.onOpenSettings = weakly([](AppDelegate& self) { self.openFoldersSettings(); });
  panel.quickAccessProvider = [weak] {
    auto self = weak.lock();
    if (!self) return FoldersPanelController::QuickAccess{};
    const QuickAccessEntries entries = self->quickAccessEntries();
    return FoldersPanelController::QuickAccess{named(entries.favorites), named(entries.recents)};
  };
  panel.onToggleFavorite = weakly([](AppDelegate& self, const std::string& url) { self.toggleFavorite(url); });
  panel.onRecordRecent = weakly([](AppDelegate& self, const std::string& url) { self.recordFolderRecent(url); });
  panel.isFavoriteProvider = [](const std::string& url) {
    return FolderQuickAccess::isFavorite(FoldersPath::standardized(url), AppSettings::shared().foldersFavorites());
  };
  return panel;
}
