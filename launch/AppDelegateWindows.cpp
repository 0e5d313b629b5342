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
  windowCoordinator_->bringForward(controller.shared_from_this());
}

void AppDelegate::openSettings(PreferencesTab tab) {
  if (auto existing = settingsWindow_.lock()) {
    existing->select(tab);
    bringForward(*existing);
    return;
  }
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  SettingsWindowController::Arguments arguments;
  arguments.notifier = notifier_.get();
  arguments.folderStore = folderStore_.get();
  arguments.initialTab = tab;
  if (gmailController_) arguments.sendAccounts = gmailController_->composeAccountSnapshot();
  arguments.usageProviders = [weak]() -> std::vector<usage::UsageProviderDescriptor> {
    auto self = weak.lock();
    if (!self || !self->usageTracker_) return {};
    return self->usageTracker_->providerDescriptors();
  };
  arguments.dodiRerPreview = [weak]() -> usage::DodiRerPreview {
    auto self = weak.lock();
    if (!self || !self->usageTracker_) return usage::DodiRerPreview{"AI", {}, {}};
    return self->usageTracker_->dodiRerPreview();
  };
  arguments.notesProvider = [weak](std::function<void(std::vector<NotePick>)> completion) {
    if (!completion) return;
    auto self = weak.lock();
    if (!self || !self->notesController_) {
      completion({});
      return;
    }
    self->notesController_->notePickerItems(std::move(completion));
  };
  arguments.accountsProvider = [weak]() -> std::vector<mail::SettingsAccountRow> {
    auto self = weak.lock();
    if (!self || !self->gmailController_) return {};
    return self->gmailController_->settingsAccountSnapshot();
  };
  arguments.removeAccount = weakly([](AppDelegate& self, const std::string& id) {
    if (self.gmailController_) self.gmailController_->signOut(id);
  });
  arguments.reconnectAccount = weakly([](AppDelegate& self, const std::string& id) {
    if (self.gmailController_) self.gmailController_->reconnectAccount(id);
  });
  arguments.addAccount = weakly([](AppDelegate& self) {
    if (self.gmailController_) self.gmailController_->addAccount();
  });
  arguments.hubPlacement = [weak]() -> HubPlacementStatus {
    auto self = weak.lock();
    return self ? self->hubPlacementStatus() : HubPlacementStatus{};
  };
  arguments.updaterAutoCheck = [weak]() {
    auto self = weak.lock();
    return !self || !self->updaterController_ || self->updaterController_->automaticallyChecksForUpdates();
  };
  arguments.setUpdaterAutoCheck = weakly([](AppDelegate& self, bool on) {
    if (self.updaterController_) self.updaterController_->setAutomaticallyChecksForUpdates(on);
  });
  arguments.checkForUpdatesNow = weakly([](AppDelegate& self) {
    if (self.updaterController_) self.updaterController_->checkForUpdates();
  });
  arguments.onShowWelcome = weakly([](AppDelegate& self) { self.presentWelcome(); });

  auto controller = std::make_shared<SettingsWindowController>(std::move(arguments));
  settingsWindow_ = controller;
  windowCoordinator_->present(controller);
}

void AppDelegate::openAppsSettings() { openSettings(PreferencesTab::apps); }

void AppDelegate::openFoldersSettings() { openSettings(PreferencesTab::folders); }

void AppDelegate::presentWelcome() {
  auto presenter = std::make_shared<WelcomePresenter>(windowCoordinator_);
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  presenter->usageGauge = [weak]() -> std::optional<WelcomePresenter::Gauge> {
    auto self = weak.lock();
    if (!self || !self->usageTracker_) return std::nullopt;
    const auto gauge = self->usageTracker_->onboardingUsageGauge();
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
  welcomePresenter_ = std::move(presenter);
  welcomePresenter_->present();
}
