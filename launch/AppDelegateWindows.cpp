// The settings window and the welcome walk-through, each handed the live state it needs
// as callbacks that hold the delegate weakly.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/WindowCoordinator.h"
#include "launch/own-icons/FirstArrange.h"
#include "mail/controller/GmailController.h"
#include "notes/NotesController.h"
#include "platform/Defaults.h"
#include "platform/SoftwareUpdater.h"
#include "settings/SettingsWindowController.h"
#include "settings/WelcomePresenter.h"
#include "usage/UsageTrackerController.h"

void AppDelegate::bringForward(SettingsWindowController& controller) {
  // Keys the window, activates us, mends a stuck menu bar, re-raises a covered ask box and
  // checks the window's Space.
  windowCoordinator->bringForward(controller.shared_from_this());
}

void AppDelegate::openSettings(PreferencesTab tab) {
  if (auto existing = settingsWindow.lock()) {
    existing->select(tab);
    bringForward(*existing);
    return;
  }
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  SettingsWindowController::Arguments arguments;
  arguments.notifier = notifier.get();
  arguments.folderStore = folderStore.get();
  arguments.initialTab = tab;
  if (gmailController) arguments.sendAccounts = gmailController->composeAccountSnapshot();
  arguments.usageProviders = [weak]() -> std::vector<usage::UsageProviderDescriptor> {
    auto self = weak.lock();
    if (!self || !self->usageTracker) return {};
    return self->usageTracker->providerDescriptors();
  };
  arguments.dodiRerPreview = [weak]() -> usage::DodiRerPreview {
    auto self = weak.lock();
    if (!self || !self->usageTracker) return usage::DodiRerPreview{"AI", {}, {}};
    return self->usageTracker->dodiRerPreview();
  };
  arguments.notesProvider = [weak](std::function<void(std::vector<NotePick>)> completion) {
    if (!completion) return;
    auto self = weak.lock();
    if (!self || !self->notesController) {
      completion({});
      return;
    }
    self->notesController->notePickerItems(std::move(completion));
  };
  arguments.accountsProvider = [weak]() -> std::vector<mail::SettingsAccountRow> {
    auto self = weak.lock();
    if (!self || !self->gmailController) return {};
    return self->gmailController->settingsAccountSnapshot();
  };
  arguments.removeAccount = weakly([](AppDelegate& self, const std::string& id) {
    if (self.gmailController) self.gmailController->signOut(id);
  });
  arguments.reconnectAccount = weakly([](AppDelegate& self, const std::string& id) {
    if (self.gmailController) self.gmailController->reconnectAccount(id);
  });
  arguments.addAccount = weakly([](AppDelegate& self) {
    if (self.gmailController) self.gmailController->addAccount();
  });
  arguments.hubPlacement = [weak]() -> HubPlacementStatus {
    auto self = weak.lock();
    return self ? self->hubPlacementStatus() : HubPlacementStatus{};
  };
  arguments.updaterAutoCheck = [weak]() {
    auto self = weak.lock();
    return !self || !self->updaterController || self->updaterController->automaticallyChecksForUpdates();
  };
  arguments.setUpdaterAutoCheck = weakly([](AppDelegate& self, bool on) {
    if (self.updaterController) self.updaterController->setAutomaticallyChecksForUpdates(on);
  });
  arguments.checkForUpdatesNow = weakly([](AppDelegate& self) {
    if (self.updaterController) self.updaterController->checkForUpdates();
  });
  arguments.onShowWelcome = weakly([](AppDelegate& self) { self.presentWelcome(); });

  auto controller = std::make_shared<SettingsWindowController>(std::move(arguments));
  settingsWindow = controller;
  windowCoordinator->present(controller);
}

void AppDelegate::openAppsSettings() { openSettings(PreferencesTab::apps); }

void AppDelegate::openFoldersSettings() { openSettings(PreferencesTab::folders); }

void AppDelegate::presentWelcome() {
  auto presenter = std::make_shared<WelcomePresenter>(windowCoordinator);
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  presenter->usageGauge = [weak]() -> std::optional<WelcomePresenter::Gauge> {
    auto self = weak.lock();
    if (!self || !self->usageTracker) return std::nullopt;
    const auto gauge = self->usageTracker->onboardingUsageGauge();
    if (!gauge) return std::nullopt;
    return WelcomePresenter::Gauge{gauge->fraction, gauge->centerText, gauge->pillText};
  };
  presenter->enableUsage = weakly([](AppDelegate&) {
    AppSettings& settings = AppSettings::shared();
    if (settings.flag("settings.usageTrackerEnabled", true)) return;
    settings.store().set("settings.usageTrackerEnabled", platform::Value(true));
    if (settings.onUsageChange) settings.onUsageChange();
  });
  presenter->setupDeclutter = weakly([](AppDelegate& self) {
    self.openSettings(PreferencesTab::dodiRer);
    self.startDeclutterSetup();
  });
  presenter->tidyPressed = weakly([](AppDelegate& self) { self.firstArrange_->startTidyBelow27WatchIfDue(); });
  welcomePresenter = std::move(presenter);
  welcomePresenter->present();
}
