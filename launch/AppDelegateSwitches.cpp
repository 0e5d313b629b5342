// Feature switches: features created and torn down from the settings, each status item
// keeping its place in the bar across a switch off and on.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/ManagedWindowController.h"
#include "app/RowsPanelController.h"
#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "app/WindowCoordinator.h"
#include "clipboard/ClipboardController.h"
#include "launch/launchers/AppsMenu.h"
#include "launch/launchers/FoldersMenu.h"
#include "launch/switches/StatusItemSlots.h"
#include "launchers/AppsPanelController.h"
#include "launchers/FoldersPanelController.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "notes/NotesController.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Timer.h"
#include "usage/UsageTrackerController.h"

namespace {

constexpr const char* kFoldersSlot = "Tarnfold.folders";
constexpr const char* kAppsSlot = "Tarnfold.apps";
constexpr const char* kMailSlot = "Tarnfold.gmail";
constexpr const char* kClipboardSlot = "Tarnfold.clipboard";
constexpr const char* kNotesSlot = "Tarnfold.notes";
constexpr const char* kUsageSlot = "Tarnfold.usage";
constexpr double kStatusSymbolPointSize = 15;

bool isSecondaryClick(const platform::Event& event) {
  return event.type == platform::EventType::rightMouseUp || event.type == platform::EventType::rightMouseDown ||
         (event.modifierFlags & platform::ModifierFlag::control) != 0;
}

}  // namespace

void AppDelegate::applyFeatureToggles() {
  AppSettings& settings = AppSettings::shared();

  const bool folders = settings.flag("settings.foldersEnabled", true);
  if (folders && !foldersItem) {
    restoreSlot(kFoldersSlot);
    startFolders();
  } else if (!folders && foldersItem) {
    captureSlot(kFoldersSlot);
    stopFolders();
  }

  const bool apps = settings.flag("settings.appsEnabled", true);
  if (apps && !appsItem) {
    restoreSlot(kAppsSlot);
    startApps();
  } else if (!apps && appsItem) {
    captureSlot(kAppsSlot);
    stopApps();
  }

  const bool mailOn = settings.flag("settings.mailEnabled", true);
  if (mailOn && !gmailController) {
    restoreSlot(kMailSlot);
    auto controller = std::make_unique<mail::GmailController>(*notifier, *windowCoordinator);
    controller->onOpenSettings = weakly([](AppDelegate& self, PreferencesTab tab) { self.openSettings(tab); });
    gmailController = std::move(controller);
  } else if (!mailOn && gmailController) {
    captureSlot(kMailSlot);
    gmailController->tearDown();
    gmailController.reset();
  }

  reconcileClipboard(settings.flag("settings.clipboardEnabled", true));
  reconcileNotes(settings.flag("settings.notesEnabled", true));
  (void)ensureDodiRerManager();
  refreshHub();
}

void AppDelegate::reconcileClipboard(bool enabled) {
  if (enabled && !clipboardController) {
    restoreSlot(kClipboardSlot);
    auto controller = std::make_unique<ClipboardController>();
    controller->onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::clipboard); });
    controller->onShortcutOpen = weakly([](AppDelegate& self) { self.closeOpenPopovers(); });
    clipboardController = std::move(controller);
  } else if (!enabled && clipboardController) {
    captureSlot(kClipboardSlot);
    clipboardController->tearDown();
    clipboardController.reset();
  }
}

void AppDelegate::reconcileNotes(bool enabled) {
  if (enabled && !notesController) {
    restoreSlot(kNotesSlot);
    auto controller = std::make_unique<NotesController>();
    controller->onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::notes); });
    notesController = std::move(controller);
  } else if (!enabled && notesController) {
    captureSlot(kNotesSlot);
    notesController->tearDown();
    notesController.reset();
  }
}

void AppDelegate::applyUsageTracker() {
  const bool wanted = AppSettings::shared().usageItemWanted();
  if (usageTracker) {
    usageTracker->render(__LINE__);
    usageTracker->refresh(false);
    usageTracker->scheduleNextRefresh();
  } else {
    if (!wanted) return;
    restoreSlot(kUsageSlot);
    auto tracker = std::make_unique<usage::UsageTrackerController>();
    tracker->onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::aiBar); });
    tracker->onPresentHistoryWindow = weakly([](AppDelegate& self, ManagedWindowController& controller) {
      self.windowCoordinator->present(controller.shared_from_this());
    });
    tracker->onBringForwardHistoryWindow = weakly([](AppDelegate& self, ManagedWindowController& controller) {
      self.windowCoordinator->bringForward(controller.shared_from_this());
    });
    usageTracker = std::move(tracker);
  }
  usageTracker->setActive(wanted);
  if (wanted == usageTrackerActive) return;
  usageTrackerActive = wanted;
  refreshHub();
}

void AppDelegate::restoreSlot(const std::string& slot) { slots_->restore(slot); }

void AppDelegate::captureSlot(const std::string& slot) { slots_->capture(slot); }

void AppDelegate::startFolders() {
  foldersItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  foldersItem->setAutosaveName(StatusItemPositions::liveName(kFoldersSlot));
  applyStatusIcon(foldersItem.get(), AppSettings::shared().featureIcon("folders"), "Folders");
  if (auto* button = foldersItem->button()) {
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    button->setAction(weakly([](AppDelegate& self, const platform::Event& event) {
      self.foldersIconClicked(isSecondaryClick(event));
    }));
  }
  foldersMenu_->makeMenu();
}

void AppDelegate::stopFolders() {
  if (foldersCommandPanel_ && foldersCommandPanel_->shown) foldersCommandPanel_->close(false);
  foldersMenu_->cancelPendingNavigation();
  if (foldersPanel_) foldersPanel_->close(false);
  if (foldersItem) platform::StatusBar::system().removeStatusItem(*foldersItem);
  foldersItem.reset();
  foldersMenu_->dropMenu();
}

void AppDelegate::startApps() {
  appsItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  appsItem->setAutosaveName(StatusItemPositions::liveName(kAppsSlot));
  if (auto* button = appsItem->button()) {
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    button->setAction(weakly([](AppDelegate& self, const platform::Event& event) {
      self.appsIconClicked(isSecondaryClick(event));
    }));
  }
  setAppsIcon();
  appsMenu_->makeMenu();
}

void AppDelegate::stopApps() {
  if (appsCommandPanel_ && appsCommandPanel_->shown) appsCommandPanel_->close(false);
  if (appsPanel_) appsPanel_->close(false);
  if (appsItem) platform::StatusBar::system().removeStatusItem(*appsItem);
  appsItem.reset();
  appsMenu_->dropMenu();
}

void AppDelegate::setAppsIcon() {
  if (!appsItem || !appsItem->button()) return;
  platform::StatusButton& button = *appsItem->button();
  if (const auto glyph = StatusIconGlyph::appsIcon(AppSettings::shared().featureIcon("apps"))) {
    button.setImage(glyph);
    button.setTitle("");
  } else {
    button.setImage(std::nullopt);
    button.setTitle("Apps");
  }
  button.setToolTip("Apps");
}

void AppDelegate::applyStatusIcon(platform::StatusItem* item, const std::string& symbol, const std::string& label) {
  if (!item || !item->button()) return;
  platform::StatusButton& button = *item->button();
  if (auto image = platform::SymbolCatalogue::symbol(symbol, kStatusSymbolPointSize, StatusIconGlyph::iconWeight)) {
    image->isTemplate = true;
    button.setImage(std::move(image));
    button.setTitle("");
  } else {
    button.setImage(std::nullopt);
    button.setTitle(label);
  }
  button.setToolTip(label);
}

void AppDelegate::applyFeatureIcon(const std::string& feature) {
  AppSettings& settings = AppSettings::shared();
  if (feature == "clipboard") {
    if (!clipboardController || !clipboardController->statusItem() || !clipboardController->statusItem()->button()) return;
    clipboardController->statusItem()->button()->setImage(StatusIconGlyph::clipboardIcon(settings.featureIcon("clipboard")));
  } else if (feature == "notes") {
    if (!notesController || !notesController->statusItem() || !notesController->statusItem()->button()) return;
    notesController->statusItem()->button()->setImage(StatusIconGlyph::notesIcon(settings.featureIcon("notes")));
  } else if (feature == "apps") {
    setAppsIcon();
  } else if (feature == "folders") {
    applyStatusIcon(foldersItem.get(), settings.featureIcon("folders"), "Folders");
  } else if (feature == "gmail") {
    if (gmailController) gmailController->updateIcon();
  }
}
