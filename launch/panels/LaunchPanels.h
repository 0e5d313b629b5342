#pragma once

#include "platform/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

class AppsPanelController;
class FolderPromptPopover;
class FoldersPanelController;
class RowsPanelController;
namespace platform {
class View;
}

// The panels and prompts that hang from our items: the hub's rows, the Apps and Folders command
// drop-downs, the Apps and Folders launchers and the three prompt popovers. Each is made on first
// use, wired through the needs, and kept. Made and owned by the application delegate; main thread
// only.
class LaunchPanels {
 public:
  // What each panel does is the delegate's: these wire a panel just made.
  struct Needs {
    std::function<void(RowsPanelController&)> wireHubRows;
    std::function<void(RowsPanelController&)> wireAppsCommands;
    std::function<void(RowsPanelController&)> wireFoldersCommands;
    std::function<void(AppsPanelController&)> wireAppsPanel;
    std::function<void(FoldersPanelController&)> wireFoldersPanel;
  };

  explicit LaunchPanels(Needs needs);
  ~LaunchPanels();
  LaunchPanels(const LaunchPanels&) = delete;
  LaunchPanels& operator=(const LaunchPanels&) = delete;

  RowsPanelController& rowsPanel();
  RowsPanelController& appsCommandPanel();
  RowsPanelController& foldersCommandPanel();
  FolderPromptPopover& folderPrompt();
  FolderPromptPopover& overflowPrompt();
  FolderPromptPopover& declutterPrompt();
  AppsPanelController& appsPanel();
  FoldersPanelController& foldersPanel();

  // Shows a hidden panel under the anchor, or closes a shown one; a click that would reopen a
  // panel just dismissed from the same place does nothing.
  static void toggle(RowsPanelController& panel, platform::View* anchor, std::optional<platform::Rect> rect);
  static void toggle(AppsPanelController& panel, platform::View* anchor, std::optional<platform::Rect> rect);
  static void toggle(FoldersPanelController& panel, platform::View* anchor, std::optional<platform::Rect> rect);
  // A click on the Apps or Folders item or strip slot: a secondary click toggles the command
  // drop-down, a primary one the launcher. Clearing the other panel's record keeps a switch back
  // from being swallowed.
  void launcherClicked(bool apps, bool secondary, platform::View* anchor, std::optional<platform::Rect> rect);
  // Closes the launcher and its command drop-down where they were made.
  void closeApps();
  void closeFolders();
  // The Apps panel alone, as before an action of its context menu runs.
  void closeAppsPanel();

 private:
  Needs needs_;
  std::unique_ptr<RowsPanelController> rowsPanel_;
  std::unique_ptr<RowsPanelController> appsCommandPanel_;
  std::unique_ptr<RowsPanelController> foldersCommandPanel_;
  std::unique_ptr<FolderPromptPopover> folderPrompt_;
  std::unique_ptr<FolderPromptPopover> overflowPrompt_;
  std::unique_ptr<FolderPromptPopover> declutterPrompt_;
  std::unique_ptr<AppsPanelController> appsPanel_;
  std::unique_ptr<FoldersPanelController> foldersPanel_;
};
