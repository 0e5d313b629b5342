// The shield over the system's overflow arrow: when it is tried, on which display, how often
// it is retried, when the attempt gives up, and the watch that keeps it over the arrow.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

constexpr platform::TimeInterval kRetryDelay = 0.25;
constexpr int kLastAttempt = 7;  // attempts 0 to 7: eight tries
constexpr int kTries = kLastAttempt + 1;
constexpr platform::TimeInterval kPileBarDelay = 0.5;
constexpr platform::TimeInterval kWatchInterval = 0.5;
constexpr platform::TimeInterval kAbsentSpan = 0.4;
// Clock readings are sums of doubles; a span of 0.4 may come out a hair short.
constexpr platform::TimeInterval kClockSlack = 1e-6;
constexpr platform::TimeInterval kSoonTicks[] = {0.1, 0.2, 0.35};

std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

}  // namespace

void DodiRerManagerController::attemptOverflowShield(int generation, int attempt) {
  if (generation != overflowShieldRetryGeneration) return;  // a newer attempt took over
  if (!isMac27() || collapsed) return;

  std::optional<platform::Screen> screen;
  if (barAwayOnOtherScreen()) {
    waitForBarToReturn();
    if (cover && cover->shield().frame()) return;  // keep the shield that is up
    platform::StatusButton* chevron = controlItem ? controlItem->button() : nullptr;
    platform::Window* window = chevron ? chevron->window() : nullptr;
    screen = window ? window->screen() : std::nullopt;
    if (!screen) return;
    revealShieldAwayBar = screen;
  } else {
    revealShieldAwayBar.reset();
    screen = firstScreen();
    if (!screen) return;
  }

  if (platform::Workspace::accessibilityDisplayShouldReduceTransparency() ||
      platform::Workspace::accessibilityDisplayShouldIncreaseContrast()) {
    if (cover) cover->hideOverflowShield();
    return;
  }

  const auto overflowFrame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  DodiRerCoverController& shieldCover = ensureCover();
  if (shieldCover.showOverflowShield(overflowFrame, *screen, true)) {
    startOverflowShieldWatch();
    platform::MainQueue::asyncAfter(kPileBarDelay, weakly([](DodiRerManagerController& self) {
                                      self.refreshPileBar("Apple's arrow covered", true);
                                    }));
    return;
  }

  // A backdrop photo is not a try: the same attempt runs again once it is taken.
  if (shieldCover.needsShieldBackdrop(overflowFrame) && !shieldBackdropInFlight) {
    shieldBackdropInFlight = true;
    const DodiRerCoverController* asked = &shieldCover;
    shieldCover.refreshShieldBackdrop(
        *screen, weakly([asked, generation, attempt](DodiRerManagerController& self, bool taken) {
          self.shieldBackdropInFlight = false;
          if (taken && self.cover.get() == asked) self.attemptOverflowShield(generation, attempt);
        }));
    return;
  }

  if (attempt < kLastAttempt) {
    platform::MainQueue::asyncAfter(kRetryDelay, weakly([generation, attempt](DodiRerManagerController& self) {
                                      self.attemptOverflowShield(generation, attempt + 1);
                                    }));
    return;
  }

  const bool granted = platform::ScreenCapture::preflightAccess();
  if (overflowFrame) {
    DodiRerDiag::line("SHIELD gave up after " + std::to_string(kTries) +
                      " tries: " + shieldCover.shield().lastRefusal());
    emitNotice(granted ? HideNotice::overflowShieldGaveUp(kTries) : HideNotice::overflowShieldNeedsGrant());
    return;
  }
  shieldCover.hideOverflowShield();
  DodiRerDiag::line("SHIELD none: Apple's chevron has no frame after " + std::to_string(kTries) +
                    " tries - nothing to cover, no notice");
  if (!collapsed && granted) {
    overflowShieldAwaitingArrow = true;
    startOverflowShieldWatch();
  }
}

void DodiRerManagerController::startOverflowShieldWatch() {
  if (overflowShieldTimer) return;
  overflowShieldTimer = platform::Timer::scheduled(
      kWatchInterval, true, platform::RunLoopMode::common,
      weakly([](DodiRerManagerController& self, platform::Timer&) { self.overflowShieldWatchTick(); }));
}

void DodiRerManagerController::checkOverflowShieldSoon() {
  if (!overflowShieldTimer) return;
  for (const platform::TimeInterval delay : kSoonTicks) {
    platform::MainQueue::asyncAfter(delay,
                                    weakly([](DodiRerManagerController& self) { self.overflowShieldWatchTick(); }));
  }
}

// ----------------------------------------------------------------------------- the watch

namespace {

using Manager = DodiRerManagerController;
using Lookup = DodiRerAppleOverflow::Lookup;

// Moves this small are read noise, not a moved arrow.
constexpr double kMoveSlack = 0.5;
// The pile bar sits under the arrow's middle; smaller shifts leave it where it belongs.
constexpr double kPileBarMiddleSlack = 3;
// Comparisons of sums of doubles against the limits above.
constexpr double kPointSlack = 1e-6;
// A reveal's new look takes this long to settle before the shield's photo is judged.
constexpr platform::TimeInterval kRevealSettle = 0.8;
constexpr platform::TimeInterval kPhotoAskSpacing = 30;
constexpr platform::TimeInterval kPileWalkAge = 30;

bool packedShown(const DodiRerCoverController& cover) { return cover.shownRegion && cover.tight; }

std::optional<platform::Screen> chevronScreen(const Manager& self) {
  platform::StatusButton* chevron = self.controlItem ? self.controlItem->button() : nullptr;
  platform::Window* window = chevron ? chevron->window() : nullptr;
  return window ? window->screen() : std::nullopt;
}

// A new photograph under the shield: a fresh generation of attempts, at most one per 30 s.
bool askForShieldPhoto(Manager& self, const std::string& line) {
  const platform::Date now = platform::Clock::now();
  if (now - self.shieldPhotoAskedAt <= kPhotoAskSpacing) return false;
  self.shieldPhotoAskedAt = now;
  DodiRerDiag::line(line);
  ++self.overflowShieldRetryGeneration;
  self.overflowShieldAwaitingArrow = false;
  self.attemptOverflowShield(self.overflowShieldRetryGeneration, 0);
  return true;
}

// The chevron itself in the system's overflow: the pile bar stands in for it under the hide.
void followChevronIntoPile(Manager& self) {
  const auto inPile = self.ownIconsInPile();
  const bool chevronInPile = std::ranges::any_of(inPile, [](const auto& entry) { return entry.first.isControl; });
  self.pileBar().followChevron(chevronInPile);
}

void keepPileBarWhileRevealed(Manager& self, const DodiRerCoverController& cover) {
  const platform::Date now = platform::Clock::now();
  const bool wasHeld = self.pileBar().endFullScreenHold();
  if (!self.pileBarPlace()) {
    self.hidePileBar(self.pileBar().heldForFullScreen() ? "a full-screen app is in front" : "it may no longer show");
  } else if (now - self.pileBar().walkedAt() > kPileWalkAge) {
    self.refreshPileBar("read again after 30 s", true);
  } else if (wasHeld) {
    const std::string why = "the full-screen app is no longer in front";
    if (self.pileBarPlace()) {
      self.applyPileBar(why);
    } else {
      self.hidePileBar(why);
    }
  }
  // Waiting for an arrow that stays away: what the pile held may have been taken off the bar.
  if (!cover.shield().frame() && self.overflowShieldAwaitingArrow && !self.pileMemory().seen().empty() &&
      !self.pileBar().heldForFullScreen() && now - self.pileBar().walkedAt() > kPileWalkAge) {
    self.pileBar().noteWalkedAt(now);
    self.notePileEmptied();
  }
}

void arrowAbsent(Manager& self, DodiRerCoverController& cover, const platform::Rect& shield) {
  // One missing read can be a bar mid-change; two at least 0.4 s apart mean the arrow went.
  const platform::Date now = platform::Clock::now();
  if (self.overflowShieldAbsentFor != shield) {
    self.overflowShieldAbsentFor = shield;
    self.overflowShieldAbsentReads = 0;
  }
  if (self.overflowShieldAbsentReads == 0) self.overflowShieldAbsentSince = now;
  ++self.overflowShieldAbsentReads;
  if (self.overflowShieldAbsentReads < 2 || now - self.overflowShieldAbsentSince < kAbsentSpan - kClockSlack) return;
  self.overflowShieldAbsentReads = 0;
  DodiRerDiag::line("SHIELD taken down - Apple's arrow is gone (2 reads in a row, 0.4 s)");
  cover.hideOverflowShield();
  if (!self.collapsed) {
    self.notePileEmptied();
    self.overflowShieldAwaitingArrow = true;
  }
}

void arrowFound(Manager& self, DodiRerCoverController& cover, const platform::Screen& screen,
                const platform::Rect& found) {
  self.overflowShieldAbsentReads = 0;
  if (!DodiRerBarGeometry::screenHolds(screen, found)) return;  // on another screen's bar
  const std::optional<platform::Rect> before = cover.shield().frame();

  if (!before) {
    if (!self.shieldBackRefused) {
      DodiRerDiag::line("SHIELD back - Apple's arrow is on the bar again at x " + PrintedPayload::measure(found.minX()));
    }
  } else {
    const bool settled = platform::Clock::now() - cover.revealChangedAt >= kRevealSettle;
    if (!self.collapsed && settled && cover.needsShieldBackdrop(before) &&
        askForShieldPhoto(self, "SHIELD its photo is out of date (a new wallpaper or bar colour) - taking one")) {
      return;
    }
    if (std::abs(found.minX() - before->minX()) <= kMoveSlack + kPointSlack &&
        std::abs(found.width() - before->width()) <= kMoveSlack + kPointSlack) {
      return;
    }
    menuBarLog().notice(fmt::format("Tarnfold: Apple overflow moved {:.1f} -> {:.1f} - re-placing the shield",
                                    before->minX(), found.minX()));
  }

  if (cover.showOverflowShield(found, screen, true)) {
    self.shieldBackRefused = false;
    self.overflowShieldAwaitingArrow = false;
    const bool middleMoved = before && std::abs(found.midX() - before->midX()) > kPileBarMiddleSlack + kPointSlack;
    if (!self.collapsed && (!before || middleMoved)) self.refreshPileBar("Apple's arrow moved or came back", true);
    return;
  }
  // The old shield stays; the "back" line is not repeated for an arrow the cover keeps refusing.
  self.shieldBackRefused = !before;
  if (!self.collapsed && cover.needsShieldBackdrop(found)) {
    (void)askForShieldPhoto(self, "SHIELD no photo of this bar (" + cover.shield().lastRefusal() + ") - taking one");
  }
}

void arrowReadLanded(Manager& self, const Lookup& read, const std::optional<platform::Rect>& shieldAtRead) {
  self.overflowShieldReadInFlight = false;
  if (self.isTornDown || self.tightInFlight() || !self.cover || !self.shieldWatchWanted(*self.cover)) return;
  DodiRerCoverController& cover = *self.cover;
  // The shield changed while the read ran: the answer is about a bar that is no longer there.
  if (cover.shield().frame() != shieldAtRead) return;
  const auto screen = self.shieldScreen(cover);
  if (!screen || !self.shieldWatchReads(cover)) return;

  switch (read.kind) {
    case Lookup::Kind::unreadable:
      return;
    case Lookup::Kind::absent:
      if (cover.shield().frame()) arrowAbsent(self, cover, *cover.shield().frame());
      return;
    case Lookup::Kind::found:
      arrowFound(self, cover, *screen, read.frame);
      return;
  }
}

void startArrowRead(Manager& self, DodiRerCoverController& cover) {
  if (self.tightInFlight() || self.overflowShieldReadInFlight) return;
  if (cover.shield().frame()) {
    const auto screen = self.shieldScreen(cover);
    if (screen && !DodiRerBarGeometry::screenHolds(*screen, *cover.shield().frame())) {
      DodiRerDiag::line("SHIELD was on another screen's bar - taken down");
      cover.hideOverflowShield();
      return;
    }
  }
  if (!self.shieldWatchReads(cover)) return;
  const auto agent = DodiRerAppleOverflow::agentPID();
  if (!agent) return;

  self.overflowShieldReadInFlight = true;
  const std::optional<platform::Rect> shieldAtRead = cover.shield().frame();
  auto land = self.weakly([shieldAtRead](Manager& live, const Lookup& read) { arrowReadLanded(live, read, shieldAtRead); });
  // Accessibility can stall for its whole time-out; the main thread does not wait for it.
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [pid = *agent, land] {
    const Lookup read = DodiRerAppleOverflow::lookup(pid);
    platform::MainQueue::async([land, read] { land(read); });
  });
}

}  // namespace

void DodiRerManagerController::overflowShieldWatchTick() {
  if (isTornDown || !cover || !shieldWatchWanted(*cover)) {
    // The watch ends itself; the next shield starts a new one.
    if (overflowShieldTimer) overflowShieldTimer->invalidate();
    overflowShieldTimer.reset();
    return;
  }
  followDesktopReveal(*cover);
  if (collapsed) followChevronIntoPile(*this);
  replanIfOwnIconsBackOnBar(*cover);
  if (!collapsed) keepPileBarWhileRevealed(*this, *cover);
  startArrowRead(*this, *cover);
}

bool DodiRerManagerController::shieldWatchWanted(const DodiRerCoverController& watched) const {
  if (collapsed) return packedShown(watched);
  return watched.shield().frame() || overflowShieldAwaitingArrow;
}

bool DodiRerManagerController::shieldWatchReads(const DodiRerCoverController& watched) const {
  std::optional<ShieldBarScreen> chevronBar;
  if (const auto screen = chevronScreen(*this)) chevronBar = shieldBarScreen(*screen);
  std::optional<ShieldBarScreen> shieldBar;
  if (const auto screen = shieldScreen(watched)) shieldBar = shieldBarScreen(*screen);
  return !chevronBar || !shieldBar || chevronBar->number == shieldBar->number;
}

std::optional<DodiRerManagerController::ShieldBarScreen> DodiRerManagerController::shieldBarScreen(
    const platform::Screen& screen) {
  if (!screen.number) return std::nullopt;
  return ShieldBarScreen{*screen.number, screen.frame};
}

bool DodiRerManagerController::shieldRetryCanHelp() const {
  const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  if (!arrow) {
    DodiRerDiag::line("SHIELD no Apple arrow reported - no retry photo");
    return false;
  }
  const auto screen = cover ? shieldScreen(*cover) : std::nullopt;
  if (!screen || DodiRerBarGeometry::screenHolds(*screen, *arrow)) return true;
  DodiRerDiag::line("SHIELD Apple's arrow is on another screen's bar - no retry photo");
  return false;
}

void DodiRerManagerController::followDesktopReveal(DodiRerCoverController& followed) {
  if (!followed.followDesktopReveal() || collapsed) return;
  if (const std::optional<platform::Rect> frame = followed.shield().frame()) {
    // Shown again over the same place so it takes the bar's new look.
    if (const auto screen = shieldScreen(followed)) (void)followed.showOverflowShield(frame, *screen, true);
  }
  platform::MainQueue::asyncAfter(kRevealSettle, weakly([](DodiRerManagerController& self) {
                                    if (self.collapsed) return;
                                    self.freshShieldAttempt();
                                  }));
}

void DodiRerManagerController::replanIfOwnIconsBackOnBar(DodiRerCoverController& watched) {
  if (!collapsed || barAwayOnOtherScreen() || !packedShown(watched) || tightRoutes.empty()) {
    ownIconsBackReplanned.clear();
    return;
  }
  const auto buttons = coverOwnIconButtons ? coverOwnIconButtons() : std::vector<OwnIconButton>{};
  const auto pileIDs = ownIconsInApplePile();
  const std::set<std::string> inPile(pileIDs.begin(), pileIDs.end());
  std::set<std::string> back;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string id = "o" + std::to_string(i);
    if (tightRoutes.contains(id) || inPile.contains(id) || !(buttons[i].frame.width() >= 1)) continue;
    back.insert(id);
  }
  if (back == ownIconsBackReplanned) return;
  ownIconsBackReplanned = back;
  if (back.empty()) return;
  DodiRerDiag::line("WHY our icons " + PrintedPayload::joined(std::vector<std::string>(back.begin(), back.end()), ", ") +
                    " are back on the bar, not in the picture - re-plan");
  refreshTightLayout(false, __LINE__);
  scheduleSettledReplan();
}
