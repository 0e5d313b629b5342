/*
 * Browses folders inside a single menu: each listing replaces the items of the open menu instead
 * of opening submenus. Choosing a folder row records it as recent and queues a zero-delay timer;
 * when that fires, the menu is emptied and filled again. Listings and actions pages share one
 * timer slot, so a later request replaces one that has not run yet. The item's own menu and the
 * hub's menu share this state, and shown_ decides which of them is filled.
 */
#include "launch/launchers/FoldersMenu.h"

#include "app/AppSettings.h"
#include "app/WorkspaceUtilities.h"
#include "launch/launchers/ActionPageRow.h"
#include "launchers/FolderItemActions.h"
#include "launchers/FolderQuickAccess.h"
#include "launchers/FolderRowView.h"
#include "launchers/FoldersDisplayMode.h"
#include "launchers/FoldersListing.h"
#include "launchers/FoldersPath.h"
#include "platform/Canvas.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/RunLoopMode.h"
#include "platform/SharedApplication.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <utility>

namespace {

// A menu's deferred steps run on the loop's next pass, tracking or not, as the system's timers
// added to both modes do.
constexpr platform::RunLoopMode kMenuPassModes = platform::RunLoopMode::defaultMode | platform::RunLoopMode::eventTracking;

// A callback that runs `body` on the menu's family while it lives.
template <class Body>
auto weakly(FoldersMenu& menu, Body body) {
  // The body is copied into the callback beside a weak reference, so a row or menu item that
  // outlives the FoldersMenu does nothing when chosen. The generic arguments let one wrapper serve
  // callbacks that receive a MenuItem and row callbacks that receive nothing.
  return [weak = platform::WeakRef<FoldersMenu>(&menu), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

// Used both when a recent is stored and when the list is shown, so the two limits stay equal.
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
  // 16 points at scale 2 give a canvas of 32 by 32 pixels, while the drawing rectangle below stays
  // in points.
  constexpr double kScale = 2;
  platform::Canvas canvas(static_cast<int>(kMenuIconSide * kScale), static_cast<int>(kMenuIconSide * kScale), kScale);
  canvas.drawImage(*shared, platform::Rect::make(0, 0, kMenuIconSide, kMenuIconSide));
  return canvas.finish();
}

// Paths that are not a folder at this moment are left out of the result only. The stored list
// keeps them, so a folder that comes back is listed again.
std::vector<FoldersMenu::QuickAccessFolder> resolved(const std::vector<std::string>& paths, const std::string& home) {
  std::vector<FoldersMenu::QuickAccessFolder> out;
  for (const auto& path : paths) {
    if (platform::Files::isFolder(path)) out.push_back({FolderQuickAccess::displayName(path, home), path});
  }
  return out;
}

}  // namespace

FoldersMenu::FoldersMenu(Needs needs, std::string currentURL)
    : needs_(std::move(needs)), currentURL_(std::move(currentURL)) {}

FoldersMenu::~FoldersMenu() = default;

void FoldersMenu::makeMenu() {
  menu_ = std::make_unique<platform::Menu>();
  menu_->setDelegate(&needs_.menuDelegate);
  // showFolder prefers shown_ over menu_, so shown_ must name the new menu first; otherwise a hub
  // menu that is still alive would be filled instead.
  shown_ = menu_.get();
  showFolder(needs_.startURL());
}

void FoldersMenu::dropMenu() {
  menu_.reset();
  currentURL_ = needs_.startURL();
}

std::unique_ptr<platform::Menu> FoldersMenu::makeHubMenu() {
  auto menu = std::make_unique<platform::Menu>();
  menu->setDelegate(&needs_.menuDelegate);
  // Ownership passes to the caller and only weak references stay here, so both read as null once
  // the caller destroys the menu. They are set before showFolder, which fills whatever shown_
  // names.
  hubMenu_ = menu.get();
  shown_ = menu.get();
  showFolder(needs_.startURL());
  return menu;
}

// Refilling at each opening picks up changes on disk and in the settings, and pointing shown_ here
// makes later navigation act on the menu that has just opened.
void FoldersMenu::menuOpens(platform::Menu& menu) {
  shown_ = &menu;
  showFolder(needs_.startURL());
}

void FoldersMenu::cancelPendingNavigation() {
  if (pendingNavigation_) pendingNavigation_->invalidate();
  pendingNavigation_.reset();
}

FoldersMenu::QuickAccessEntries FoldersMenu::quickAccessEntries() const {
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

void FoldersMenu::toggleFavorite(const std::string& url) {
  const auto favorites = AppSettings::shared().foldersFavorites();
  // The path is standardized before it is compared and stored. showItemActions does the same when
  // it asks whether the folder is a favourite, so the two must stay in step.
  storeStrings("settings.foldersFavorites", FolderQuickAccess::toggleFavorite(FoldersPath::standardized(url), favorites));
}

void FoldersMenu::recordFolderRecent(const std::string& url) {
  const AppSettings& settings = AppSettings::shared();
  if (!settings.flag("settings.foldersTrackRecents", true)) return;
  storeStrings("settings.foldersRecents",
               FolderQuickAccess::recordRecent(FoldersPath::standardized(url), settings.foldersRecents(), kRecentsCap));
}

std::vector<FoldersMenu::NamedURL> FoldersMenu::directoryEntries(const std::string& folder, bool wantDirectories) const {
  const AppSettings& settings = AppSettings::shared();
  std::vector<NamedURL> out;
  for (auto& entry : foldersDirectoryEntries(folder, wantDirectories, settings.flag("settings.foldersShowHidden", false),
                                             settings.foldersSortOrder())) {
    out.push_back({std::move(entry.name), std::move(entry.path)});
  }
  return out;
}

// --- The Folders menu ---

void FoldersMenu::showFolder(const std::string& url) {
  currentURL_ = url;
  // shown_ wins while its menu exists; menu_ is the fallback once a hub menu has gone. currentURL_
  // has already changed above, even when there is no menu to fill.
  platform::Menu* menu = shown_.get() ? shown_.get() : menu_.get();
  if (!menu) return;
  menu->removeAllItems();
  const std::string start = needs_.startURL();
  // Both sides are standardized so that another spelling of the start folder still counts as the
  // root. The root has no Back row but gets the quick access sections, Settings and Quit.
  const bool isRoot = FoldersPath::standardized(url) == FoldersPath::standardized(start);
  if (!isRoot) {
    // Above "/" there is nothing: its Back row returns to the start folder.
    const std::string parent = FoldersPath::parent(url);
    // Back follows the path and not the history: from a recent folder /x/y it leads to /x, not to
    // the listing where the recent was chosen.
    const std::string target = parent == FoldersPath::standardized(url) ? start : parent;
    auto back = std::make_unique<platform::MenuItem>("Back");
    back->setKeyEquivalent("");
    back->setView(std::make_unique<FolderRowView>(
        "Back", nullptr, FolderRowView::Accessory::back,
        weakly(*this, [target](FoldersMenu& self) { self.scheduleFolderNavigation(target); }), nullptr));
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
    menu->addItem("Settings…", weakly(*this, [](FoldersMenu& self, platform::MenuItem&) { self.needs_.openFoldersSettings(); }), "");
    menu->addItem("Quit", [](platform::MenuItem&) { platform::SharedApplication::terminate(); }, "q");
  }
}

std::unique_ptr<platform::MenuItem> FoldersMenu::makeFolderOpenItem(const std::string& title, const std::string& url) {
  auto item = std::make_unique<platform::MenuItem>(
      title, weakly(*this, [](FoldersMenu& self, platform::MenuItem& chosen) { self.openFolderInFinderItem(chosen); }), "");
  // openFolderInFinderItem reads this back as a std::string; storing another type here would make
  // its cast yield null and the item do nothing.
  item->setRepresentedObject(url);
  if (auto icon = entryIcon(url)) item->setImage(platform::Icon{std::move(icon), false, {}});
  return item;
}

void FoldersMenu::openFolderInFinderItem(platform::MenuItem& item) {
  const auto* url = std::any_cast<std::string>(&item.representedObject());
  if (!url) return;
  recordFolderRecent(*url);
  WorkspaceUtilities::openAppOrURL(*url);
}

void FoldersMenu::addQuickAccessSections(platform::Menu& menu) {
  const QuickAccessEntries entries = quickAccessEntries();
  if (!entries.favorites.empty()) {
    // Disabled items serve as section titles. An empty section adds neither title nor rows, and
    // the closing divider appears only if at least one section has rows.
    menu.addItem("Favorites").setEnabled(false);
    for (const auto& favorite : entries.favorites) menu.addItem(folderRow(favorite.name, favorite.url));
  }
  if (!entries.recents.empty()) {
    menu.addItem("Recents").setEnabled(false);
    for (const auto& recent : entries.recents) menu.addItem(folderRow(recent.name, recent.url));
  }
  if (!entries.favorites.empty() || !entries.recents.empty()) menu.addItem(platform::MenuItem::separator());
}

std::unique_ptr<platform::MenuItem> FoldersMenu::folderRow(const std::string& name, const std::string& url) {
  auto item = std::make_unique<platform::MenuItem>(name);
  item->setKeyEquivalent("");
  // The first callback enters the folder, the second asks for its actions page. Both only queue
  // the refill, because emptying the menu removes this very row and should not happen while the
  // row's own callback is still running.
  item->setView(std::make_unique<FolderRowView>(
      name, entryIcon(url), FolderRowView::Accessory::chevron,
      weakly(*this, [url](FoldersMenu& self) {
        self.recordFolderRecent(url);
        self.scheduleFolderNavigation(url);
      }),
      weakly(*this, [name, url](FoldersMenu& self) { self.scheduleFolderItemActions(name, url, true); })));
  return item;
}

std::unique_ptr<platform::MenuItem> FoldersMenu::fileRow(const std::string& name, const std::string& url) {
  auto item = std::make_unique<platform::MenuItem>(name);
  item->setKeyEquivalent("");
  item->setView(std::make_unique<FolderRowView>(
      name, entryIcon(url), FolderRowView::Accessory::none, weakly(*this, [url](FoldersMenu& self) { self.openFileFromMenu(url); }),
      weakly(*this, [name, url](FoldersMenu& self) { self.scheduleFolderItemActions(name, url, false); })));
  return item;
}

void FoldersMenu::scheduleFolderNavigation(const std::string& url) {
  // Choosing A and then B before the loop's next pass shows B alone. The path is copied into the
  // timer's closure because the caller's string may belong to a row that is gone by then.
  if (pendingNavigation_) pendingNavigation_->invalidate();
  platform::WeakRef<FoldersMenu> weak(this);
  // Default and event tracking: it fires on the loop's next pass while the menu still tracks.
  pendingNavigation_ = platform::Timer::scheduled(0, false, kMenuPassModes, [weak, url](platform::Timer&) {
    if (FoldersMenu* self = weak.get()) self->firePendingNavigation(url);
  });
}

void FoldersMenu::firePendingNavigation(const std::string& url) {
  pendingNavigation_.reset();
  showFolder(url);
}

void FoldersMenu::openFileFromMenu(const std::string& url) {
  if (pendingNavigation_) pendingNavigation_->invalidate();
  pendingNavigation_.reset();
  // shown_ can be the same menu as one of the other two, so a menu may be told to cancel twice;
  // null entries are skipped. Tracking is cancelled before the file is opened.
  for (platform::Menu* menu : {menu_.get(), hubMenu_.get(), shown_.get()}) {
    if (menu) menu->cancelTracking();
  }
  WorkspaceUtilities::openAppOrURL(url);
}

platform::Icon FoldersMenu::starIcon(bool filled) {
  auto symbol = platform::SymbolCatalogue::symbol(filled ? "star.fill" : "star", 14);
  platform::Icon icon;
  if (symbol) {
    icon = *symbol;
  } else {
    // Without the symbol a blank picture of 32 by 32 pixels takes its place, keeping the menu's
    // icon size.
    constexpr double kScale = 2;
    platform::Canvas canvas(static_cast<int>(kMenuIconSide * kScale), static_cast<int>(kMenuIconSide * kScale), kScale);
    icon.image = canvas.finish();
  }
  icon.isTemplate = true;
  return icon;
}

bool FoldersMenu::isFoldersMenu(const platform::Menu& menu) const {
  // hubMenu_ reads as null once that menu is destroyed, and the address of a reference is never
  // null, so a hub menu that has gone matches nothing.
  return (menu_ && &menu == menu_.get()) || &menu == hubMenu_.get();
}

// --- The Folders menu's actions page ---

void FoldersMenu::scheduleFolderItemActions(const std::string& name, const std::string& url, bool isFolder) {
  if (pendingNavigation_) pendingNavigation_->invalidate();
  platform::WeakRef<FoldersMenu> weak(this);
  // Default and event tracking: the page replaces the listing while the menu still tracks.
  pendingNavigation_ =
      platform::Timer::scheduled(0, false, kMenuPassModes, [weak, name, url, isFolder](platform::Timer&) {
        if (FoldersMenu* self = weak.get()) self->fireShowItemActions(name, url, isFolder);
      });
}

void FoldersMenu::fireShowItemActions(const std::string& name, const std::string& url, bool isFolder) {
  pendingNavigation_.reset();
  showItemActions(name, url, isFolder);
}

void FoldersMenu::showItemActions(const std::string& name, const std::string& url, bool isFolder) {
  platform::Menu* menu = shown_.get() ? shown_.get() : menu_.get();
  if (!menu) return;
  menu->removeAllItems();
  // The page leaves currentURL_ unchanged, so Back can return to the listing it was opened from.
  // The copy fixes that target when the page is built.
  const std::string listing = currentURL_;
  menu->addItem(actionPageRow("Back", nullptr, FolderRowView::Accessory::back,
                        weakly(*this, [listing](FoldersMenu& self) { self.scheduleFolderNavigation(listing); })));
  platform::MenuItem& header = menu->addItem(name);
  header.setImage(platform::Icon{needs_.menuIcon(url), false, {}});
  header.setEnabled(false);
  menu->addItem(platform::MenuItem::separator());

  const auto choices =
      openWithChoices(platform::Workspace::urlsForApplicationsToOpen(url), platform::Workspace::urlForApplicationToOpen(url));
  // These are parallel lists: label i belongs to action i. A fixed action added here needs its
  // label at the same position in what folderActionLabels returns.
  std::vector<std::string> labels;
  std::vector<std::pair<platform::ImageRef, std::function<void()>>> actions;
  if (isFolder) {
    const bool favorite = FolderQuickAccess::isFavorite(FoldersPath::standardized(url), AppSettings::shared().foldersFavorites());
    labels = folderActionLabels(true, choices, favorite);
    actions.emplace_back(needs_.finderIcon(), weakly(*this, [url](FoldersMenu& self) {
                           self.recordFolderRecent(url);
                           platform::Workspace::open(url);
                         }));
    actions.emplace_back(starIcon(favorite).image, weakly(*this, [url](FoldersMenu& self) { self.toggleFavorite(url); }));
  } else {
    labels = folderActionLabels(false, choices, std::nullopt);
    actions.emplace_back(needs_.finderIcon(), [url] { platform::Workspace::activateFileViewerSelecting({url}); });
  }
  // A folder has 2 fixed actions and a file has 1; the applications follow. A folder with 3
  // applications gets 5 rows, with the divider before index 2. Without applications the loop ends
  // before it reaches that index, so no divider is added.
  const std::size_t fixedCount = actions.size();
  for (const auto& choice : choices) {
    actions.emplace_back(needs_.menuIcon(choice.path), [url, app = choice.path] { platform::Workspace::open(url, app, {}); });
  }
  // Pairing lists of different lengths could put a title on the wrong action, so in that case the
  // page keeps just Back, the header and the divider.
  if (labels.size() != actions.size()) return;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i == fixedCount) menu->addItem(platform::MenuItem::separator());
    menu->addItem(actionRow(labels[i], actions[i].first, actions[i].second));
  }
}

std::unique_ptr<platform::MenuItem> FoldersMenu::actionRow(const std::string& title, platform::ImageRef icon,
                                                           std::function<void()> action) {
  // Wraps the action so that the menus close before it runs. The Back row is built with
  // actionPageRow directly because it has to leave the menu open.
  return actionPageRow(title, std::move(icon), FolderRowView::Accessory::none,
                 weakly(*this, [action](FoldersMenu& self) { self.runFolderActionAndClose(action); }));
}

void FoldersMenu::runFolderActionAndClose(const std::function<void()>& action) {
  // A queued refill is dropped first, so it cannot change a menu that is closing. The action runs
  // last, after the menus were told to close, and an empty function is skipped.
  if (pendingNavigation_) pendingNavigation_->invalidate();
  pendingNavigation_.reset();
  for (platform::Menu* menu : {menu_.get(), hubMenu_.get(), shown_.get()}) {
    if (menu) menu->cancelTracking();
  }
  if (action) action();
}
