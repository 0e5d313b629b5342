/*
 * Makes panels and prompts the first time they are asked for and opens or closes them on clicks.
 * Each accessor goes through one helper that fills an empty slot, wires the new object and returns
 * the same one from then on. A launcher click first resets the record of the panel it does not
 * open, then toggles the other. The close methods look at the slots themselves, so closing does
 * not create a panel.
 */
#include "launch/panels/LaunchPanels.h"

#include "app/FolderPromptPopover.h"
#include "app/RowsPanelController.h"
#include "launchers/AppsPanelController.h"
#include "launchers/FoldersPanelController.h"

#include <utility>

namespace {

// The panel, made and wired on first use.
template <class Panel>
Panel& made(std::unique_ptr<Panel>& slot, const std::function<void(Panel&)>& wire) {
  if (!slot) {
    slot = std::make_unique<Panel>();
    // The slot is already filled here, so wiring that asks for the same panel gets this one
    // instead of making a second. The prompts pass an empty function, which must not be called.
    if (wire) wire(*slot);
  }
  return *slot;
}

// Closes a shown panel; answers whether the click may go on to open it.
template <class Panel>
bool closedOrMayOpen(Panel& panel) {
  // A click on a shown panel ends with the close. Only a hidden panel asks its guard, so one click
  // cannot close and reopen it.
  if (panel.shown) {
    panel.close(true);
    return false;
  }
  return !panel.dismissGuard.shouldSwallowOpen();
}

}  // namespace

LaunchPanels::LaunchPanels(Needs needs) : needs_(std::move(needs)) {}

// Defaulted here because the header only forward-declares the panels, and destroying their
// unique_ptrs needs the complete types.
LaunchPanels::~LaunchPanels() = default;

RowsPanelController& LaunchPanels::rowsPanel() { return made(rowsPanel_, needs_.wireHubRows); }

RowsPanelController& LaunchPanels::appsCommandPanel() { return made(appsCommandPanel_, needs_.wireAppsCommands); }

RowsPanelController& LaunchPanels::foldersCommandPanel() {
  return made(foldersCommandPanel_, needs_.wireFoldersCommands);
}

FolderPromptPopover& LaunchPanels::folderPrompt() { return made(folderPrompt_, {}); }

FolderPromptPopover& LaunchPanels::overflowPrompt() { return made(overflowPrompt_, {}); }

FolderPromptPopover& LaunchPanels::declutterPrompt() { return made(declutterPrompt_, {}); }

AppsPanelController& LaunchPanels::appsPanel() { return made(appsPanel_, needs_.wireAppsPanel); }

FoldersPanelController& LaunchPanels::foldersPanel() { return made(foldersPanel_, needs_.wireFoldersPanel); }

void LaunchPanels::toggle(RowsPanelController& panel, platform::View* anchor, std::optional<platform::Rect> rect) {
  if (closedOrMayOpen(panel)) panel.open(anchor, rect);
}

void LaunchPanels::toggle(AppsPanelController& panel, platform::View* anchor, std::optional<platform::Rect> rect) {
  if (closedOrMayOpen(panel)) panel.open(anchor, std::nullopt, rect);
}

void LaunchPanels::toggle(FoldersPanelController& panel, platform::View* anchor, std::optional<platform::Rect> rect) {
  if (closedOrMayOpen(panel)) panel.open(anchor, rect);
}

void LaunchPanels::launcherClicked(bool apps, bool secondary, platform::View* anchor,
                                   std::optional<platform::Rect> rect) {
  if (secondary) {
    // The casts give both branches one type, as the conditional operator needs. Going through the
    // accessors makes the launcher if it was not there yet, even though only its drop-down opens.
    LauncherPanelController& launcher = apps ? static_cast<LauncherPanelController&>(appsPanel())
                                             : static_cast<LauncherPanelController&>(foldersPanel());
    launcher.dismissGuard.record.reset();
    toggle(apps ? appsCommandPanel() : foldersCommandPanel(), anchor, rect);
    return;
  }
  (apps ? appsCommandPanel() : foldersCommandPanel()).dismissGuard.record.reset();
  // The two launchers have their own toggle overloads, picked by static type, so this is a branch
  // rather than a conditional argument.
  if (apps) {
    toggle(appsPanel(), anchor, rect);
  } else {
    toggle(foldersPanel(), anchor, rect);
  }
}

void LaunchPanels::closeApps() {
  // Tests the slot rather than calling the accessor, which would create the drop-down only to
  // close it.
  if (appsCommandPanel_ && appsCommandPanel_->shown) appsCommandPanel_->close(false);
  closeAppsPanel();
}

void LaunchPanels::closeFolders() {
  if (foldersCommandPanel_ && foldersCommandPanel_->shown) foldersCommandPanel_->close(false);
  if (foldersPanel_) foldersPanel_->close(false);
}

void LaunchPanels::closeAppsPanel() {
  if (appsPanel_) appsPanel_->close(false);
}
