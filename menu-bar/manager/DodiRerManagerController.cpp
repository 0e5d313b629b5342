/*
 * Builds the menu-bar manager and routes outside events to its parts. The constructor makes the
 * families, dresses the two status items and ends with the observers and two delayed starts; the
 * notifications and queued tasks set up here hold the manager weakly. An application's start or
 * quit passes a filter and then a re-read of the bar, while a wake or a change of display options
 * goes to its own reaction. These reactions split on whether icons are hidden: if so, the cover is
 * refreshed or planned anew, otherwise the pile bar, the shield or the hide get their turn.
 */
#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/StatusItemPositions.h"
#include "menu-bar/away/AwayGlyphRedraws.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/away/ForeignGlyphRefreshes.h"
#include "menu-bar/census/AppChangeFilter.h"
#include "menu-bar/census/BarCensus.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/hover/HiddenBarHover.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/manager/LaunchRehide.h"
#include "menu-bar/manager/LockWait.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedHide.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/census/AppChangeWalks.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextLayout.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <filesystem>
#include <system_error>

namespace {

using Manager = DodiRerManagerController;

// The first bar reading is thus due 0.8 s before the launch restore.
constexpr platform::TimeInterval kCacheStartDelay = 0.5;
constexpr platform::TimeInterval kLaunchRestoreDelay = 1.3;
constexpr platform::TimeInterval kDisplayOptionsSettle = 1.0;

// A path with its symbolic links resolved, as far as they exist; the path as given when it
// cannot be resolved.
std::optional<std::string> withLinksResolved(const std::optional<std::string>& path) {
  if (!path || path->empty()) return path;
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(*path, error);
  if (error) return path;
  return resolved.string();
}

// One re-read of the bar after an application started or quit; once more while changes came
// meanwhile, then the follow-up.
void walkAfterAppChange(Manager& manager) {
  manager.census().refreshCacheOffMain(manager.weakly([](Manager& self, std::vector<census::SlowHost>) {
    // The walk is reported as ended before the teardown check, with the flag passed along, so the
    // bookkeeping closes in either case. True means another walk is due, and that repeat does not
    // pass through walkStarts again.
    if (self.appChangeWalks().walkEnds(self.isTornDown)) {
      walkAfterAppChange(self);
      return;
    }
    if (self.isTornDown) return;
    self.hideReveal().retries().forgetFallbackRetries();
    // While icons are hidden the cover is planned anew after the reading; the pile bar and shield
    // steps below belong to the unhidden bar.
    if (self.collapsed()) {
      self.replanCoverIfShown(true, false, false, __FILE__, __LINE__);
      return;
    }
    self.pileBar().noteWalkedAt(platform::Clock::now());
    constexpr const char* why = "an app started or quit";
    if (self.pileBar().place()) {
      self.pileBar().apply(why);
    } else {
      self.pileBar().hide(why);
    }
    self.shieldWatch().freshAttempt();
  }));
}

// Handed out by reference, so that resetForTesting can empty the same value isMac27 fills; the
// next call then asks the system again.
std::optional<bool>& cachedIsMac27() {
  static std::optional<bool> cached;
  return cached;
}
}  // namespace

bool DodiRerManagerController::isMac27() {
  auto& cached = cachedIsMac27();
  // Major version 26 gives false; 27 and 28 both give true.
  if (!cached) cached = platform::ProcessInfo::operatingSystemVersion().majorVersion > 26;
  return *cached;
}

void DodiRerManagerController::resetForTesting() {
  cachedIsMac27().reset();
  BarCensus::resetForTesting();
}

// Order matters throughout. The accessors dereference their pointers without a check, so a family
// being made here may keep callbacks to later ones but must not call them yet. No shared pointer
// owns the manager while this runs, so keepAlive would give an empty hold.
DodiRerManagerController::DodiRerManagerController()
    : ownPID(platform::ProcessInfo::processIdentifier()) {
  makeCover = [] { return std::make_unique<DodiRerCoverController>(); };
  hover_ = makeHover();
  pileMemory_ = std::make_unique<PileMemory>();
  pileBar_ = makePileBar();
  pileRoom_ = makePileRoom();
  sweepRuns_ = std::make_unique<SweepRuns>();
  appChangeWalks_ = std::make_unique<AppChangeWalks>();
  barCache_ = std::make_unique<BarItemCache>();
  pileReading_ = makePileReading();
  sweepDriver_ = makeSweepDriver();
  shieldWatch_ = makeShieldWatch();
  drawnIcons_ = makeDrawnIconRoutes();
  awayWait_ = makeAwayWait();
  lockWait_ = makeLockWait();
  launchRehide_ = makeLaunchRehide();
  packedRefreshes_ = makePackedRefreshes();
  sweepStart_ = makeSweepStart();
  foreignGlyphs_ = makeForeignGlyphRefreshes();
  hideReveal_ = makeHideReveal();
  packedRefusals_ = makePackedRefusals();
  packedPlanning_ = makePackedPlanning();
  packedReplanning_ = makePackedReplanning();
  awayGlyphRedraws_ = makeAwayGlyphRedraws();
  launchRestore = [](DodiRerManagerController& self) { self.launchRehide().restore(0, 0); };
  controlItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  separatorItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);

  // The list memory lives inside the manager, so it may hold the manager plainly.
  listMemory_ = std::make_unique<ListMemory>(ListMemory::Needs{
      .cache = *barCache_,
      .mac27 = [] { return isMac27(); },
      .sweep = [this]() -> const DodiRerSweep* { return sweepDriver().spacer(); },
      .reread = [this] { refreshCache(); },
  });
  census_ = makeBarCensus();
  itemOpening_ = makeItemOpening();
  packedHide_ = makePackedHide();
  ownIconArrangement_ = makeOwnIconArrangement();
  chevronMenu_ = makeChevronMenu();

  DodiRerAnchorBroadcast::begin();
  DodiRerDrawnAnchor::setClearBroadcastHook([] { DodiRerAnchorBroadcast::clear(); });
  // This handler is not tied to the manager's lifetime, hence the weak hold: a glyph change
  // reported after the manager is gone does nothing.
  DodiRerAnchorBroadcast::onForeignGlyphChanged() =
      weakly([](DodiRerManagerController& self, const std::string& bundleID, bool layout) {
        self.foreignGlyphs().foreignGlyphChanged(bundleID, layout);
      });

  // The names are set first, so that the explicit visibility below has the last word over any
  // state restored under them.
  controlItem->setAutosaveName(StatusItemPositions::liveName("DodiRerManager.control"));
  separatorItem->setAutosaveName(StatusItemPositions::liveName("DodiRerManager.separator"));
  controlItem->setVisible(true);
  if (platform::StatusButton* chevron = controlItem->button()) {
    chevron->setTitle("\u2039");
    chevron->setFont(platform::Font{16, platform::FontWeight::semibold});
    chevron->setToolTip("Hidden Menu Bar Icons");
  }
  if (platform::StatusButton* separator = separatorItem->button()) {
    separator->setTitle("\u2502");
    separator->setFont(platform::TextLayout::boldSystemFont(14));
    separator->setToolTip("Drag icons left of this to hide them");
  }

  // The separator is a mark to drag icons across, used on systems before 27; from 27 on it is
  // taken off the bar and the sweep is set up instead.
  if (isMac27()) {
    separatorItem->setVisible(false);
    sweepDriver_->setUpSweep();
    sweepDriver_->watchRunningApps();
    sweepDriver_->watchBarClicks(weakly([](DodiRerManagerController& self) { self.activeBarClicked(); }));
  }

  chevronMenu_->menu().setDelegate(this);
  controlItem->setMenu(&chevronMenu_->menu());

  // These come after the families because their callbacks reach into them.
  registerObservers();
  scheduleDeferredStarts();
  hover().apply();
}

// Defined here because the header only forward-declares the families; destroying their unique
// pointers needs the full types.
DodiRerManagerController::~DodiRerManagerController() = default;

// Without a cover there is no bar brightness to tell about the click, yet the look for a desktop
// reveal is still asked for.
void DodiRerManagerController::activeBarClicked() {
  if (cover) cover->barBrightness().clickMovesActiveBar(platform::InputState::mouseLocation());
  shieldWatch_->lookForDesktopRevealSoon();
}

void DodiRerManagerController::registerObservers() {
  auto& center = platform::NotificationCenter::shared();
  using Self = DodiRerManagerController;
  using Note = platform::Notification;

  gmailIconPixelsObserver = center.addObserver(
      kOwnIconPixelsChanged, weakly([](Self& self, const Note&) { self.packedRefreshes().refreshTightPixels(false, __LINE__); }));
  gmailIconLayoutObserver = center.addObserver(
      kOwnIconLayoutChanged, weakly([](Self& self, const Note&) { self.packedRefreshes().refreshTightLayout(false, __LINE__); }));

  const auto appChanged = weakly([](Self& self, const Note& note) { self.applicationChanged(note); });
  workspaceObservers.push_back(
      center.addObserver(platform::Workspace::kDidLaunchApplicationNotification, appChanged));
  workspaceObservers.push_back(
      center.addObserver(platform::Workspace::kDidTerminateApplicationNotification, appChanged));
  workspaceObservers.push_back(center.addObserver(
      platform::Workspace::kDidActivateApplicationNotification,
      weakly([](Self& self, const Note&) { self.shieldWatch().checkSoon(); })));

  lockWait_->watchUnlocks();

  workspaceObservers.push_back(center.addObserver(platform::Workspace::kDidWakeNotification,
                                                  weakly([](Self& self, const Note&) { self.didWake(); })));
  workspaceObservers.push_back(
      center.addObserver(platform::Workspace::kScreensDidWakeNotification, weakly([](Self& self, const Note&) {
        if (!isMac27() || !self.collapsed() || !self.cover) return;
        self.cover->screensWoke();
      })));
  workspaceObservers.push_back(center.addObserver(
      platform::Workspace::kAccessibilityDisplayOptionsDidChangeNotification,
      weakly([](Self& self, const Note&) { self.accessibilityDisplayOptionsChanged(); })));
}

void DodiRerManagerController::scheduleDeferredStarts() {
  platform::MainQueue::asyncAfter(kCacheStartDelay, weakly([](DodiRerManagerController& self) {
    if (self.isTornDown) return;
    self.refreshCache();
    self.shieldWatch().freshAttempt();
  }));
  platform::MainQueue::asyncAfter(kLaunchRestoreDelay, weakly([](DodiRerManagerController& self) {
    if (self.isTornDown) return;
    // Called through the member, so a replacement put in after construction but within the 1.3 s
    // is the one that runs.
    self.launchRestore(self);
  }));
}

// Merges changes that come close together. Say one application starts and a second quits while the
// walk for the first is running: changeCame answers false, nothing is queued, and walkEnds later
// sends walkAfterAppChange round once more.
void DodiRerManagerController::appSetChanged() {
  // A running re-read goes once more when it ends.
  if (!appChangeWalks().changeCame()) return;
  platform::MainQueue::async(weakly([](DodiRerManagerController& self) {
    self.appChangeWalks().walkStarts();
    walkAfterAppChange(self);
  }));
}

void DodiRerManagerController::noteSkippedAppChange(const std::optional<std::string>& executablePath) {
  const auto count = appChangeWalks().noteSkipped(platform::Clock::now());
  if (!count) return;
  DodiRerDiag::line("APPS " + std::to_string(*count) +
                    " start(s)/quit(s) of tools run inside another app ignored - no walk, no re-plan (last " +
                    executablePath.value_or("?") + ")");
}

void DodiRerManagerController::applicationChanged(const platform::Notification& notification) {
  std::optional<std::string> bundlePath;
  std::optional<std::string> executablePath;
  // A notification without an application leaves both paths empty, and the filter decides on that.
  // Links are resolved so that a tool reached through a link is judged by where it really lies.
  if (const auto app = platform::Workspace::notifiedApplication(notification.userInfo)) {
    bundlePath = withLinksResolved(app->bundlePath);
    executablePath = withLinksResolved(app->executablePath);
  }
  if (AppChangeFilter::canChangeBarItems(bundlePath, executablePath)) {
    appSetChanged();
  } else {
    noteSkippedAppChange(executablePath);
  }
}

// A packed layout already on show gets its pixels refreshed; hidden icons without one get a new
// plan. With nothing hidden, the shield tries anew and the lock wait is asked to hide again.
// Retries are forgotten ahead of the split, so both sides start without the earlier ones.
void DodiRerManagerController::didWake() {
  hideReveal_->retries().forgetFallbackRetries();
  if (collapsed()) {
    if (cover && cover->shownRegion() && cover->packed().state()) {
      packedRefreshes().refreshTightPixels(false, __LINE__);
    } else {
      replanCoverIfShown(true, false, false, __FILE__, __LINE__);
    }
    return;
  }
  shieldWatch().freshAttempt();
  lockWait_->rehideAfterLockOrSleep("wake");
}

void DodiRerManagerController::accessibilityDisplayOptionsChanged() {
  if (!isMac27()) return;
  const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
  DodiRerDiag::line("DISPLAY OPTIONS changed  reduceTransparency " +
                    flag(platform::Workspace::accessibilityDisplayShouldReduceTransparency()) + "  increaseContrast " +
                    flag(platform::Workspace::accessibilityDisplayShouldIncreaseContrast()));
  // What to do is decided after the wait, from the state at that time: icons hidden meanwhile get
  // a new plan, icons shown meanwhile go on to the restore check.
  platform::MainQueue::asyncAfter(kDisplayOptionsSettle, weakly([](DodiRerManagerController& self) {
    if (self.isTornDown) return;
    self.hideReveal().retries().forgetFallbackRetries();
    if (self.collapsed()) {
      self.replanCoverIfShown(true, false, false, __FILE__, __LINE__);
      return;
    }
    // A hide refused for Reduce Transparency gets its chance back once the option is off.
    const bool armed = platform::Defaults::standard().boolean(HideSettings::kArmedKey).value_or(false);
    // The option is read again rather than kept from the log line, as it can change during the
    // wait. If it is still on, the refused hide stays as it is; if off, launchRestore runs,
    // provided the hide is armed and a refusal was what showed the icons. A missing setting counts
    // as not armed.
    if (armed && self.hideReveal().unhiddenByRefusal() &&
        !platform::Workspace::accessibilityDisplayShouldReduceTransparency()) {
      self.launchRestore(self);
    }
  }));
}
