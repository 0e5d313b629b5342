// The Apps feature on the delegate: the Apps menu with its folder submenus and custom rows,
// the deferred steps of its pages, the Apps panel's wiring and snapshot, and the small icon
// helpers the launchers share.

#include "launch/AppDelegate.h"

#include "app/ColorHex.h"
#include "app/KeyHighlightableMenuRow.h"
#include "app/LocalizedNameOrder.h"
#include "app/TintedSymbolImage.h"
#include "app/WorkspaceUtilities.h"
#include "launch/launchers/FoldersMenu.h"
#include "launchers/AppFolderStore.h"
#include "launchers/AppRowView.h"
#include "launchers/AppsPanelController.h"
#include "launchers/AppsPanelRows.h"
#include "launchers/InstalledApps.h"
#include "platform/Appearance.h"
#include "platform/Bundle.h"
#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/RunLoopMode.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLocations.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

constexpr const char* kUtilitiesPath = "/System/Applications/Utilities";
constexpr const char* kFinderPath = "/System/Library/CoreServices/Finder.app";
constexpr const char* kEmptyFolderTitle = "(Empty - Right-Click An App To Add It)";
constexpr double kMenuIconSide = 16;
constexpr double kPanelIconSide = 32;

// A copy of `image` drawn at `side` points square, so the shared picture is never changed.
platform::ImageRef resizedCopy(const platform::ImageRef& image, double side) {
  if (!image) return nullptr;
  constexpr double kScale = 2;
  const int pixels = static_cast<int>(std::ceil(side * kScale));
  platform::Canvas canvas(pixels, pixels, kScale);
  canvas.drawImage(*image, platform::Rect::make(0, 0, side, side));
  return canvas.finish();
}

platform::ImageRef panelIcon(const std::string& path) {
  return resizedCopy(platform::Workspace::iconForFile(path), kPanelIconSide);
}

// The last path component without its extension: "Foo" for ".../Foo.app".
std::string withoutExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::optional<std::string> urlOf(const platform::MenuItem& item) {
  if (const auto* url = std::any_cast<std::string>(&item.representedObject())) return *url;
  return std::nullopt;
}

std::set<std::string> runningSet() {
  const auto identifiers = platform::Workspace::runningBundleIdentifiers();
  return {identifiers.begin(), identifiers.end()};
}

}  // namespace

const platform::Uuid& AppDelegate::utilitiesFolderID() {
  static const platform::Uuid id = *platform::Uuid::fromString("0000FEED-0000-0000-0000-0000000055D1");
  return id;
}

// --- Icons ---

platform::ImageRef AppDelegate::menuIcon(const std::string& path) {
  return resizedCopy(platform::Workspace::iconForFile(path), kMenuIconSide);
}

platform::ImageRef AppDelegate::finderIcon() {
  const auto url = platform::Workspace::urlForApplication("com.apple.finder");
  return menuIcon(url.value_or(platform::SystemLocations::path(kFinderPath)));
}

platform::ImageRef AppDelegate::folderGlyph(const AppFolder& folder) const {
  // The system's folder picture: what the workspace shows for a folder.
  const auto systemFolder = [] { return menuIcon(platform::Paths::home()); };
  if (!folder.glyph && !folder.colorHex) return systemFolder();
  platform::Color color = platform::Appearance::accentColor();
  if (folder.colorHex) {
    if (const auto rgb = rgbFromHex(*folder.colorHex)) color = platform::Color{rgb->r, rgb->g, rgb->b, 1};
  }
  if (auto tinted = tintedSymbolImage(folder.glyph.value_or("folder.fill"), kMenuIconSide, color)) return tinted;
  return systemFolder();
}

// --- Directory listing ---

std::vector<std::pair<std::string, std::string>> AppDelegate::appsInDirectory(const std::string& folder) const {
  std::vector<std::pair<std::string, std::string>> apps;
  auto names = platform::Files::listFolder(folder);
  if (!names) return apps;
  std::ranges::sort(*names);
  for (const auto& name : *names) {
    if (name.starts_with(".") || name.size() <= 4 || !name.ends_with(".app")) continue;
    apps.emplace_back(name.substr(0, name.size() - 4), folder + "/" + name);
  }
  const LocalizedNameOrder order;
  std::ranges::stable_sort(apps, [&order](const auto& a, const auto& b) { return order.less(a.first, b.first); });
  return apps;
}

// --- The Apps panel ---

void AppDelegate::wireAppsPanel(AppsPanelController& panel) {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  panel.snapshotProvider = [weak]() -> AppsPanelSnapshot {
    auto self = weak.lock();
    return self ? self->buildAppsSnapshot() : AppsPanelSnapshot::empty();
  };
  panel.appContextMenu = weakly([](AppDelegate& self, platform::Menu& menu, const std::string& bundleID,
                                   const std::string& url) { self.populateAppContextMenu(menu, bundleID, url); });
  panel.onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::apps); });
}

AppsPanelSnapshot AppDelegate::buildAppsSnapshot() const {
  AppsPanelSnapshot snapshot;
  snapshot.running = runningSet();
  std::set<std::string> seen;
  for (const InstalledApp& app : InstalledApps::all()) {
    if (!seen.insert(app.bundleID).second) continue;
    snapshot.apps.push_back(AppsPanelApp{app.name, app.bundleID});
    snapshot.urlByID[app.bundleID] = app.url;
    snapshot.iconByID[app.bundleID] = panelIcon(app.url);
  }
  const std::string utilitiesFolder = platform::SystemLocations::path(kUtilitiesPath);
  std::vector<std::string> utilities;
  for (const auto& [name, url] : appsInDirectory(utilitiesFolder)) {
    const auto bundle = platform::Bundle::at(url);
    const std::string id = bundle && bundle->identifier() ? *bundle->identifier() : url;
    if (!seen.insert(id).second) continue;
    utilities.push_back(id);
    snapshot.apps.push_back(AppsPanelApp{name, id});
    snapshot.urlByID[id] = url;
    snapshot.iconByID[id] = panelIcon(url);
  }
  const LocalizedNameOrder order;
  std::ranges::stable_sort(snapshot.apps,
                           [&order](const AppsPanelApp& a, const AppsPanelApp& b) { return order.less(a.name, b.name); });
  snapshot.folders = folderStore->folders();
  for (const AppFolder& folder : snapshot.folders) snapshot.folderIconByID[folder.id] = folderGlyph(folder);
  if (!utilities.empty()) {
    AppFolder folder;
    folder.id = utilitiesFolderID();
    folder.name = "Utilities";
    folder.members = std::move(utilities);
    snapshot.folders.push_back(std::move(folder));
    snapshot.folderIconByID[utilitiesFolderID()] = menuIcon(utilitiesFolder);
  }
  snapshot.placement = folderStore->placement();
  return snapshot;
}

// --- The Apps menu ---

void AppDelegate::rebuildAppsMenu() {
  if (!appsMenu) return;
  fillAppsMenu(*shownAppsMenu());
}

// The hub's entry replaces the Apps menu by the one it made last: that is the menu on screen.
platform::Menu* AppDelegate::shownAppsMenu() const {
  if (platform::Menu* hubMenu = hubAppsMenu.get()) return hubMenu;
  return appsMenu.get();
}

void AppDelegate::fillAppsMenu(platform::Menu& menu) {
  menu.removeAllItems();
  const std::vector<InstalledApp> installed = InstalledApps::all();
  const std::set<std::string> running = runningSet();

  using Entry = std::pair<std::string, std::unique_ptr<platform::MenuItem>>;
  std::vector<Entry> folderItems;
  for (const AppFolder& folder : folderStore->folders()) {
    auto submenu = std::make_unique<platform::Menu>();
    populateFolderSubmenu(*submenu, folder, installed, running);
    auto item = std::make_unique<platform::MenuItem>(folder.name);
    item->setImage(platform::Icon{folderGlyph(folder), false, {}});
    item->setSubmenu(std::move(submenu));
    folderItems.emplace_back(folder.name, std::move(item));
  }
  if (auto utilities = buildUtilitiesItem()) folderItems.emplace_back("Utilities", std::move(utilities));

  std::set<std::string> filed;
  for (const AppFolder& folder : folderStore->folders()) filed.insert(folder.members.begin(), folder.members.end());
  std::vector<Entry> appItems;
  for (const InstalledApp& app : installed) {
    if (filed.contains(app.bundleID)) continue;
    appItems.emplace_back(app.name, appRowItem(app.name, app.url, app.bundleID, std::nullopt, running.contains(app.bundleID)));
  }

  const bool hasFolders = !folderItems.empty();
  auto addAll = [&menu](std::vector<Entry>& entries) {
    for (auto& [name, item] : entries) menu.addItem(std::move(item));
  };
  switch (folderStore->placement()) {
    case FolderPlacement::top:
      addAll(folderItems);
      if (hasFolders) menu.addItem(platform::MenuItem::separator());
      addAll(appItems);
      break;
    case FolderPlacement::bottom:
      addAll(appItems);
      if (hasFolders) menu.addItem(platform::MenuItem::separator());
      addAll(folderItems);
      break;
    case FolderPlacement::alpha: {
      std::vector<Entry> joined = std::move(folderItems);
      for (auto& entry : appItems) joined.push_back(std::move(entry));
      const LocalizedNameOrder order;
      std::ranges::stable_sort(joined, [&order](const Entry& a, const Entry& b) { return order.less(a.first, b.first); });
      addAll(joined);
      break;
    }
  }
  menu.addItem(platform::MenuItem::separator());
  menu.addItem("Settings…", weakly([](AppDelegate& self, platform::MenuItem&) { self.openAppsSettings(); }));
  menu.addItem(platform::MenuItem::separator());
  menu.addItem("Quit", [](platform::MenuItem&) { platform::SharedApplication::terminate(); }, "q");
}

void AppDelegate::populateFolderSubmenu(platform::Menu& menu, const AppFolder& folder,
                                        const std::vector<InstalledApp>& installed, const std::set<std::string>& running) {
  menu.removeAllItems();
  std::map<std::string, const InstalledApp*> byID;
  for (const InstalledApp& app : installed) byID.try_emplace(app.bundleID, &app);
  bool added = false;
  for (const std::string& member : folder.members) {
    std::optional<std::string> url;
    if (member.starts_with("/")) {
      // A member stored as a path is only ever handed to the workspace, and only while it exists.
      if (platform::Files::exists(member)) url = member;
    } else {
      url = platform::Workspace::urlForApplication(member);
    }
    if (!url) continue;
    const auto found = byID.find(member);
    const std::string name = found != byID.end() ? found->second->name : withoutExtension(*url);
    menu.addItem(appRowItem(name, *url, member, folder.id, running.contains(member)));
    added = true;
  }
  if (!added) menu.addItem(kEmptyFolderTitle).setEnabled(false);
  menu.addItem(platform::MenuItem::separator());
  menu.addItem(folderActionItem("Rename Folder…", folder.id, &AppDelegate::renameFolderAction));
  menu.addItem(folderActionItem("Delete Folder", folder.id, &AppDelegate::deleteFolderAction));
}

void AppDelegate::repopulateFolderSubmenu(platform::Menu& menu, const platform::Uuid& folderID) {
  const AppFolder* folder = folderStore->folder(folderID);
  if (!folder) {
    rebuildAppsMenu();
    return;
  }
  const AppFolder copy = *folder;
  populateFolderSubmenu(menu, copy, InstalledApps::all(), runningSet());
}

std::unique_ptr<platform::MenuItem> AppDelegate::buildUtilitiesItem() {
  const std::string folder = platform::SystemLocations::path(kUtilitiesPath);
  const auto apps = appsInDirectory(folder);
  if (apps.empty()) return nullptr;
  auto submenu = std::make_unique<platform::Menu>();
  for (const auto& [name, url] : apps) {
    platform::MenuItem& item =
        submenu->addItem(name, weakly([](AppDelegate& self, platform::MenuItem& chosen) { self.openItem(chosen); }));
    item.setRepresentedObject(url);
    item.setImage(platform::Icon{menuIcon(url), false, {}});
  }
  auto item = std::make_unique<platform::MenuItem>("Utilities");
  item->setImage(platform::Icon{menuIcon(folder), false, {}});
  item->setSubmenu(std::move(submenu));
  return item;
}

std::unique_ptr<platform::MenuItem> AppDelegate::folderActionItem(const std::string& title, const platform::Uuid& folderID,
                                                                  void (AppDelegate::*action)(platform::MenuItem&)) {
  auto item = std::make_unique<platform::MenuItem>(
      title, weakly([action](AppDelegate& self, platform::MenuItem& chosen) { (self.*action)(chosen); }));
  item->setRepresentedObject(folderID.uuidString());
  return item;
}

std::unique_ptr<platform::MenuItem> AppDelegate::appRowItem(const std::string& name, const std::string& url,
                                                            const std::string& member, std::optional<platform::Uuid> inFolder,
                                                            bool isRunning) {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto onClick = [url] { WorkspaceUtilities::openAppOrURL(url); };
  auto onRightClick = [weak, name, url, member, inFolder, isRunning](platform::Menu* menu) {
    auto self = weak.lock();
    if (!self) return;
    self->scheduleAppsTimer(AppActionRequest{name, url, member, inFolder, isRunning, menu},
                            &AppDelegate::fireShowAppItemActions);
  };
  auto item = std::make_unique<platform::MenuItem>(
      name, weakly([](AppDelegate& self, platform::MenuItem& chosen) { self.appRowReturn(chosen); }));
  item->setKeyEquivalent("");
  item->setView(std::make_unique<AppRowView>(name, menuIcon(url), isRunning, std::move(onClick), std::move(onRightClick)));
  item->setRepresentedObject(url);
  return item;
}

void AppDelegate::appRowReturn(platform::MenuItem& item) {
  if (const auto url = urlOf(item)) WorkspaceUtilities::openAppOrURL(*url);
}

void AppDelegate::openItem(platform::MenuItem& item) {
  if (const auto url = urlOf(item)) WorkspaceUtilities::openAppOrURL(*url);
}

// --- Deferred steps of the menu's pages ---

void AppDelegate::scheduleAppsTimer(AppActionRequest request, AppsTimerTarget target) {
  if (appsPendingActions) appsPendingActions->invalidate();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // Common modes: the step runs on the next pass of the loop even while the menu tracks.
  appsPendingActions = platform::Timer::scheduled(0, false, platform::RunLoopMode::common,
                                                  [weak, request = std::move(request), target](platform::Timer&) {
                                                    if (auto self = weak.lock()) (self.get()->*target)(request);
                                                  });
}

void AppDelegate::fireRestoreAppsListing(const std::optional<AppActionRequest>& request) {
  appsPendingActions.reset();
  if (!request) return;
  platform::Menu* menu = request->menu.get();
  if (request->inFolder && menu) {
    repopulateFolderSubmenu(*menu, *request->inFolder);
    return;
  }
  rebuildAppsMenu();
}

// --- Menu delegate ---

bool AppDelegate::isAppsMenu(const platform::Menu& menu) const {
  return (appsMenu && &menu == appsMenu.get()) || &menu == hubAppsMenu.get();
}

void AppDelegate::menuNeedsUpdate(platform::Menu& menu) {
  if (isAppsMenu(menu)) fillAppsMenu(menu);
  // Every opening starts again at the start folder.
  if (foldersMenu_->isFoldersMenu(menu)) foldersMenu_->menuOpens(menu);
}

void AppDelegate::menuDidClose(platform::Menu& menu) {
  // A navigation or actions page not yet shown goes with the menu.
  if (foldersMenu_->isFoldersMenu(menu)) foldersMenu_->cancelPendingNavigation();
  if (!isAppsMenu(menu)) return;
  if (appsPendingActions) appsPendingActions->invalidate();
  appsPendingActions.reset();
}

void AppDelegate::willHighlight(platform::Menu& menu, platform::MenuItem* item) { updateMenuKeyHighlight(item, menu); }
