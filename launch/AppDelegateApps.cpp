// The Apps feature on the delegate: the Apps panel's wiring and snapshot, the routing of the
// launcher menus' openings and closings, and the small icon helpers the launchers share.

#include "launch/AppDelegate.h"

#include "app/ColorHex.h"
#include "app/KeyHighlightableMenuRow.h"
#include "app/LocalizedNameOrder.h"
#include "app/TintedSymbolImage.h"
#include "app/WorkspaceUtilities.h"
#include "launch/launchers/AppsMenu.h"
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

// Collects applications, folders and pictures for the launchers, and passes menu events on to
// them. The panel pulls its data: wireAppsPanel installs a provider, and each call of it runs
// buildAppsSnapshot, which merges the installed applications with a listing of the Utilities
// directory and adds the stored folders and placement. Menu openings and closings go the other
// way, from the delegate to whichever launcher owns the menu. The icon helpers hand out resized
// copies or tinted symbols and use the system folder picture as fallback.
constexpr const char* kUtilitiesPath = "/System/Applications/Utilities";
constexpr const char* kFinderPath = "/System/Library/CoreServices/Finder.app";
constexpr double kMenuIconSide = 16;
constexpr double kPanelIconSide = 32;

// A copy of `image` drawn at `side` points square, so the shared picture is never changed.
platform::ImageRef resizedCopy(const platform::ImageRef& image, double side) {
  if (!image) return nullptr;
  constexpr double kScale = 2;
  // Pixels are points times the scale, rounded up so that a fractional side doesn't lose its last
  // row: 16 points give 32 pixels, 32 points give 64.
  const int pixels = static_cast<int>(std::ceil(side * kScale));
  platform::Canvas canvas(pixels, pixels, kScale);
  canvas.drawImage(*image, platform::Rect::make(0, 0, side, side));
  return canvas.finish();
}

platform::ImageRef panelIcon(const std::string& path) {
  return resizedCopy(platform::Workspace::iconForFile(path), kPanelIconSide);
}

std::set<std::string> runningSet() {
  const auto identifiers = platform::Workspace::runningBundleIdentifiers();
  return {identifiers.begin(), identifiers.end()};
}

}  // namespace

// The string is parsed on the first call only and dereferenced unchecked, so an edited value must
// still parse as a UUID. buildAppsSnapshot uses this id both for the synthetic folder and as the
// key of its icon, so the two must match.
const platform::Uuid& AppDelegate::utilitiesFolderID() {
  static const platform::Uuid id = *platform::Uuid::fromString("0000FEED-0000-0000-0000-0000000055D1");
  return id;
}

// --- Icons ---

platform::ImageRef AppDelegate::menuIcon(const std::string& path) {
  return resizedCopy(platform::Workspace::iconForFile(path), kMenuIconSide);
}

platform::ImageRef AppDelegate::finderIcon() {
  // The workspace is asked first; the fixed path serves only when it finds no application for the
  // identifier.
  const auto url = platform::Workspace::urlForApplication("com.apple.finder");
  return menuIcon(url.value_or(platform::SystemLocations::path(kFinderPath)));
}

platform::ImageRef AppDelegate::folderGlyph(const AppFolder& folder) const {
  // The system's folder picture: what the workspace shows for a folder.
  const auto systemFolder = [] { return menuIcon(platform::Paths::home()); };
  // A folder with neither glyph nor colour keeps the system picture. With only a glyph it takes
  // the accent colour, and with only a colour it becomes a "folder.fill" symbol in that colour.
  if (!folder.glyph && !folder.colorHex) return systemFolder();
  // The accent is resolved each time the glyph is drawn, so it follows the user's setting.
  platform::DynamicColor color = platform::NamedColor::controlAccent;
  if (folder.colorHex) {
    // A colour string that doesn't parse is passed over, which leaves the accent in place.
    if (const auto rgb = rgbFromHex(*folder.colorHex)) color = platform::Color{rgb->r, rgb->g, rgb->b, 1};
  }
  if (auto tinted = tintedSymbolImage(folder.glyph.value_or("folder.fill"), kMenuIconSide, color)) return tinted;
  return systemFolder();
}

// --- Directory listing ---

std::vector<std::pair<std::string, std::string>> AppDelegate::appsInDirectory(const std::string& folder) const {
  std::vector<std::pair<std::string, std::string>> apps;
  auto names = platform::Files::listFolder(folder);
  // A folder that can't be listed gives an empty result, the same as one without applications.
  if (!names) return apps;
  // This plain sort fixes the order of names that the localized comparison below treats as equal,
  // since the stable sort keeps them as they stand here.
  std::ranges::sort(*names);
  for (const auto& name : *names) {
    // Skips hidden entries and whatever isn't an application bundle. The size test guarantees that
    // a name is left once the four characters of ".app" are cut: "Maps.app" has 8, so the first 4
    // remain as "Maps".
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
  // The provider holds the delegate weakly, so the panel doesn't keep it alive; once the delegate
  // is gone, the panel gets an empty snapshot. The delegate must already be owned by a shared_ptr
  // when this is wired, or the weak pointer stays empty.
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
    // The first application with a given bundle identifier wins. The maps below are keyed by it,
    // so a second entry would overwrite the first one's URL and icon.
    if (!seen.insert(app.bundleID).second) continue;
    snapshot.apps.push_back(AppsPanelApp{app.name, app.bundleID});
    snapshot.urlByID[app.bundleID] = app.url;
    snapshot.iconByID[app.bundleID] = panelIcon(app.url);
  }
  const std::string utilitiesFolder = platform::SystemLocations::path(kUtilitiesPath);
  std::vector<std::string> utilities;
  for (const auto& [name, url] : appsInDirectory(utilitiesFolder)) {
    const auto bundle = platform::Bundle::at(url);
    // A bundle that can't be read or has no identifier is known by its path instead, so it still
    // has a key for the maps.
    const std::string id = bundle && bundle->identifier() ? *bundle->identifier() : url;
    // An application already taken from the installed list is not added again, and it doesn't
    // become a member of the synthetic Utilities folder either.
    if (!seen.insert(id).second) continue;
    utilities.push_back(id);
    snapshot.apps.push_back(AppsPanelApp{name, id});
    snapshot.urlByID[id] = url;
    snapshot.iconByID[id] = panelIcon(url);
  }
  const LocalizedNameOrder order;
  // The utilities were appended after the installed applications, so the joined list has to be
  // sorted as a whole.
  std::ranges::stable_sort(snapshot.apps,
                           [&order](const AppsPanelApp& a, const AppsPanelApp& b) { return order.less(a.name, b.name); });
  snapshot.folders = folderStore_->folders();
  for (const AppFolder& folder : snapshot.folders) snapshot.folderIconByID[folder.id] = folderGlyph(folder);
  // The Utilities folder is made up here and isn't read from the store. It comes after the stored
  // folders, and is left out when no utility was added above.
  if (!utilities.empty()) {
    AppFolder folder;
    folder.id = utilitiesFolderID();
    folder.name = "Utilities";
    folder.members = std::move(utilities);
    snapshot.folders.push_back(std::move(folder));
    // The folder was moved from on the previous line, so the id is fetched again and not read from
    // it.
    snapshot.folderIconByID[utilitiesFolderID()] = menuIcon(utilitiesFolder);
  }
  snapshot.placement = folderStore_->placement();
  return snapshot;
}

// --- Menu delegate ---

void AppDelegate::menuNeedsUpdate(platform::Menu& menu) {
  if (appsMenu_->isAppsMenu(menu)) appsMenu_->fillAppsMenu(menu);
  // Every opening starts again at the start folder.
  if (foldersMenu_->isFoldersMenu(menu)) foldersMenu_->menuOpens(menu);
}

void AppDelegate::menuDidClose(platform::Menu& menu) {
  // A navigation or actions page not yet shown goes with the menu.
  if (foldersMenu_->isFoldersMenu(menu)) foldersMenu_->cancelPendingNavigation();
  if (appsMenu_->isAppsMenu(menu)) appsMenu_->menuClosed();
}

void AppDelegate::willHighlight(platform::Menu& menu, platform::MenuItem* item) { updateMenuKeyHighlight(item, menu); }
