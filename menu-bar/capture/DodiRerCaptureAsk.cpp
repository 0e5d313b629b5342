// The bar capture's permission asks and its hold on the system's ask box.
#include "menu-bar/capture/DodiRerCapture.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/AskBoxLogic.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <utility>

namespace {

// The waits are upper limits, not conditions: when one runs out, the next step goes ahead anyway,
// so a System Settings that does not quit holds an ask back by about 3 s and no longer.
constexpr platform::TimeInterval kSettingsQuitWait = 3.0;
constexpr platform::TimeInterval kSettingsQuitPoll = 0.1;
constexpr platform::TimeInterval kActiveWait = 0.5;
constexpr platform::TimeInterval kActivePoll = 0.05;
constexpr platform::TimeInterval kAskBoxWait = 2.0;
constexpr platform::TimeInterval kAskBoxPoll = 0.1;
constexpr platform::TimeInterval kKeepInFront = 3.0;
constexpr platform::TimeInterval kKeepPoll = 0.2;
constexpr int kMostRaises = 3;
constexpr platform::TimeInterval kCoveredRaiseDelay = 0.4;
constexpr platform::TimeInterval kDenyAppear = 3.0;
constexpr platform::TimeInterval kDenyAnswer = 600.0;
constexpr platform::TimeInterval kDenyPoll = 0.3;
constexpr platform::TimeInterval kLeftBehindDelay = 1.0;

// One flag for the whole program: comeBackAfterDeny sets it, and the end of the watch clears it,
// so at most one watch runs. It has no lock, so callers belong on the main thread, where the
// timers run.
bool& watchingDeny() {
  static bool watching = false;
  return watching;
}

std::vector<platform::WindowInfo> onScreenWindows() {
  return platform::WindowServer::windowList(platform::WindowListOption::onScreenExcludingDesktop);
}

bool systemSettingsRunning() {
  return !platform::Workspace::runningApplications(DodiRerCapture::kSystemSettingsBundleIdentifier).empty();
}

bool screenRecordingGranted() { return platform::ScreenCapture::preflightAccess(); }

bool accessibilityGranted() { return platform::Accessibility::isProcessTrusted(); }

// Runs `then` as soon as `ready` holds, polling every `poll`, or at `deadline` regardless.
void runOnceOrBy(std::function<bool()> ready, platform::Date deadline, platform::TimeInterval poll,
                 std::function<void()> then) {
  // `ready` is asked before the clock, and `then` may run inside this very call when nothing needs
  // waiting for. `then` is not told whether the condition held or time ran out.
  if (ready() || platform::Clock::now() >= deadline) {
    then();
    return;
  }
  // Each round queues the next one and returns, so the main thread stays free. The lambda is
  // mutable so that both callbacks can be moved on from round to round.
  platform::MainQueue::asyncAfter(poll, [ready = std::move(ready), deadline, poll, then = std::move(then)]() mutable {
    runOnceOrBy(std::move(ready), deadline, poll, std::move(then));
  });
}

}  // namespace

bool DodiRerCapture::askBoxShowing() { return AskBoxLogic::boxIndex(onScreenWindows()).has_value(); }

bool DodiRerCapture::askBoxCovered() { return AskBoxLogic::covered(onScreenWindows()); }

bool DodiRerCapture::askBoxInFront() { return AskBoxLogic::inFront(onScreenWindows()); }

bool DodiRerCapture::raiseAskBoxIfUp() {
  // The index is valid only for this list, so the owner is read from the same snapshot and not
  // from a fresh one.
  const auto windows = onScreenWindows();
  const auto box = AskBoxLogic::boxIndex(windows);
  if (!box) return false;
  const pid_t pid = windows[*box].ownerPid;
  // Without a usable process number nothing is activated, and the false result keeps callers from
  // counting a raise or starting a watch.
  if (pid <= 0) return false;
  // The program first, then the box's process, so the box ends up in front of our windows.
  platform::SharedApplication::activateIgnoringOtherApps();
  if (platform::Workspace::application(pid)) {
    platform::Workspace::activate(pid, platform::Workspace::ActivationOptions::allWindows);
  }
  return true;
}

void DodiRerCapture::keepAskBoxInFront(platform::Date until, int raises) {
  // Only a raise that happened is counted. The limit is tested first, so after three raises the
  // window list is no longer read, though the rounds go on until `until`.
  if (raises < kMostRaises && askBoxCovered() && raiseAskBoxIfUp()) ++raises;
  if (platform::Clock::now() < until) {
    platform::MainQueue::asyncAfter(kKeepPoll, [until, raises] { keepAskBoxInFront(until, raises); });
  }
}

void DodiRerCapture::quitSystemSettings() {
  // This only asks the processes to end. Callers that need them gone go on through
  // waitForSystemSettingsGone.
  for (const auto& app : platform::Workspace::runningApplications(kSystemSettingsBundleIdentifier)) {
    (void)platform::Workspace::terminate(app.processIdentifier);
  }
}

void DodiRerCapture::waitForSystemSettingsGone(platform::Date deadline, std::function<void()> then) {
  runOnceOrBy([] { return !systemSettingsRunning(); }, deadline, kSettingsQuitPoll, std::move(then));
}

void DodiRerCapture::askOnceActive(platform::Date deadline, std::function<void()> then) {
  runOnceOrBy(platform::SharedApplication::isActive, deadline, kActivePoll, std::move(then));
}

void DodiRerCapture::openUnlessAskBox(const std::string& url, platform::Date deadline) {
  // The box in front ends the polling for good: a page opened now would cover it.
  if (askBoxInFront()) return;
  if (platform::Clock::now() >= deadline) {
    // openSettingsPage looks for the box again, so one that is up but covered at the deadline is
    // raised, and the page stays closed.
    openSettingsPage(url);
    return;
  }
  platform::MainQueue::asyncAfter(kAskBoxPoll, [url, deadline] { openUnlessAskBox(url, deadline); });
}

void DodiRerCapture::comeBackAfterDeny(std::function<bool()> granted) {
  // A call during a running watch is dropped along with its `granted`; the first caller's check
  // stays in force.
  if (watchingDeny()) return;
  watchingDeny() = true;
  if (!granted) granted = accessibilityGranted;
  const platform::Date now = platform::Clock::now();
  // Both limits count from this moment: 3 s for the box to appear and 600 s for the answer,
  // however late it appeared.
  watchDenyBox(false, now + kDenyAppear, now + kDenyAnswer, std::move(granted));
}

void DodiRerCapture::watchDenyBox(bool seen, platform::Date appearBy, platform::Date answerBy,
                                  std::function<bool()> granted) {
  const bool showing = askBoxShowing();
  // The box was there and is gone, so it was answered. The flag stays set through the 1 s delay,
  // which keeps a second watch from starting before leftBehindCheck has run.
  if (!showing && seen) {
    platform::MainQueue::asyncAfter(kLeftBehindDelay, [granted = std::move(granted)] { leftBehindCheck(granted); });
    return;
  }
  // A box first noticed at 2.8 s makes the next round, at about 3.1 s, use the 600 s limit; one
  // not noticed by 3 s ends the watch.
  const platform::Date limit = seen ? answerBy : appearBy;
  if (!(platform::Clock::now() < limit)) {
    watchingDeny() = false;
    return;
  }
  // Once true, `seen` stays true, which is how a later round tells a closed box from one that has
  // yet to appear.
  platform::MainQueue::asyncAfter(kDenyPoll, [seen = seen || showing, appearBy, answerBy, granted = std::move(granted)] {
    watchDenyBox(seen, appearBy, answerBy, granted);
  });
}

void DodiRerCapture::leftBehindCheck(const std::function<bool()>& granted) {
  // Cleared before the early returns, so that each way out leaves room for a new watch.
  watchingDeny() = false;
  // With System Settings open the user is probably still busy there, and pulling our window
  // forward would get in the way.
  if (systemSettingsRunning() || granted()) return;
  if (platform::SharedApplication::isActive()) return;
  for (platform::Window* window : platform::SharedApplication::orderedWindows()) {
    // Hidden and minimised windows, and panels that cannot become main, are passed over. If none
    // is left, the program is not activated either.
    if (!window->isVisible() || window->isMiniaturized() || !window->canBecomeMain()) continue;
    DodiRerDiag::line("GM box closed without a grant, Quorvel was left behind - its window comes forward again");
    platform::SharedApplication::activateIgnoringOtherApps();
    window->makeKeyAndOrderFront();
    return;
  }
}

void DodiRerCapture::askThroughBox(std::function<void()> request, std::function<bool()> granted) {
  // Read before the wait, which can last 3 s; the callback goes by what was showing when the ask
  // was made.
  const bool wasShowing = askBoxShowing();
  quitSystemSettings();
  waitForSystemSettingsGone(platform::Clock::now() + kSettingsQuitWait,
                            [wasShowing, request = std::move(request), granted = std::move(granted)] {
                              if (wasShowing) {
                                if (raiseAskBoxIfUp()) comeBackAfterDeny(granted);
                                return;
                              }
                              // The request comes before the watch, because the watch gives the
                              // box only 3 s to appear.
                              request();
                              comeBackAfterDeny(granted);
                            });
}

void DodiRerCapture::askScreenRecording() {
  // The request's own result is dropped; the watch learns the answer by calling the granted check
  // later.
  askThroughBox([] { (void)platform::ScreenCapture::requestAccess(); }, screenRecordingGranted);
}

void DodiRerCapture::askAccessibility() {
  askThroughBox([] { (void)platform::Accessibility::isProcessTrustedWithPrompt(); }, accessibilityGranted);
}

void DodiRerCapture::askThenOpenSettings(const std::string& url) {
  // openSettingsPage serves both cases: it raises a box that is up and otherwise opens the page.
  if (screenRecordingGranted() || askBoxShowing()) {
    openSettingsPage(url);
    return;
  }
  quitSystemSettings();
  waitForSystemSettingsGone(platform::Clock::now() + kSettingsQuitWait, [url] {
    platform::SharedApplication::activateIgnoringOtherApps();
    // The request waits up to 0.5 s for the program to become active, then goes out regardless. At
    // worst the choice between box and page falls about 5.5 s after the call: 3 + 0.5 + 2.
    askOnceActive(platform::Clock::now() + kActiveWait, [url] {
      (void)platform::ScreenCapture::requestAccess();
      comeBackAfterDeny(screenRecordingGranted);
      openUnlessAskBox(url, platform::Clock::now() + kAskBoxWait);
    });
  });
}

void DodiRerCapture::askAccessibilityThenOpenSettings() {
  const std::string page = kAccessibilityPage;
  if (accessibilityGranted() || askBoxShowing()) {
    openSettingsPage(page);
    return;
  }
  quitSystemSettings();
  waitForSystemSettingsGone(platform::Clock::now() + kSettingsQuitWait, [page] {
    // The prompt follows at once here, with no wait for the program to become active as in
    // askThenOpenSettings.
    platform::SharedApplication::activateIgnoringOtherApps();
    (void)platform::Accessibility::isProcessTrustedWithPrompt();
    comeBackAfterDeny();
    openUnlessAskBox(page, platform::Clock::now() + kAskBoxWait);
  });
}

void DodiRerCapture::openSettingsPage(const std::string& url) {
  // Taken before the quit, so a box that was up at the call rules out opening the page even if it
  // closes during the wait.
  const bool showing = askBoxShowing();
  quitSystemSettings();
  waitForSystemSettingsGone(platform::Clock::now() + kSettingsQuitWait, [showing, url] {
    if (showing) {
      if (raiseAskBoxIfUp()) comeBackAfterDeny();
      return;
    }
    (void)platform::Workspace::open(url);
    keepAskBoxInFront(platform::Clock::now() + kKeepInFront, 0);
  });
}

void DodiRerCapture::openPageNow(const std::string& url) {
  (void)platform::Workspace::open(url);
  // No quit and no wait come first, so a System Settings already running is kept and the box is
  // raised only if it gets covered.
  keepAskBoxInFront(platform::Clock::now() + kKeepInFront, 0);
}

void DodiRerCapture::raiseAskBoxCoveredSoon() {
  platform::MainQueue::asyncAfter(kCoveredRaiseDelay, [] {
    // The state is read after the delay, once window order has had time to settle. If a watch is
    // already running, the last call does nothing.
    if (askBoxCovered() && raiseAskBoxIfUp()) comeBackAfterDeny();
  });
}

bool DodiRerCapture::watchingDenyForTesting() { return watchingDeny(); }

void DodiRerCapture::resetAsksForTesting() { watchingDeny() = false; }
