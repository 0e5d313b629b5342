/*
 * Builds the list of applications and app folders as a menu, and turns that menu, in place, into
 * pages of actions for one application. A right click on a row packs an AppActionRequest, which a
 * zero-delay timer hands to the step that draws the next page; the same request travels back when
 * the listing is restored. At most one such step waits, in pendingActions_, while an action that
 * must outlive the menu waits in pendingAppAction_. One list of actions serves both the pages and
 * the context menu, paired by position with the titles from appActionSections. Stored callbacks
 * that reach back into the object hold it weakly, so a late timer, prompt or answer does nothing
 * once it is gone.
 */
#include "launch/launchers/AppsMenu.h"

#include "app/DodiRerDiag.h"
#include "app/FolderPromptPopover.h"
#include "app/LocalizedNameOrder.h"
#include "app/PermissionGuide.h"
#include "app/WorkspaceUtilities.h"
#include "launch/launchers/ActionPageRow.h"
#include "launchers/AppFolder.h"
#include "launchers/AppFolderStore.h"
#include "launchers/AppItemActions.h"
#include "launchers/AppRowView.h"
#include "launchers/FolderRowView.h"
#include "launchers/FoldersPath.h"
#include "launchers/InstalledApps.h"
#include "notes/AppleNotesBridge.h"
#include "platform/Alert.h"
#include "platform/BackgroundQueue.h"
#include "platform/Button.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoopMode.h"
#include "platform/ScriptRunner.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLocations.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// A menu's deferred steps run on the loop's next pass, tracking or not, as the system's timers
// added to both modes do.
constexpr platform::RunLoopMode kMenuPassModes = platform::RunLoopMode::defaultMode | platform::RunLoopMode::eventTracking;

// A callback that runs `body` on the menu's family while it lives.
template <class Body>
auto weakly(AppsMenu& menu, Body body) {
  // `body` is kept by value, so whatever it captures must also be held by value: the callback
  // usually runs long after the function that made it has returned.
  return [weak = platform::WeakRef<AppsMenu>(&menu), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

constexpr const char* kUtilitiesPath = "/System/Applications/Utilities";
constexpr const char* kEmptyFolderTitle = "(Empty - Right-Click An App To Add It)";

// The last path component without its extension: "Foo" for ".../Foo.app".
std::optional<std::string> urlOf(const platform::MenuItem& item) {
  // The pointer form of any_cast gives null for an object of another type instead of throwing, so
  // an item without a URL ends as nullopt.
  if (const auto* url = std::any_cast<std::string>(&item.representedObject())) return *url;
  return std::nullopt;
}

std::set<std::string> runningSet() {
  const auto identifiers = platform::Workspace::runningBundleIdentifiers();
  return {identifiers.begin(), identifiers.end()};
}


// The folder a menu item names by its id text, while it still exists.
const AppFolder* folderNamedBy(const platform::MenuItem& sender, const AppFolderStore& store) {
  // Null comes back in three cases: the item holds no text, the text is no UUID, or the folder has
  // been deleted since the menu was filled. The pointer belongs to the store, so callers copy the
  // id out of it before they build a callback.
  const auto* text = std::any_cast<std::string>(&sender.representedObject());
  const auto id = text ? platform::Uuid::fromString(*text) : std::nullopt;
  return id ? store.folder(*id) : nullptr;
}

constexpr const char* kAutomationPage = "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
constexpr const char* kFinderID = "com.apple.finder";

std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

// "/Applications/Foo.app" gives "Foo", and "Foo.bar.app" gives "Foo.bar", as only the last dot
// counts. A dot in first place is kept, so a name like ".hidden" does not become empty.
std::string fileNameWithoutExtension(const std::string& path) {
  std::string name = FoldersPath::lastComponent(path);
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Looked up when an action runs, not when its row is built, because the application may have quit
// in between; the result is then nullopt and the action does nothing. With several instances
// running, the first one listed is taken.
std::optional<pid_t> firstRunning(const std::string& bundleID) {
  const auto running = platform::Workspace::runningApplications(bundleID);
  if (running.empty()) return std::nullopt;
  return running.front().processIdentifier;
}

}  // namespace

AppsMenu::AppsMenu(Needs needs) : needs_(std::move(needs)) {}

AppsMenu::~AppsMenu() = default;

// menu_ has to be set before the rebuild, which returns at once without it.
void AppsMenu::makeMenu() {
  menu_ = std::make_unique<platform::Menu>();
  menu_->setDelegate(&needs_.menuDelegate);
  rebuildAppsMenu();
}

void AppsMenu::dropMenu() { menu_.reset(); }

// The caller owns the menu; hubMenu_ only refers to it, and the address stays the same as the
// unique_ptr moves out. A second call points hubMenu_ at the newer menu, and from then on refills
// go there.
std::unique_ptr<platform::Menu> AppsMenu::makeHubMenu() {
  auto menu = std::make_unique<platform::Menu>();
  menu->setDelegate(&needs_.menuDelegate);
  hubMenu_ = menu.get();
  fillAppsMenu(*menu);
  return menu;
}

// Drops a page step still waiting, so that it cannot refill a menu that has closed.
// pendingAppAction_ is left alone on purpose: runAppActionAndClose() closes the menu first and
// runs that action afterwards.
void AppsMenu::menuClosed() {
  if (pendingActions_) pendingActions_->invalidate();
  pendingActions_.reset();
}

// --- The Apps menu ---

void AppsMenu::rebuildAppsMenu() {
  // With menu_ set, shownAppsMenu() has at least that menu to return, so the result can be
  // dereferenced.
  if (!menu_) return;
  fillAppsMenu(*shownAppsMenu());
}

// The hub's entry replaces the Apps menu by the one it made last: that is the menu on screen.
platform::Menu* AppsMenu::shownAppsMenu() const {
  if (platform::Menu* hubMenu = hubMenu_.get()) return hubMenu;
  return menu_.get();
}

// Works from one reading of the installed and the running applications, shared by the top level
// and the folder submenus, so the rows of one fill agree with each other. Items are collected with
// their names first, because their order depends on the placement setting.
void AppsMenu::fillAppsMenu(platform::Menu& menu) {
  menu.removeAllItems();
  const std::vector<InstalledApp> installed = InstalledApps::all();
  const std::set<std::string> running = runningSet();

  using Entry = std::pair<std::string, std::unique_ptr<platform::MenuItem>>;
  std::vector<Entry> folderItems;
  for (const AppFolder& folder : needs_.folderStore.folders()) {
    auto submenu = std::make_unique<platform::Menu>();
    populateFolderSubmenu(*submenu, folder, installed, running);
    auto item = std::make_unique<platform::MenuItem>(folder.name);
    item->setImage(platform::Icon{needs_.folderGlyph(folder), false, {}});
    item->setSubmenu(std::move(submenu));
    folderItems.emplace_back(folder.name, std::move(item));
  }
  // Utilities joins the folder group after the user's own folders. It counts for hasFolders too,
  // so the separator appears even when the user has made no folder.
  if (auto utilities = buildUtilitiesItem()) folderItems.emplace_back("Utilities", std::move(utilities));

  // An application filed in a folder gets no row at the top level. With members {com.a, com.b} and
  // com.a and com.c installed, only com.c is listed here.
  std::set<std::string> filed;
  for (const AppFolder& folder : needs_.folderStore.folders()) filed.insert(folder.members.begin(), folder.members.end());
  std::vector<Entry> appItems;
  for (const InstalledApp& app : installed) {
    if (filed.contains(app.bundleID)) continue;
    appItems.emplace_back(app.name, appRowItem(app.name, app.url, app.bundleID, std::nullopt, running.contains(app.bundleID)));
  }

  const bool hasFolders = !folderItems.empty();
  // Moves the items into the menu and leaves null pointers behind, so each list can be added only
  // once.
  auto addAll = [&menu](std::vector<Entry>& entries) {
    for (auto& [name, item] : entries) menu.addItem(std::move(item));
  };
  switch (needs_.folderStore.placement()) {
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
      // Folders are joined ahead of the applications, and the stable sort keeps that order among
      // names that compare equal: a folder "Music" stays above an application "Music". The entries
      // own their items and can only be moved.
      for (auto& entry : appItems) joined.push_back(std::move(entry));
      const LocalizedNameOrder order;
      std::ranges::stable_sort(joined, [&order](const Entry& a, const Entry& b) { return order.less(a.first, b.first); });
      addAll(joined);
      break;
    }
  }
  menu.addItem(platform::MenuItem::separator());
  menu.addItem("Settings…", weakly(*this, [](AppsMenu& self, platform::MenuItem&) { self.needs_.openAppsSettings(); }));
  menu.addItem(platform::MenuItem::separator());
  menu.addItem("Quit", [](platform::MenuItem&) { platform::SharedApplication::terminate(); }, "q");
}

// Clears the menu first, so it serves a new submenu as well as one that is on screen showing a
// page of actions.
void AppsMenu::populateFolderSubmenu(platform::Menu& menu, const AppFolder& folder,
                                        const std::vector<InstalledApp>& installed, const std::set<std::string>& running) {
  menu.removeAllItems();
  std::map<std::string, const InstalledApp*> byID;
  // The first application with a given identifier wins; later duplicates are ignored. The map
  // points into `installed`, which must stay unchanged while the map is in use.
  for (const InstalledApp& app : installed) byID.try_emplace(app.bundleID, &app);
  bool added = false;
  for (const std::string& member : folder.members) {
    std::optional<std::string> url;
    if (member.starts_with("/")) {
      // A member stored as a path is only ever handed to the workspace, and only while it exists.
      if (platform::Files::exists(member)) url = member;
    } else {
      // An identifier the workspace cannot resolve gives no URL, and the member is skipped below.
      // It stays in the folder's list, so its row returns once the application can be found again.
      url = platform::Workspace::urlForApplication(member);
    }
    if (!url) continue;
    // The installed list's name is preferred; a member missing from that list is named after its
    // file, so "/Applications/Foo.app" shows as "Foo".
    const auto found = byID.find(member);
    const std::string name = found != byID.end() ? found->second->name : fileNameWithoutExtension(*url);
    menu.addItem(appRowItem(name, *url, member, folder.id, running.contains(member)));
    added = true;
  }
  // Tests for rows added, not for members: a folder whose members all fail to resolve also gets
  // the placeholder.
  if (!added) menu.addItem(kEmptyFolderTitle).setEnabled(false);
  menu.addItem(platform::MenuItem::separator());
  menu.addItem(folderActionItem("Rename Folder…", folder.id, &AppsMenu::renameFolderAction));
  menu.addItem(folderActionItem("Delete Folder", folder.id, &AppsMenu::deleteFolderAction));
}

// Puts back one folder's listing without touching the rest of the menu. If the folder has been
// deleted meanwhile there is nothing to list, and the whole menu is rebuilt.
void AppsMenu::repopulateFolderSubmenu(platform::Menu& menu, const platform::Uuid& folderID) {
  const AppFolder* folder = needs_.folderStore.folder(folderID);
  if (!folder) {
    rebuildAppsMenu();
    return;
  }
  const AppFolder copy = *folder;
  populateFolderSubmenu(menu, copy, InstalledApps::all(), runningSet());
}

// Returns null when the directory yields no applications, and the caller then adds no entry. These
// are plain items without AppRowView, so they have no page of actions.
std::unique_ptr<platform::MenuItem> AppsMenu::buildUtilitiesItem() {
  const std::string folder = platform::SystemLocations::path(kUtilitiesPath);
  const auto apps = needs_.appsInDirectory(folder);
  if (apps.empty()) return nullptr;
  auto submenu = std::make_unique<platform::Menu>();
  for (const auto& [name, url] : apps) {
    platform::MenuItem& item =
        submenu->addItem(name, weakly(*this, [](AppsMenu& self, platform::MenuItem& chosen) { self.openItem(chosen); }));
    // openItem() reads the URL back from here; without it, choosing the item would do nothing.
    item.setRepresentedObject(url);
    item.setImage(platform::Icon{needs_.menuIcon(url), false, {}});
  }
  auto item = std::make_unique<platform::MenuItem>("Utilities");
  item->setImage(platform::Icon{needs_.menuIcon(folder), false, {}});
  item->setSubmenu(std::move(submenu));
  return item;
}

// The item carries the folder's id as text, not the folder itself, and folderNamedBy() looks it up
// on the click. A rename made since the fill is therefore seen, and a deleted folder is noticed.
std::unique_ptr<platform::MenuItem> AppsMenu::folderActionItem(const std::string& title, const platform::Uuid& folderID,
                                                                  void (AppsMenu::*action)(platform::MenuItem&)) {
  auto item = std::make_unique<platform::MenuItem>(
      title, weakly(*this, [action](AppsMenu& self, platform::MenuItem& chosen) { (self.*action)(chosen); }));
  item->setRepresentedObject(folderID.uuidString());
  return item;
}

// The row can be opened in two ways, by the view's click handler and by the item's own action. The
// first has the URL captured, the second reads it from the represented object, so both must be
// given the same one.
std::unique_ptr<platform::MenuItem> AppsMenu::appRowItem(const std::string& name, const std::string& url,
                                                            const std::string& member, std::optional<platform::Uuid> inFolder,
                                                            bool isRunning) {
  platform::WeakRef<AppsMenu> weak(this);
  auto onClick = [url] { WorkspaceUtilities::openAppOrURL(url); };
  // The page is not drawn here: drawing it empties the menu that holds this row, which could
  // destroy the view while its handler is still running. The request keeps the menu weakly, as it
  // may be gone when the timer fires.
  auto onRightClick = [weak, name, url, member, inFolder, isRunning](platform::Menu* menu) {
    AppsMenu* self = weak.get();
    if (!self) return;
    self->scheduleAppsTimer(AppActionRequest{name, url, member, inFolder, isRunning, menu},
                            &AppsMenu::fireShowAppItemActions);
  };
  auto item = std::make_unique<platform::MenuItem>(
      name, weakly(*this, [](AppsMenu& self, platform::MenuItem& chosen) { self.appRowReturn(chosen); }));
  item->setKeyEquivalent("");
  item->setView(std::make_unique<AppRowView>(name, needs_.menuIcon(url), isRunning, std::move(onClick), std::move(onRightClick)));
  item->setRepresentedObject(url);
  return item;
}

void AppsMenu::appRowReturn(platform::MenuItem& item) {
  if (const auto url = urlOf(item)) WorkspaceUtilities::openAppOrURL(*url);
}

void AppsMenu::openItem(platform::MenuItem& item) {
  if (const auto url = urlOf(item)) WorkspaceUtilities::openAppOrURL(*url);
}

// --- Deferred steps of the menu's pages ---

void AppsMenu::scheduleAppsTimer(AppActionRequest request, AppsTimerTarget target) {
  // A new step replaces the one still waiting, so two quick clicks lead to one page, the later
  // one.
  if (pendingActions_) pendingActions_->invalidate();
  platform::WeakRef<AppsMenu> weak(this);
  // Default and event tracking: the step runs on the next pass of the loop even while the menu
  // tracks (and waits out a modal session).
  pendingActions_ = platform::Timer::scheduled(0, false, kMenuPassModes,
                                                  [weak, request = std::move(request), target](platform::Timer&) {
                                                    if (AppsMenu* self = weak.get()) (self->*target)(request);
                                                  });
}

void AppsMenu::fireRestoreAppsListing(const std::optional<AppActionRequest>& request) {
  // The timer has fired and is dropped first. `request` stays valid although the timer's callback
  // held the original, because calling through the member pointer converts it to a temporary
  // optional that lasts for the whole call.
  pendingActions_.reset();
  if (!request) return;
  platform::Menu* menu = request->menu.get();
  // A page opened from a folder's submenu restores that submenu alone; rebuilding everything would
  // replace the submenu the user is in. A request from the top level, or one whose menu is gone,
  // takes the full rebuild.
  if (request->inFolder && menu) {
    repopulateFolderSubmenu(*menu, *request->inFolder);
    return;
  }
  rebuildAppsMenu();
}

// --- The app actions ---

std::vector<AppsMenu::AppActionEntry> AppsMenu::appActionEntries(const std::string& url, const std::string& member,
                                                                      const AppFolder* current,
                                                                      const std::vector<AppFolder>& others, bool isRunning,
                                                                      const std::optional<AppActionRequest>& page) {
  // The order and number of entries must match the titles of appActionSections() for the same
  // state. For a running application outside any folder, with two folders to choose from: 4
  // general entries, 2 folders, 1 new folder, 2 for running, 1 trash and 1 settings, 11 in all.
  // Adding, dropping or moving an entry here needs the same change in the titles.
  std::vector<AppActionEntry> entries;
  const bool onPage = page.has_value();
  // On the page every row but the trash closes the menu first; in the context menu only the
  // trash is confirmed in a submenu.
  const bool closes = onPage;
  entries.push_back({needs_.menuIcon(url), closes, weakly(*this, [url](AppsMenu&) { WorkspaceUtilities::openAppOrURL(url); })});
  entries.push_back({needs_.finderIcon(), closes, [url] {
                       const std::string contents = url + "/Contents";
                       // A bundle with a Contents directory is shown opened up at that directory;
                       // anything else is just revealed as a file.
                       if (platform::Files::exists(contents)) {
                         platform::Workspace::selectFile(std::nullopt, contents);
                       } else {
                         platform::Workspace::activateFileViewerSelecting({url});
                       }
                     }});
  entries.push_back({needs_.finderIcon(), closes, [url] { platform::Workspace::activateFileViewerSelecting({url}); }});
  entries.push_back({needs_.finderIcon(), closes, weakly(*this, [url](AppsMenu& self) { self.finderGetInfo(url); })});

  if (current) {
    // Ids are copied out because `current` and `others` belong to the caller and are gone by the
    // time a row is clicked.
    const platform::Uuid from = current->id;
    entries.push_back({nullptr, closes, weakly(*this, [member, from](AppsMenu& self) { self.needs_.folderStore.removeMember(member, from); })});
    for (const AppFolder& other : others) {
      const platform::Uuid to = other.id;
      entries.push_back({needs_.folderGlyph(other), closes, weakly(*this, [member, from, to](AppsMenu& self) {
                           self.needs_.folderStore.removeMember(member, from);
                           self.needs_.folderStore.addMember(member, to);
                         })});
    }
    // The application leaves its old folder only after the new one has been created, so dismissing
    // the prompt leaves it where it was. The weak reference is taken again because the prompt is
    // answered later, when `self` may no longer exist.
    entries.push_back({nullptr, closes, weakly(*this, [member, from](AppsMenu& self) {
                         platform::WeakRef<AppsMenu> weak(&self);
                         self.promptNewFolder([weak, member, from](const platform::Uuid& created) {
                           AppsMenu* again = weak.get();
                           if (!again) return;
                           again->needs_.folderStore.removeMember(member, from);
                           again->needs_.folderStore.addMember(member, created);
                         });
                       })});
  } else {
    for (const AppFolder& other : others) {
      const platform::Uuid to = other.id;
      entries.push_back(
          {needs_.folderGlyph(other), closes, weakly(*this, [member, to](AppsMenu& self) { self.needs_.folderStore.addMember(member, to); })});
    }
    entries.push_back({nullptr, closes, weakly(*this, [member](AppsMenu& self) {
                         platform::WeakRef<AppsMenu> weak(&self);
                         self.promptNewFolder([weak, member](const platform::Uuid& created) {
                           if (AppsMenu* again = weak.get()) again->needs_.folderStore.addMember(member, created);
                         });
                       })});
  }
  // These two entries exist only for a running application, so `isRunning` must be the value the
  // titles were made with.
  if (isRunning) {
    entries.push_back({nullptr, closes, [member] {
                         if (const auto pid = firstRunning(member)) platform::Workspace::hide(*pid);
                       }});
    entries.push_back({nullptr, closes, [member] {
                         // A polite quit: the application may ask to save or refuse.
                         if (const auto pid = firstRunning(member)) platform::Workspace::terminate(*pid);
                       }});
  }
  if (onPage) {
    // The flag is false so that the menu stays open and turns to the confirmation page. The whole
    // request goes along, as that page needs it to find its way back.
    entries.push_back({nullptr, false, weakly(*this, [request = *page](AppsMenu& self) {
                         self.scheduleAppsTimer(request, &AppsMenu::fireShowAppTrashConfirm);
                       })});
  } else {
    // Here the flag means something else: the caller puts this entry into a confirming submenu
    // instead of running it straight from the row.
    entries.push_back({nullptr, true, weakly(*this, [url](AppsMenu& self) { self.moveAppToTrash(url); })});
  }
  entries.push_back({nullptr, closes, weakly(*this, [](AppsMenu& self) { self.needs_.openAppsSettings(); })});
  return entries;
}

void AppsMenu::fireShowAppItemActions(const std::optional<AppActionRequest>& request) {
  pendingActions_.reset();
  if (request) showAppItemActions(*request);
}

// Draws the actions over the menu the click came from, or over the shown Apps menu if that one is
// gone. The title row is disabled and serves as a heading.
void AppsMenu::showAppItemActions(const AppActionRequest& request) {
  platform::Menu* menu = request.menu.get() ? request.menu.get() : shownAppsMenu();
  if (!menu) return;
  menu->removeAllItems();
  menu->addItem(actionPageRow("Back", nullptr, FolderRowView::Accessory::back, weakly(*this, [request](AppsMenu& self) {
                          self.scheduleAppsTimer(request, &AppsMenu::fireRestoreAppsListing);
                        })));
  platform::MenuItem& title = menu->addItem(request.name);
  title.setImage(platform::Icon{needs_.menuIcon(request.url), false, {}});
  title.setEnabled(false);
  menu->addItem(platform::MenuItem::separator());

  // A folder deleted since the right click gives null, and the application is then treated as
  // being in no folder.
  const AppFolder* current = request.inFolder ? needs_.folderStore.folder(*request.inFolder) : nullptr;
  const std::optional<AppFolder> currentCopy = current ? std::optional<AppFolder>(*current) : std::nullopt;
  std::vector<AppFolder> others;
  // The context that yields the titles and the arguments that yield the entries are filled from
  // the same folders in the same order; that is what lets them be paired by position.
  AppActionContext context{request.isRunning, std::nullopt, {}};
  if (currentCopy) context.currentFolderName = currentCopy->name;
  for (const AppFolder& folder : needs_.folderStore.folders()) {
    if (currentCopy && folder.id == currentCopy->id) continue;
    others.push_back(folder);
    context.otherFolderNames.push_back(folder.name);
  }
  const auto sections = appActionSections(context);
  const auto entries =
      appActionEntries(request.url, request.member, currentCopy ? &*currentCopy : nullptr, others, request.isRunning, request);
  std::size_t titleCount = 0;
  for (const auto& section : sections) titleCount += section.size();
  // If the counts differ, a label could run its neighbour's action, for example moving to the
  // Trash from another row. The page then stops at the Back row and the heading.
  if (titleCount != entries.size()) return;
  std::size_t at = 0;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (s > 0) menu->addItem(platform::MenuItem::separator());
    for (const std::string& label : sections[s]) {
      // `at` runs on across the sections: with sections of 2 and 3 titles, the first row of the
      // second takes entries[2].
      const AppActionEntry& entry = entries[at++];
      if (entry.flag) {
        menu->addItem(appActionRow(label, entry.icon, entry.action));
      } else {
        // The trash row only turns the page: it runs at once, without closing the menu.
        menu->addItem(actionPageRow(label, entry.icon, FolderRowView::Accessory::none, entry.action));
      }
    }
  }
}

std::unique_ptr<platform::MenuItem> AppsMenu::appActionRow(const std::string& title, platform::ImageRef icon,
                                                              std::function<void()> action) {
  return actionPageRow(title, std::move(icon), FolderRowView::Accessory::none,
                 weakly(*this, [action](AppsMenu& self) { self.runAppActionAndClose(action); }));
}

void AppsMenu::runAppActionAndClose(std::function<void()> action) {
  // A waiting page step is dropped so that it cannot redraw the menu being closed.
  if (pendingActions_) pendingActions_->invalidate();
  pendingActions_.reset();
  // Closes the Apps menu and every submenu of it, whichever holds the page.
  for (platform::Menu* menu : {menu_.get(), hubMenu_.get()}) {
    if (menu) menu->cancelTracking();
  }
  // If a second action arrives before the timer fires, it replaces the first; the first timer then
  // runs it and the second finds nothing to run.
  pendingAppAction_ = std::move(action);
  // Default mode only: it fires once the menu's tracking loop has ended.
  platform::Timer::scheduled(0, false, platform::RunLoopMode::defaultMode,
                             weakly(*this, [](AppsMenu& self, platform::Timer&) { self.runPendingAppAction(); }));
}

void AppsMenu::runPendingAppAction() {
  // Taken out and cleared before the call, so that an action which sets a new pending action does
  // not have it wiped afterwards. The explicit null is needed because a moved-from std::function
  // may still hold something.
  auto action = std::move(pendingAppAction_);
  pendingAppAction_ = nullptr;
  if (action) action();
}

// Fills a context menu for one application from the current state, without a request, so
// appActionEntries() builds its variant for use outside the pages. If several folders list the
// identifier, the first one counts as the current folder.
void AppsMenu::populateAppContextMenu(platform::Menu& menu, const std::string& bundleID, const std::string& url) {
  const auto running = platform::Workspace::runningBundleIdentifiers();
  const bool isRunning = std::ranges::find(running, bundleID) != running.end();
  std::optional<AppFolder> current;
  for (const AppFolder& folder : needs_.folderStore.folders()) {
    if (std::ranges::find(folder.members, bundleID) != folder.members.end()) {
      current = folder;
      break;
    }
  }
  AppActionContext context{isRunning, std::nullopt, {}};
  std::vector<AppFolder> others;
  if (current) context.currentFolderName = current->name;
  for (const AppFolder& folder : needs_.folderStore.folders()) {
    if (current && folder.id == current->id) continue;
    others.push_back(folder);
    context.otherFolderNames.push_back(folder.name);
  }
  const auto sections = appActionSections(context);
  const auto entries = appActionEntries(url, bundleID, current ? &*current : nullptr, others, isRunning, std::nullopt);
  std::size_t titleCount = 0;
  for (const auto& section : sections) titleCount += section.size();
  // On a mismatch nothing is added at all, since no title can be matched to its action with
  // certainty.
  if (titleCount != entries.size()) return;
  // Wraps an action so that the apps panel closes before it runs. `this` is used only while the
  // menu is being built; the callback that is kept holds a weak reference.
  const auto closingPanel = [this](std::function<void()> action) {
    return weakly(*this, [action](AppsMenu& self) {
      self.needs_.closeAppsPanel();
      if (action) action();
    });
  };
  const auto closureItem = [this](const std::string& title, AppActionClosureBox box) {
    auto item = std::make_unique<platform::MenuItem>(
        title, weakly(*this, [](AppsMenu& self, platform::MenuItem& sender) { self.runAppClosureItem(sender); }), "");
    // The action travels in the item itself, and runAppClosureItem() takes it out again when the
    // item is chosen.
    item->setRepresentedObject(std::move(box));
    return item;
  };
  std::size_t at = 0;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (s > 0) menu.addItem(platform::MenuItem::separator());
    for (const std::string& title : sections[s]) {
      const AppActionEntry& entry = entries[at++];
      if (entry.flag) {
        // The parent item has no action of its own: the move happens only through the single item
        // of its submenu, which names the application, as in "Move “Foo” to Trash".
        auto parent = std::make_unique<platform::MenuItem>(title);
        auto submenu = std::make_unique<platform::Menu>();
        submenu->addItem(closureItem("Move " + quoted(fileNameWithoutExtension(url)) + " to Trash",
                                     AppActionClosureBox{closingPanel(entry.action)}));
        parent->setSubmenu(std::move(submenu));
        menu.addItem(std::move(parent));
        continue;
      }
      auto item = closureItem(title, AppActionClosureBox{closingPanel(entry.action)});
      if (entry.icon) item->setImage(platform::Icon{entry.icon, false, {}});
      menu.addItem(std::move(item));
    }
  }
}

void AppsMenu::runAppClosureItem(platform::MenuItem& sender) {
  // An item that holds another type, or a box with an empty function, is ignored.
  const auto* box = std::any_cast<AppActionClosureBox>(&sender.representedObject());
  if (box && box->run) box->run();
}

// --- Prompts, Trash and Get Info ---

void AppsMenu::promptNewFolder(std::function<void(const platform::Uuid&)> then) {
  const auto anchor = needs_.promptAnchor();
  // With nowhere to hang the prompt, no folder is created and `then` is not called, so a move that
  // was waiting for it leaves the application in place.
  if (!anchor) return;
  FolderPromptPopover::Prompt prompt;
  prompt.title = "Move To A New Folder";
  prompt.message = "Name this folder.";
  prompt.editable = true;
  prompt.nameHandler = weakly(*this, [then](AppsMenu& self, const std::string& name) {
    // The folder is created only when the name is handed over; its id goes to `then`, which files
    // the application there.
    const platform::Uuid created = self.needs_.folderStore.createFolder(name);
    if (then) then(created);
  });
  // The button is dereferenced without a check, so promptAnchor() must supply one whenever it
  // returns an anchor.
  needs_.folderPrompt().present(prompt, *anchor->button, anchor->rect, false);
}

void AppsMenu::renameFolderAction(platform::MenuItem& sender) {
  const AppFolder* folder = folderNamedBy(sender, needs_.folderStore);
  if (!folder) return;
  const auto anchor = needs_.promptAnchor();
  if (!anchor) return;
  FolderPromptPopover::Prompt prompt;
  prompt.title = "Rename Folder";
  prompt.message = "New name for " + quoted(folder->name) + ".";
  prompt.editable = true;
  prompt.fieldText = folder->name;
  // Keeps the id rather than `folder`, a pointer into the store that may no longer be valid when
  // the name is entered.
  prompt.nameHandler = weakly(*this, [id = folder->id](AppsMenu& self, const std::string& name) { self.needs_.folderStore.renameFolder(id, name); });
  needs_.folderPrompt().present(prompt, *anchor->button, anchor->rect, false);
}

void AppsMenu::deleteFolderAction(platform::MenuItem& sender) {
  const AppFolder* folder = folderNamedBy(sender, needs_.folderStore);
  if (!folder) return;
  const auto anchor = needs_.promptAnchor();
  if (!anchor) return;
  FolderPromptPopover::Prompt prompt;
  prompt.title = "Delete folder " + quoted(folder->name) + "?";
  prompt.message = "This removes the folder from the Apps menu. The apps themselves stay installed.";
  // Not editable, so the prompt asks for a plain confirmation and the answer arrives through
  // confirmHandler instead of nameHandler.
  prompt.editable = false;
  prompt.confirmTitle = "Delete";
  prompt.confirmHandler = weakly(*this, [id = folder->id](AppsMenu& self) { self.needs_.folderStore.deleteFolder(id); });
  FolderPromptPopover& popover = needs_.folderPrompt();
  popover.present(prompt, *anchor->button, anchor->rect, false);
  popover.content.confirmButton->setBezelColor(platform::DynamicColor(platform::NamedColor::systemRed));
}

void AppsMenu::fireShowAppTrashConfirm(const std::optional<AppActionRequest>& request) {
  pendingActions_.reset();
  if (request) showAppTrashConfirm(*request);
}

void AppsMenu::showAppTrashConfirm(const AppActionRequest& request) {
  platform::Menu* menu = request.menu.get() ? request.menu.get() : shownAppsMenu();
  if (!menu) return;
  menu->removeAllItems();
  // Shared by Back and Cancel: both return to the actions page, one step up, not to the listing.
  // The timer is needed here too, as the rows being clicked are removed by the redraw.
  const auto backToActions = weakly(*this, [request](AppsMenu& self) {
    self.scheduleAppsTimer(request, &AppsMenu::fireShowAppItemActions);
  });
  menu->addItem(actionPageRow("Back", nullptr, FolderRowView::Accessory::back, backToActions));
  platform::MenuItem& title = menu->addItem("Move " + quoted(request.name) + " To Trash?");
  title.setImage(platform::Icon{needs_.menuIcon(request.url), false, {}});
  title.setEnabled(false);
  menu->addItem(platform::MenuItem::separator());
  // Goes through appActionRow(), so the menu closes before the move runs, while Back and Cancel
  // keep it open.
  menu->addItem(appActionRow("Move to Trash", nullptr,
                             weakly(*this, [url = request.url](AppsMenu& self) { self.moveAppToTrash(url); })));
  menu->addItem(actionPageRow("Cancel", nullptr, FolderRowView::Accessory::none, backToActions));
}

void AppsMenu::moveAppToTrash(const std::string& url) {
  // The folders keep listing the application's key.
  platform::Workspace::recycle({url});
}

// Looks up the permission without raising the question, then chooses: granted sends the script,
// denied shows the alert, not asked yet asks in the background, and any other state tries the
// script anyway.
void AppsMenu::finderGetInfo(const std::string& path) {
  const std::string script = finderGetInfoScript(path);
  const auto state = AppleNotesBridge::automation(kFinderID, false);
  if (state == AppleNotesBridge::Automation::granted) {
    sendGetInfo(script);
    return;
  }
  DodiRerDiag::line("GETINFO Finder automation " + std::string(AppleNotesBridge::caseName(state)));
  switch (state) {
    case AppleNotesBridge::Automation::denied:
      showFinderControlOff();
      return;
    case AppleNotesBridge::Automation::notAsked:
      break;
    default:
      sendGetInfo(script);
      return;
  }
  // While the question is still open, further requests are dropped, so the user is not asked
  // twice. The flag is cleared on the main queue as soon as the answer arrives, before the answer
  // is acted on.
  if (askingFinder_) return;
  askingFinder_ = true;
  platform::WeakRef<AppsMenu> weak(this);
  // The system's question waits for the user: never on the main thread.
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [weak, script] {
    const auto answer = AppleNotesBridge::automation(kFinderID, true);
    // The background block only passes the weak reference along; it is turned into a pointer on
    // the main queue, where the menus are used.
    platform::MainQueue::async([weak, script, answer] {
      AppsMenu* self = weak.get();
      if (!self) return;
      DodiRerDiag::line("GETINFO Finder automation answer " + std::string(AppleNotesBridge::caseName(answer)));
      self->askingFinder_ = false;
      // Only a clear refusal leads to the alert; with any other answer the script is still tried.
      if (answer == AppleNotesBridge::Automation::denied) {
        self->showFinderControlOff();
        return;
      }
      self->sendGetInfo(script);
    });
  });
}

void AppsMenu::sendGetInfo(const std::string& source) {
  // Finder reports nothing back worth showing; errors are ignored.
  (void)platform::ScriptRunner::run(source);
}

void AppsMenu::showFinderControlOff() {
  // Brings the application to the front first, as an alert from an inactive one could open behind
  // other windows.
  platform::SharedApplication::activateIgnoringOtherApps();
  // True from major version 27 on; 26 still gets the other text.
  const bool macOS27 = platform::ProcessInfo::operatingSystemVersion().majorVersion > 26;
  platform::Alert alert;
  alert.messageText = "Finder Control Is Off";
  alert.informativeText = PermissionGuide::finderOffText(macOS27);
  alert.buttons = {"Open System Settings\u2026", "Cancel"};
  // runModal() gives the index of the chosen button, so 0 is "Open System Settings…" and the order
  // of the list above matters.
  if (alert.runModal() == 0) platform::Workspace::open(std::string(kAutomationPage));
}

// Compares addresses, so a folder's submenu does not count as the Apps menu. Once the hub's menu
// is gone its reference gives null, which no real menu's address equals.
bool AppsMenu::isAppsMenu(const platform::Menu& menu) const {
  return (menu_ && &menu == menu_.get()) || &menu == hubMenu_.get();
}
