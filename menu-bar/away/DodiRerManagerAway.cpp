// Our icons on another display's bar (macOS 27): the cover and every photograph belong to the
// first screen's bar, so while the system shows our icons elsewhere the cover work waits on a
// 1 s poll, a small patch covers the stretch of the first bar where hidden icons would show, and
// whatever waited is picked up once the icons are back.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerBarNeighbours.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"
#include "platform/Window.h"

#include <fmt/format.h>

#include <cmath>

namespace {

constexpr platform::TimeInterval kAwayPoll = 1.0;
// The first polls look left of the cover every time, later ones every tenth.
constexpr int kEveryPollLooks = 20;
constexpr int kLaterLookEvery = 10;
constexpr int kStatusLineEvery = 5;
constexpr platform::TimeInterval kLeftoverPatchLook = 1.0;
// A cover that just revealed or re-covered is still settling on screen.
constexpr platform::TimeInterval kQuietAfterRevealChange = 0.8;
constexpr double kPatchTolerancePt = 0.5;
constexpr platform::TimeInterval kRefusedReplanRetry = 1.0;
constexpr platform::TimeInterval kSpaceChangeLook = 1.5;

std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

bool looksThisPoll(int ticks) { return ticks < kEveryPollLooks || ticks % kLaterLookEvery == 0; }

std::string rectText(const platform::Rect& rect) {
  return fmt::format("{{{{{}, {}}}, {{{}, {}}}}}", rect.minX(), rect.minY(), rect.width(), rect.height());
}

double floorToPixels(double x, const platform::Screen& screen) {
  const double scale = screen.backingScaleFactor > 0 ? screen.backingScaleFactor : 1;
  return std::floor(x * scale) / scale;
}

// Whether the patch shown differs from the wanted one enough to be shown again.
bool patchDiffers(const DodiRerCoverController& cover, double minX, double maxX) {
  if (!cover.awayPatch().span()) return true;
  const auto& span = *cover.awayPatch().span();
  return std::fabs(span.minX - minX) > kPatchTolerancePt || std::fabs(span.maxX - maxX) > kPatchTolerancePt ||
         span.revealed != cover.desktopRevealed;
}

bool coverShowsPackedStretch(const DodiRerCoverController* cover) {
  return cover && cover->shownRegion && cover->tight;
}

}  // namespace

bool DodiRerManagerController::barAwayOnOtherScreen() const {
  if (!isMac27()) return false;
  const auto screens = platform::Screens::all();
  if (screens.size() < 2) return false;
  const platform::StatusButton* chevron = controlItem ? controlItem->button() : nullptr;
  const platform::Window* window = chevron ? controlItem->window() : nullptr;
  const auto screen = window ? window->screen() : std::nullopt;
  if (!screen) return false;
  const auto& first = screens.front();
  if (screen->number && first.number) return *screen->number != *first.number;
  return screen->frame != first.frame;
}

void DodiRerManagerController::waitForBarToReturn() {
  if (awayTimer) return;
  const platform::Window* window = controlItem && controlItem->button() ? controlItem->window() : nullptr;
  if (const auto screen = window ? window->screen() : std::nullopt; screen && screen->number) {
    if (!awaySeen || awaySeen->screen != *screen->number) awaySeen = AwaySeen{*screen->number, platform::Clock::now()};
  }
  DodiRerDiag::line("AWAY our icons are on another screen's bar - every capture waits");
  showCoverWhereOurButtonsAre();
  awayTimer = platform::Timer::scheduled(kAwayPoll, true, weakly([](DodiRerManagerController& self, platform::Timer&) {
                                           if (!self.isTornDown) self.awayPoll();
                                         }));
}

void DodiRerManagerController::showCoverWhereOurButtonsAre() {
  if (!collapsed) return;
  const platform::Window* window = controlItem && controlItem->button() ? controlItem->window() : nullptr;
  if (!window || !window->screen()) return;
  if (!cover) return;
  cover->ourButtonsAway(*window->screen());
  cover->followActiveBar();
  if (looksThisPoll(awayTicks)) cover->checkMirrorEdges();
}

void DodiRerManagerController::awayPoll() {
  if (!barAwayOnOtherScreen()) return barReturned();
  showCoverWhereOurButtonsAre();
  if (!hideArmed()) dropAwayPatch();
  if (looksThisPoll(awayTicks)) checkLeftOfCoverWhileAway();
  ++awayTicks;
  if (awayTicks % kStatusLineEvery != 1) return;
  const platform::Window* window = controlItem ? controlItem->window() : nullptr;
  const auto windowScreen = window ? window->screen() : std::nullopt;
  const auto first = firstScreen();
  DodiRerDiag::line("AWAY still  own window " + (window ? rectText(window->frame()) : std::string("none")) + "  on " +
                    (windowScreen ? windowScreen->name : std::string("no screen")) + "  main " +
                    (first ? first->name + " " + rectText(first->frame) : std::string("none")));
}

void DodiRerManagerController::barReturned() {
  awayTicks = 0;
  if (awayTimer) awayTimer->invalidate();
  awayTimer.reset();
  waitPatchDismissed = false;
  DodiRerDiag::line("AWAY over - our icons are back on the main bar");
  platform::MainQueue::asyncAfter(kLeftoverPatchLook, weakly([](DodiRerManagerController& self) {
                                    if (!self.isTornDown && !self.barAwayOnOtherScreen()) self.dropAwayPatch();
                                  }));
  awayForeignChanged.clear();
  awayForeignChangedDuringShot.clear();
  if (cover) {
    cover->forgetHiddenBarLooks();
    cover->followActiveBar();
  }
  if (sweepRuns().takeHeldScreensChange()) {
    if (sweep && (sweep->isSettling || sweep->isUp)) {
      sweep->down("screens changed while our icons were away");
      sweepRuns().forgetRetries();
    }
  }
  if (launchRestoreWaiting) {
    launchRestoreWaiting = false;
    restoreCollapseAtLaunch(0, 0);
    return;
  }
  if (plannedAway && collapsed && coverShowsPackedStretch(cover.get())) {
    plannedAway = false;
    DodiRerDiag::line("AWAY re-plan - the hide was planned on the other screen, re-planned under the cover");
    replanAfterAway();
    return;
  }
  if (collapsed) {
    if (coverShowsPackedStretch(cover.get())) {
      packedRefreshes().setTightPixelRefreshPending(true);
      startSweepIfTight();
    }
  } else {
    freshShieldAttempt();
    reapplyHideUnhiddenByRefusal("our icons came back to the main bar");
  }
  followUpsAfterAway();
}

void DodiRerManagerController::followUpsAfterAway() {
  runQueuedTightRefresh();
  if (packedRefreshes().tightBackdropRefreshPending()) refreshTightBackdrop(__LINE__);
}

void DodiRerManagerController::dropAwayPatch() {
  if (cover) cover->takeDownAwayPatch();
}

void DodiRerManagerController::checkLeftOfCoverWhileAway() {
  if (!collapsed && (launchRestoreWaiting || unhiddenByRefusal) && hideArmed()) return coverHiddenIconsWhileHideWaits();
  if (!cover || awayPatchInFlight) return;
  if (platform::Clock::now() - cover->revealChangedAt < kQuietAfterRevealChange) return;
  const auto first = firstScreen();
  const auto agent = DodiRerAppleOverflow::agentPID();
  const bool wanted = isMac27() && collapsed && !plannedAway && barAwayOnOtherScreen() &&
                      !DodiRerBarGeometry::screenIsLocked() && coverShowsPackedStretch(cover.get()) && first &&
                      !first->notchRightEdge && agent;
  if (!wanted) return dropAwayPatch();
  awayPatchInFlight = true;
  const platform::Rect screenFrame = first->frame;
  const pid_t pid = *agent;
  auto land = weakly([screenFrame](DodiRerManagerController& self, std::vector<platform::Rect> items) {
    self.awayPatchInFlight = false;
    if (!self.isTornDown) self.placeAwayPatch(items, screenFrame);
  });
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [pid, screenFrame, land] {
    auto items = DodiRerAppleOverflow::barItemFrames(pid, screenFrame);
    platform::MainQueue::async([land, items = std::move(items)] { land(items); });
  });
}

void DodiRerManagerController::placeAwayPatch(const std::vector<platform::Rect>& items,
                                              const platform::Rect& screenFrame) {
  const auto first = firstScreen();
  // Only while the conditions of the read still hold: same first screen, still away, still packed.
  const bool holds = cover && collapsed && !plannedAway && barAwayOnOtherScreen() && first &&
                     first->frame == screenFrame && coverShowsPackedStretch(cover.get());
  if (!holds) return dropAwayPatch();
  const double coverMinX = cover->tight->layout.coverMinX;
  const auto left = DodiRerBarNeighbours::leftOfCover(items, coverMinX, screenFrame);
  if (!left) return dropAwayPatch();
  packedRefreshes().setTightLayoutRefreshPending(true);
  const double x = floorToPixels(*left, *first);
  if (!patchDiffers(*cover, x, coverMinX)) return;
  awayPatchInFlight = true;
  cover->showAwayPatch(x, coverMinX, *first, false,
                       weakly([](DodiRerManagerController& self, bool) { self.awayPatchInFlight = false; }));
}

void DodiRerManagerController::coverHiddenIconsWhileHideWaits() {
  if (awayPatchInFlight) return;
  const auto first = firstScreen();
  const platform::Window* window = controlItem && controlItem->button() ? controlItem->window() : nullptr;
  const auto awayScreen = window ? window->screen() : std::nullopt;
  const auto agent = DodiRerAppleOverflow::agentPID();
  const bool wanted = packedCoverUsable() && !waitPatchDismissed && barAwayOnOtherScreen() && !DodiRerBarGeometry::screenIsLocked() &&
                      first && awayScreen && agent;
  if (!wanted) return dropAwayPatch();
  awayPatchInFlight = true;
  const platform::Rect mainFrame = first->frame;
  const platform::Rect awayFrame = awayScreen->frame;
  const platform::Rect arrow = window->frame();
  const std::optional<double> notchRight = first->notchRightEdge;
  const pid_t pid = *agent;
  auto land = weakly([mainFrame](DodiRerManagerController& self, std::optional<DodiRerBarNeighbours::Stretch> stretch) {
    self.awayPatchInFlight = false;
    if (self.isTornDown) return;
    const auto firstNow = firstScreen();
    const bool holds = !self.collapsed && (self.launchRestoreWaiting || self.unhiddenByRefusal) && hideArmed() &&
                       !self.waitPatchDismissed && self.barAwayOnOtherScreen() && firstNow &&
                       firstNow->frame == mainFrame;
    if (!holds || !stretch) return self.dropAwayPatch();
    DodiRerCoverController& cover = self.ensureCover();
    const double x = floorToPixels(stretch->minX, *firstNow);
    if (!patchDiffers(cover, x, stretch->maxX)) return;
    self.awayPatchInFlight = true;
    cover.showAwayPatch(x, stretch->maxX, *firstNow, true,
                        self.weakly([](DodiRerManagerController& me, bool) { me.awayPatchInFlight = false; }));
  });
  platform::BackgroundQueue::async(platform::QualityOfService::utility,
                                   [pid, mainFrame, awayFrame, arrow, notchRight, land] {
                                     const auto mainItems = DodiRerAppleOverflow::barItemFrames(pid, mainFrame);
                                     const auto awayItems = DodiRerAppleOverflow::barItemFrames(pid, awayFrame);
                                     auto stretch = DodiRerBarNeighbours::hiddenStretch(mainItems, awayItems, arrow,
                                                                                        mainFrame, awayFrame, notchRight);
                                     platform::MainQueue::async([land, stretch] { land(stretch); });
                                   });
}

void DodiRerManagerController::replanAfterAway() {
  if (tightInFlight()) {
    packedRefreshes().setTightLayoutRefreshPending(true);
    return;
  }
  setTightInFlight(true);
  collapseTight(weakly([](DodiRerManagerController& self, bool planned) {
    self.setTightInFlight(false);
    if (self.isTornDown || !self.collapsed) return;
    if (planned) {
      self.scheduleOwnIconPostCheck(false);
      self.startSweepIfTight();
      self.followUpsAfterAway();
      return;
    }
    DodiRerDiag::line("AWAY re-plan refused under the cover - revealing and hiding again");
    self.reveal(__LINE__);
    platform::MainQueue::asyncAfter(kRefusedReplanRetry, self.weakly([](DodiRerManagerController& me) {
                                      if (!me.isTornDown && hideArmed() && !me.collapsed) me.collapse(false, false, nullptr);
                                    }));
  }));
}

void DodiRerManagerController::lookAgainAfterSpaceChangeWhileAway() {
  if (cover) cover->forgetHiddenBarLooks();
  const int token = ++awaySpaceLookToken;
  platform::MainQueue::asyncAfter(kSpaceChangeLook, weakly([token](DodiRerManagerController& self) {
                                    if (self.isTornDown || self.awaySpaceLookToken != token) return;
                                    if (!self.barAwayOnOtherScreen()) return;
                                    self.redrawForeignIconsWhileAway(false, self.awayForeignChanged.empty());
                                  }));
}
