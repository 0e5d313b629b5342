#include "launch/AppDelegate.h"

#include "app/AXTrustRefresh.h"
#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/FolderPromptPopover.h"
#include "app/PowerMonitor.h"
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "app/WindowCoordinator.h"
#include "app/WindowSpaceRepair.h"
#include "launch/AppMenuActions.h"
#include "clipboard/ClipboardController.h"
#include "expansion/TextExpansionController.h"
#include "launch/AppMenuActions.h"
#include "launchers/AppFolderStore.h"
#include "launchers/AppsPanelController.h"
#include "launchers/FoldersPanelController.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "notes/NotesController.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainMenu.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/SoftwareUpdater.h"
#include "platform/StatusItem.h"
#include "platform/SystemServices.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "search/QuickSearchController.h"
#include "settings/SettingsWindowController.h"
#include "settings/WelcomePresenter.h"
#include "usage/UsageTrackerController.h"

namespace {

constexpr const char* kWelcomeShownKey = "settings.onboardingWelcomeShownForVersion";
constexpr const char* kWelcomeShownValue = "1";
constexpr std::int64_t kToolTipDelayMilliseconds = 350;

}  // namespace

AppDelegate::AppDelegate()
    : notifier(std::make_unique<mail::GmailNotifier>()),
      folderStore(std::make_unique<AppFolderStore>()),
      windowCoordinator(std::make_shared<WindowCoordinator>([] { DodiRerCapture::raiseAskBoxCoveredSoon(); })),
      foldersCurrentURL(platform::Paths::home()),
      lastRealScreenChange(platform::kDistantPast),
      lastScreenSignature(screenSignature()) {
  rehomeLaunchedAt = platform::Clock::now();
}

AppDelegate::~AppDelegate() {
  // The mail controller uses the notifier, which is released before it.
  gmailController.reset();
  // The main menu calls into our menu actions; it goes with them.
  if (appMenuActions) platform::MainMenu::set(nullptr);
  for (const auto token : observers_) platform::NotificationCenter::shared().removeObserver(token);
  if (overflowPollTimer) overflowPollTimer->invalidate();
  if (rehomeWatchTimer_) rehomeWatchTimer_->invalidate();
  if (tidyBelow27Timer) tidyBelow27Timer->invalidate();
  if (foldersPendingNavigation) foldersPendingNavigation->invalidate();
}

void AppDelegate::attachToApplication() {
  observers_.push_back(platform::NotificationCenter::shared().addObserver(
      platform::SharedApplication::kDidBecomeActiveNotification,
      weakly([](AppDelegate& self, const platform::Notification&) { self.applicationDidBecomeActive(); })));
}

void AppDelegate::writeLaunchLine() const {
  const auto& arguments = platform::ProcessInfo::arguments();
  std::string passed;
  for (std::size_t i = 1; i < arguments.size(); ++i) passed += (i > 1 ? " " : "") + arguments[i];
  const platform::Bundle& bundle = platform::Bundle::main();
  DodiRerDiag::line("LAUNCH pid " + std::to_string(platform::ProcessInfo::processIdentifier()) + " parent " +
                    std::to_string(platform::ProcessInfo::parentProcessIdentifier()) + " build " +
                    bundle.build().value_or("?") + " from " + bundle.path() + " args " + passed);
}

void AppDelegate::applicationDidFinishLaunching() {
  platform::assertMainThread("AppDelegate::applicationDidFinishLaunching");
  writeLaunchLine();
  AppSettings::migrateLegacyDomainIfNeeded();
  AppSettings::pinShortcutDefaultsForExistingInstall();
  AXTrustRefresh::start();
  DodiRerCapture::noteScreens();
  AppSettings::shared().reconcileProviderTrackingFromVisibility();
  (void)PowerMonitor::shared();

  const auto shown = AppSettings::shared().store().string(kWelcomeShownKey);
  if (shown && *shown == kWelcomeShownValue) {
    welcomeGateDecision = WelcomeFlow::GateDecision::alreadyShown;
  } else {
    welcomeGateDecision = isTranslocatedLaunch() ? WelcomeFlow::GateDecision::deferForTranslocation
                                                 : WelcomeFlow::GateDecision::present;
  }

  platform::Defaults::standard().set("NSInitialToolTipDelay", platform::Value(kToolTipDelayMilliseconds));
  updaterController = std::make_unique<platform::SoftwareUpdater>(true);
  WindowSpaceRepair::start();
  startFeatures();
}

void AppDelegate::applicationDidBecomeActive() {
  if (AppSettings::shared().flag("settings.textExpansionEnabled", false)) applyTextExpansion();
  if (welcomePresenter) welcomePresenter->applicationBecameActive();
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
  for (platform::Window* window : platform::Window::all()) {
    if (window->isVisible() && window->isTitled()) return true;
  }
  openSettings(PreferencesTab::general);
  return false;
}

bool AppDelegate::isTranslocatedLaunch() const {
  const std::string& path = platform::Bundle::main().path();
  if (path.find("/AppTranslocation/") != std::string::npos) return true;
  if (!path.starts_with("/Volumes/")) return false;
  return platform::Volumes::isReadOnly(path).value_or(false);
}

void AppDelegate::installEditMenu() {
  appMenuActions = std::make_unique<AppMenuActions>(
      weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::about); }), weakly([](AppDelegate& self) {
        if (auto window = self.settingsWindow.lock()) {
          self.bringForward(*window);
          return;
        }
        self.openSettings(PreferencesTab::general);
      }));
  platform::MainMenu::set(appMenuActions->makeMainMenu());
}
