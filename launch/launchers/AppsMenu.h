#pragma once

#include "launch/launchers/AppActionRequest.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Menu.h"
#include "platform/Uuid.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AppFolderStore;
class FolderPromptPopover;
struct AppFolder;
struct InstalledApp;
namespace platform {
class Timer;
class View;
}  // namespace platform

// The Apps menu: the app folders as submenus, Utilities, the loose applications and the closing
// items, the actions page and Trash confirmation of one application, the Apps panel's context
// menu, the app folder prompts and Finder's Get Info; the same for the hub's Apps menu. Made and
// owned by the application delegate, which stays the menus' delegate and passes in what the
// menu needs of it; main thread only.
class AppsMenu {
 public:
  struct Needs {
    AppFolderStore& folderStore;
    // What the menus made here tell of their opening and closing.
    platform::MenuDelegate& menuDelegate;
    std::function<void()> openAppsSettings;
    // The Apps panel closes before an action of its context menu runs.
    std::function<void()> closeAppsPanel;
    // The prompt an app folder's name is asked in, and where it hangs.
    std::function<FolderPromptPopover&()> folderPrompt;
    std::function<std::optional<PromptAnchor>()> promptAnchor;
    // The applications directly in a folder, by name, each with its path.
    std::function<std::vector<std::pair<std::string, std::string>>(const std::string& folder)> appsInDirectory;
    // The file's workspace icon at menu size, Finder's, and an app folder's glyph.
    std::function<platform::ImageRef(const std::string& path)> menuIcon;
    std::function<platform::ImageRef()> finderIcon;
    std::function<platform::ImageRef(const AppFolder&)> folderGlyph;
  };

  using AppsTimerTarget = void (AppsMenu::*)(const std::optional<AppActionRequest>&);

  explicit AppsMenu(Needs needs);
  ~AppsMenu();
  AppsMenu(const AppsMenu&) = delete;
  AppsMenu& operator=(const AppsMenu&) = delete;

  // The Apps item's menu, filled.
  void makeMenu();
  // The Apps item went, and its menu with it.
  void dropMenu();
  // A menu for the hub's Apps entry, filled and kept up to date like the item's.
  [[nodiscard]] std::unique_ptr<platform::Menu> makeHubMenu();
  void rebuildAppsMenu();
  // The hub's entry replaces the Apps menu by the one it made last: that is the menu on screen.
  [[nodiscard]] platform::Menu* shownAppsMenu() const;
  // Empties `menu` and fills it with the folders, Utilities, the loose applications and the
  // closing items.
  void fillAppsMenu(platform::Menu& menu);
  // A page not yet shown goes with the menu.
  void menuClosed();
  [[nodiscard]] bool isAppsMenu(const platform::Menu& menu) const;

  // The one deferred menu action waiting for the next pass of the loop.
  void scheduleAppsTimer(AppActionRequest request, AppsTimerTarget target);
  void fireRestoreAppsListing(const std::optional<AppActionRequest>& request);
  void fireShowAppItemActions(const std::optional<AppActionRequest>& request);
  void showAppItemActions(const AppActionRequest& request);
  void runAppActionAndClose(std::function<void()> action);
  void populateAppContextMenu(platform::Menu& menu, const std::string& bundleID, const std::string& url);
  void runAppClosureItem(platform::MenuItem& sender);
  void promptNewFolder(std::function<void(const platform::Uuid&)> then);
  void renameFolderAction(platform::MenuItem& item);
  void deleteFolderAction(platform::MenuItem& item);
  void finderGetInfo(const std::string& path);

  // The Apps item's menu, while the item exists.
  [[nodiscard]] platform::Menu* menu() const { return menu_.get(); }
  [[nodiscard]] const std::shared_ptr<platform::Timer>& pendingActions() const { return pendingActions_; }
  // The action waiting for the Apps menu to close.
  [[nodiscard]] const std::function<void()>& pendingAppAction() const { return pendingAppAction_; }
  // True while the Finder automation question is out.
  [[nodiscard]] bool askingFinder() const { return askingFinder_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // One entry of an app's actions: its icon, whether it closes the menu first (page) or is
  // confirmed in a submenu (context menu), and what it does.
  struct AppActionEntry {
    platform::ImageRef icon;
    bool flag = false;
    std::function<void()> action;
  };
  // What a context-menu item of the Apps panel carries as its represented object.
  struct AppActionClosureBox {
    std::function<void()> run;
  };

  std::unique_ptr<platform::MenuItem> buildUtilitiesItem();
  void populateFolderSubmenu(platform::Menu& menu, const AppFolder& folder, const std::vector<InstalledApp>& installed,
                             const std::set<std::string>& running);
  void repopulateFolderSubmenu(platform::Menu& menu, const platform::Uuid& folderID);
  std::unique_ptr<platform::MenuItem> folderActionItem(const std::string& title, const platform::Uuid& folderID,
                                                       void (AppsMenu::*action)(platform::MenuItem&));
  std::unique_ptr<platform::MenuItem> appRowItem(const std::string& name, const std::string& url, const std::string& member,
                                                 std::optional<platform::Uuid> inFolder, bool isRunning);
  void appRowReturn(platform::MenuItem& item);
  void openItem(platform::MenuItem& item);
  std::vector<AppActionEntry> appActionEntries(const std::string& url, const std::string& member,
                                               const AppFolder* current, const std::vector<AppFolder>& others,
                                               bool isRunning, const std::optional<AppActionRequest>& page);
  void fireShowAppTrashConfirm(const std::optional<AppActionRequest>& request);
  void showAppTrashConfirm(const AppActionRequest& request);
  std::unique_ptr<platform::MenuItem> appActionRow(const std::string& title, platform::ImageRef icon,
                                                   std::function<void()> action);
  void runPendingAppAction();
  void moveAppToTrash(const std::string& url);
  void sendGetInfo(const std::string& source);
  void showFinderControlOff();

  Needs needs_;
  std::unique_ptr<platform::Menu> menu_;
  // The Apps menu the hub's entry made last, filled and updated like the item's.
  platform::WeakRef<platform::Menu> hubMenu_;
  std::shared_ptr<platform::Timer> pendingActions_;
  std::function<void()> pendingAppAction_;
  bool askingFinder_ = false;
  platform::Lifetime lifetime_;
};
