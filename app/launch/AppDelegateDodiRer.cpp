// The delegate's side of the hide manager: making it once, the answers it asks of the
// program's own status items, and the notices it raises.

#include "app/launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/FolderPromptPopover.h"
#include "clipboard/ClipboardController.h"
#include "mail/GmailController.h"
#include "menu-bar/DodiRerCapture.h"
#include "menu-bar/DodiRerManagerController.h"
#include "menu-bar/DodiRerStripItem.h"
#include "menu-bar/HideNotice.h"
#include "notes/NotesController.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "usage/UsageTrackerController.h"

#include <string>
#include <vector>

namespace {

using OwnIconButton = DodiRerManagerController::OwnIconButton;
using OwnIconEdge = DodiRerManagerController::OwnIconEdge;

// Whether the item's window stands on a bar now (an item left off the bar keeps its window
// ordered out).
bool onBar(const platform::StatusItem& item) { return item.button() && item.window() && item.window()->isVisible(); }

// An item counts when it exists, is shown and stands on a bar.
platform::StatusItem* shownItem(platform::StatusItem* item) {
  return item && item->isVisible() && onBar(*item) ? item : nullptr;
}

// Each own button standing on a bar, with its frame in global points (top-left, y down), in
// a fixed order; empty frames are left out.
std::vector<OwnIconButton> ownButtonsOnBar(const AppDelegate& app) {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return {};
  const double primaryHeight = screens.front().frame.height();

  std::vector<OwnIconButton> buttons;
  const auto add = [&](const char* label, platform::StatusItem* item) {
    if (!item) return;
    const platform::Rect frame = platform::ScreenSpace::globalFromAppKit(item->window()->frame(), primaryHeight);
    if (frame.width() <= 0 || frame.height() <= 0) return;
    buttons.push_back(OwnIconButton{label, item->button(), frame});
  };
  add("Folders", shownItem(app.foldersItem.get()));
  add("Apps", shownItem(app.appsItem.get()));
  add("Mail", shownItem(app.gmailController ? app.gmailController->statusItem() : nullptr));
  add("Clipboard", shownItem(app.clipboardController ? app.clipboardController->statusItem() : nullptr));
  add("Notes", shownItem(app.notesController ? app.notesController->statusItem() : nullptr));
  add("Usage", shownItem(app.usageTracker ? app.usageTracker->statusItem() : nullptr));
  // The chevron counts whether or not it is marked visible; it only needs to stand on a bar.
  if (app.dodiRerManager && app.dodiRerManager->controlItem) {
    platform::StatusItem* chevron = app.dodiRerManager->controlItem.get();
    if (onBar(*chevron)) add("the ‹ control", chevron);
  }
  add("the hub", shownItem(app.dodiRerHub ? app.dodiRerHub->statusItem.get() : nullptr));
  // The strip carries the Apps and Folders slots when they sit in it; a cover must not take it.
  add("the strip", shownItem(app.dodiRerStrip ? app.dodiRerStrip->item.get() : nullptr));
  return buttons;
}

}  // namespace

DodiRerManagerController& AppDelegate::ensureDodiRerManager() {
  if (dodiRerManager) return *dodiRerManager;
  auto manager = std::make_unique<DodiRerManagerController>();
  const std::weak_ptr<AppDelegate> weak = weak_from_this();

  manager->onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::dodiRer); });
  // Read at every call, so a changed setting is seen at once.
  manager->hiddenIconsStyle = [] { return AppSettings::shared().hiddenIconsStyle(); };
  manager->coverOwnIconEdges = [weak]() -> std::vector<OwnIconEdge> {
    const auto self = weak.lock();
    if (!self) return {};
    std::vector<OwnIconEdge> edges;
    for (const auto& button : ownButtonsOnBar(*self)) {
      edges.push_back(OwnIconEdge{button.label, button.frame.minX(), button.frame.maxX()});
    }
    return edges;
  };
  manager->coverOwnIconButtons = [weak]() -> std::vector<OwnIconButton> {
    const auto self = weak.lock();
    return self ? ownButtonsOnBar(*self) : std::vector<OwnIconButton>{};
  };
  manager->onHideNotice = weakly([](AppDelegate& self, const HideNotice& notice) { self.presentHideNotice(notice); });

  dodiRerManager = std::move(manager);
  // Finds the applications that answer slowly with nothing before the first census asks them.
  DodiRerManagerController::prewarmHostClassification();
  dodiRerManager->applyControlInteraction();
  return *dodiRerManager;
}
