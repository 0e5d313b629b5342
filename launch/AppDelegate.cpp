#include "launch/AppDelegate.h"

#include "app/AXTrustRefresh.h"
#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/PowerMonitor.h"
#include "app/RowProviders.h"
#include "app/WindowCoordinator.h"
#include "app/WindowSpaceRepair.h"
#include "launch/AppMenuActions.h"
#include "clipboard/ClipboardController.h"
#include "expansion/TextExpansionController.h"
#include "launch/AppMenuActions.h"
#include "launch/diagnostics/DiagnosticRequests.h"
#include "launch/hub/HubContents.h"
#include "launch/launchers/AppsMenu.h"
#include "launch/launchers/FoldersMenu.h"
#include "launch/notices/HideNotices.h"
#include "launch/overflow/OverflowWatch.h"
#include "launch/own-icons/FirstArrange.h"
#include "launch/own-icons/OwnIconLayoutMemory.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/own-icons/PileRoomShrink.h"
#include "launch/panels/LaunchPanels.h"
#include "launch/placement/StatusItemPlacement.h"
#include "launch/screens/ScreenChanges.h"
#include "launch/switches/StatusItemSlots.h"
#include "launchers/AppFolderStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "notes/NotesController.h"
#include "platform/BackgroundQueue.h"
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
#include "platform/TextShaping.h"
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

// The fonts the panels and the settings window draw in, beyond those the menu bar needs at
// launch. Loading a font and shaping its first text costs milliseconds, and fallback fonts
// (symbols, emoji, wide forms) cost most: loaded on a worker now, a panel's first opening
// finds them ready. A font missing here only makes that opening slower.
void warmUpPanelFonts() {
  using platform::FontWeight;
  std::vector<platform::Font> fonts;
  const std::pair<double, FontWeight> used[] = {
      {8, FontWeight::regular},   {9, FontWeight::regular},    {9.5, FontWeight::semibold},
      {10, FontWeight::regular},  {10, FontWeight::medium},    {10, FontWeight::semibold},
      {11, FontWeight::regular},  {11, FontWeight::semibold},  {12, FontWeight::regular},
      {12, FontWeight::medium},   {12.5, FontWeight::medium},  {13, FontWeight::regular},
      {13, FontWeight::semibold}, {13, FontWeight::bold},      {14, FontWeight::regular},
      {14, FontWeight::semibold}, {14, FontWeight::bold},      {15, FontWeight::semibold},
      {16, FontWeight::semibold}, {17, FontWeight::semibold},  {17, FontWeight::bold},
      {20, FontWeight::bold}};
  for (const auto& [size, weight] : used) fonts.push_back(platform::Font{.size = size, .weight = weight});
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [fonts = std::move(fonts)] {
    platform::TextShaping::warmUp(fonts,
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 "
                                  ".,:;!?'\"()[]{}<>/\\|-_+=*&%$#@~^` …•·–—’“”×°⌘⇧⌥⌃↩⇥⌫✓←→↑↓▸▾ 🔒 ＋");
  });
}

}  // namespace

AppDelegate::AppDelegate()
    : notifier_(std::make_unique<mail::GmailNotifier>()),
      folderStore_(std::make_unique<AppFolderStore>()),
      windowCoordinator_(std::make_shared<WindowCoordinator>([] { DodiRerCapture::raiseAskBoxCoveredSoon(); })),
      panels_(makePanels()),
      hideNotices_(makeHideNotices()),
      overflowWatch_(makeOverflowWatch()),
      layoutMemory_(makeLayoutMemory()),
      diagnosticRequests_(makeDiagnosticRequests()),
      rehome_(makeRehome()),
      firstArrange_(makeFirstArrange()),
      screenChanges_(makeScreenChanges()),
      foldersMenu_(makeFoldersMenu()),
      appsMenu_(makeAppsMenu()),
      slots_(std::make_unique<StatusItemSlots>()),
      hubContents_(makeHubContents()),
      placement_(makePlacement()),
      pileRoomShrink_(makePileRoomShrink()) {}

AppDelegate::~AppDelegate() {
  // The mail controller uses the notifier, which is released before it.
  gmailController_.reset();
  // The main menu calls into our menu actions; it goes with them.
  if (appMenuActions_) platform::MainMenu::set(nullptr);
  for (const auto token : observers_) platform::NotificationCenter::shared().removeObserver(token);
  overflowWatch_->stopPolling();
  rehome_->stopWatch();
  firstArrange_->stopTidyWatch();
  foldersMenu_->cancelPendingNavigation();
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
    welcomeGateDecision_ = WelcomeFlow::GateDecision::alreadyShown;
  } else {
    welcomeGateDecision_ = isTranslocatedLaunch() ? WelcomeFlow::GateDecision::deferForTranslocation
                                                 : WelcomeFlow::GateDecision::present;
  }

  platform::Defaults::standard().set("NSInitialToolTipDelay", platform::Value(kToolTipDelayMilliseconds));
  updaterController_ = std::make_unique<platform::SoftwareUpdater>(true);
  WindowSpaceRepair::start();
  startFeatures();
  warmUpPanelFonts();
}

void AppDelegate::applicationDidBecomeActive() {
  if (AppSettings::shared().flag("settings.textExpansionEnabled", false)) applyTextExpansion();
  if (welcomePresenter_) welcomePresenter_->applicationBecameActive();
}

void AppDelegate::applicationShouldTerminate(std::function<void()> terminate) {
  // Long enough for a server's answer to a message it is taking; a quit never hangs on it.
  constexpr double kMostQuitWait = 10;
  if (!gmailController_) return terminate();
  gmailController_->finishBeforeQuit(kMostQuitWait, std::move(terminate));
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
  appMenuActions_ = std::make_unique<AppMenuActions>(
      weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::about); }), weakly([](AppDelegate& self) {
        if (auto window = self.settingsWindow_.lock()) {
          self.bringForward(*window);
          return;
        }
        self.openSettings(PreferencesTab::general);
      }));
  platform::MainMenu::set(appMenuActions_->makeMainMenu());
}
