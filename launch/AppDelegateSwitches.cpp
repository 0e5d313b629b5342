// Feature switches: features created and torn down from the settings, each status item
// keeping its place in the bar across a switch off and on.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/ManagedWindowController.h"
#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "app/WindowCoordinator.h"
#include "clipboard/ClipboardController.h"
#include "launch/launchers/AppsMenu.h"
#include "launch/launchers/FoldersMenu.h"
#include "launch/panels/LaunchPanels.h"
#include "launch/switches/StatusItemSlots.h"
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
  if (folders && !foldersItem_) {
    restoreSlot(kFoldersSlot);
    startFolders();
  } else if (!folders && foldersItem_) {
    slots_->capture(kFoldersSlot);
    stopFolders();
  }

  const bool apps = settings.flag("settings.appsEnabled", true);
  if (apps && !appsItem_) {
    restoreSlot(kAppsSlot);
    startApps();
  } else if (!apps && appsItem_) {
    slots_->capture(kAppsSlot);
    stopApps();
  }

  const bool mailOn = settings.flag("settings.mailEnabled", true);
  if (mailOn && !gmailController_) {
    restoreSlot(kMailSlot);
    auto controller = std::make_unique<mail::GmailController>(*notifier_, *windowCoordinator_);
    controller->onOpenSettings = weakly([](AppDelegate& self, PreferencesTab tab) { self.openSettings(tab); });
    gmailController_ = std::move(controller);
  } else if (!mailOn && gmailController_) {
    slots_->capture(kMailSlot);
    gmailController_->tearDown();
    gmailController_.reset();
  }

  reconcileClipboard(settings.flag("settings.clipboardEnabled", true));
  reconcileNotes(settings.flag("settings.notesEnabled", true));
  (void)ensureDodiRerManager();
  refreshHub();
}

void AppDelegate::reconcileClipboard(bool enabled) {
  if (enabled && !clipboardController_) {
    restoreSlot(kClipboardSlot);
    auto controller = std::make_unique<ClipboardController>();
    controller->onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::clipboard); });
    controller->onShortcutOpen = weakly([](AppDelegate& self) { self.closeOpenPopovers(); });
    clipboardController_ = std::move(controller);
  } else if (!enabled && clipboardController_) {
    slots_->capture(kClipboardSlot);
    clipboardController_->tearDown();
    clipboardController_.reset();
  }
}

void AppDelegate::reconcileNotes(bool enabled) {
  if (enabled && !notesController_) {
    restoreSlot(kNotesSlot);
    auto controller = std::make_unique<NotesController>();
    controller->onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::notes); });
    notesController_ = std::move(controller);
  } else if (!enabled && notesController_) {
    slots_->capture(kNotesSlot);
    notesController_->tearDown();
    notesController_.reset();
  }
}

void AppDelegate::applyUsageTracker() {
  const bool wanted = AppSettings::shared().usageItemWanted();
  if (usageTracker_) {
    usageTracker_->render(__LINE__);
    usageTracker_->refresh(false);
    usageTracker_->scheduleNextRefresh();
  } else {
    if (!wanted) return;
    restoreSlot(kUsageSlot);
    auto tracker = std::make_unique<usage::UsageTrackerController>();
    tracker->onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::aiBar); });
    tracker->onPresentHistoryWindow = weakly([](AppDelegate& self, ManagedWindowController& controller) {
      self.windowCoordinator_->present(controller.shared_from_this());
    });
    tracker->onBringForwardHistoryWindow = weakly([](AppDelegate& self, ManagedWindowController& controller) {
      self.windowCoordinator_->bringForward(controller.shared_from_this());
    });
    usageTracker_ = std::move(tracker);
  }
  usageTracker_->setActive(wanted);
  if (wanted == usageTrackerActive_) return;
  usageTrackerActive_ = wanted;
  refreshHub();
}

void AppDelegate::restoreSlot(const std::string& slot) { slots_->restore(slot); }

void AppDelegate::startFolders() {
  foldersItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  foldersItem_->setAutosaveName(StatusItemPositions::liveName(kFoldersSlot));
  applyStatusIcon(foldersItem_.get(), AppSettings::shared().featureIcon("folders"), "Folders");
  if (auto* button = foldersItem_->button()) {
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    button->setAction(weakly([](AppDelegate& self, const platform::Event& event) {
      self.foldersIconClicked(isSecondaryClick(event));
    }));
  }
  foldersMenu_->makeMenu();
}

void AppDelegate::stopFolders() {
  panels_->closeFolders();
  foldersMenu_->cancelPendingNavigation();
  if (foldersItem_) platform::StatusBar::system().removeStatusItem(*foldersItem_);
  foldersItem_.reset();
  foldersMenu_->dropMenu();
}

void AppDelegate::startApps() {
  appsItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  appsItem_->setAutosaveName(StatusItemPositions::liveName(kAppsSlot));
  if (auto* button = appsItem_->button()) {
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
  panels_->closeApps();
  if (appsItem_) platform::StatusBar::system().removeStatusItem(*appsItem_);
  appsItem_.reset();
  appsMenu_->dropMenu();
}

void AppDelegate::setAppsIcon() {
  if (!appsItem_ || !appsItem_->button()) return;
  platform::StatusButton& button = *appsItem_->button();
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
  // A template that draws the symbol afresh for each display it shows on.
  if (auto image = platform::SymbolCatalogue::picture(symbol, kStatusSymbolPointSize, StatusIconGlyph::iconWeight)) {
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
    if (!clipboardController_ || !clipboardController_->statusItem() || !clipboardController_->statusItem()->button()) return;
    clipboardController_->statusItem()->button()->setImage(StatusIconGlyph::clipboardIcon(settings.featureIcon("clipboard")));
  } else if (feature == "notes") {
    if (!notesController_ || !notesController_->statusItem() || !notesController_->statusItem()->button()) return;
    notesController_->statusItem()->button()->setImage(StatusIconGlyph::notesIcon(settings.featureIcon("notes")));
  } else if (feature == "apps") {
    setAppsIcon();
  } else if (feature == "folders") {
    applyStatusIcon(foldersItem_.get(), settings.featureIcon("folders"), "Folders");
  } else if (feature == "gmail") {
    if (gmailController_) gmailController_->updateIcon();
  }
}
