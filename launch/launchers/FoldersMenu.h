#pragma once

#include "platform/Icon.h"
#include "platform/Image.h"
#include "platform/Menu.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Timer;
}  // namespace platform

// The Folders menu: a folder's listing with the favourite and recent folders at the start
// folder, navigation inside the open menu, and the actions page of one entry; the same for the
// hub's Folders menu. Made and owned by the application delegate, which stays the menus'
// delegate and passes in what the menu needs of it; main thread only.
class FoldersMenu {
 public:
  struct Needs {
    // The folder the menu starts at.
    std::function<std::string()> startURL;
    std::function<void()> openFoldersSettings;
    // What the menus made here tell of their opening and closing.
    platform::MenuDelegate& menuDelegate;
    // The file's workspace icon at menu size, and Finder's.
    std::function<platform::ImageRef(const std::string& path)> menuIcon;
    std::function<platform::ImageRef()> finderIcon;
  };

  struct NamedURL {
    std::string name;
    std::string url;
  };
  using QuickAccessFolder = NamedURL;
  struct QuickAccessEntries {
    std::vector<QuickAccessFolder> favorites;
    std::vector<QuickAccessFolder> recents;
  };

  FoldersMenu(Needs needs, std::string currentURL);
  ~FoldersMenu();
  FoldersMenu(const FoldersMenu&) = delete;
  FoldersMenu& operator=(const FoldersMenu&) = delete;

  // The Folders item's menu, shown at the start folder.
  void makeMenu();
  // The Folders item went: its menu goes, and the listing returns to the start folder.
  void dropMenu();
  // A menu for the hub's Folders entry, shown at the start folder.
  [[nodiscard]] std::unique_ptr<platform::Menu> makeHubMenu();

  // Empties the menu shown last and fills it with `url`'s listing.
  void showFolder(const std::string& url);
  // The menu opens: it starts again at the start folder.
  void menuOpens(platform::Menu& menu);
  // Navigation inside the open menu waits for the loop's next pass; at most one is pending.
  void scheduleFolderNavigation(const std::string& url);
  // A navigation or actions page not yet shown goes with the menu.
  void cancelPendingNavigation();
  [[nodiscard]] bool isFoldersMenu(const platform::Menu& menu) const;

  // The stored favourites and recents that are existing folders, with their shown names.
  [[nodiscard]] QuickAccessEntries quickAccessEntries() const;
  void toggleFavorite(const std::string& url);
  // Nothing while recording is switched off; the stored list stays as it is.
  void recordFolderRecent(const std::string& url);
  // The sub-folders, or the other entries, of `folder` in the chosen sort order; empty when it
  // cannot be read. Packages count as files.
  [[nodiscard]] std::vector<NamedURL> directoryEntries(const std::string& folder, bool wantDirectories) const;
  [[nodiscard]] static platform::Icon starIcon(bool filled);

  // The Folders item's menu, while the item exists.
  [[nodiscard]] platform::Menu* menu() const { return menu_.get(); }
  // The folder the menu lists now.
  [[nodiscard]] const std::string& currentURL() const { return currentURL_; }
  // The navigation waiting for the loop's next pass; at most one is pending.
  [[nodiscard]] const std::shared_ptr<platform::Timer>& pendingNavigation() const { return pendingNavigation_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // The Folders menu's header item: the folder's name; choosing it records the folder as recent
  // and shows it in Finder.
  std::unique_ptr<platform::MenuItem> makeFolderOpenItem(const std::string& title, const std::string& url);
  void addQuickAccessSections(platform::Menu& menu);
  std::unique_ptr<platform::MenuItem> folderRow(const std::string& name, const std::string& url);
  std::unique_ptr<platform::MenuItem> fileRow(const std::string& name, const std::string& url);
  void firePendingNavigation(const std::string& url);
  void openFileFromMenu(const std::string& url);
  void openFolderInFinderItem(platform::MenuItem& item);
  void scheduleFolderItemActions(const std::string& name, const std::string& url, bool isFolder);
  void fireShowItemActions(const std::string& name, const std::string& url, bool isFolder);
  void showItemActions(const std::string& name, const std::string& url, bool isFolder);
  std::unique_ptr<platform::MenuItem> actionRow(const std::string& title, platform::ImageRef icon,
                                                std::function<void()> action);
  void runFolderActionAndClose(const std::function<void()>& action);

  Needs needs_;
  std::unique_ptr<platform::Menu> menu_;
  // The Folders menu the hub's entry made last, filled like the item's.
  platform::WeakRef<platform::Menu> hubMenu_;
  // The Folders menu that opened last; navigation fills it.
  platform::WeakRef<platform::Menu> shown_;
  std::string currentURL_;
  std::shared_ptr<platform::Timer> pendingNavigation_;
  platform::Lifetime lifetime_;
};
