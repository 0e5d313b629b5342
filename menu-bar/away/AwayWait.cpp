// Our icons on another display's bar (macOS 27): the cover and every photograph belong to the
// first screen's bar, so while the system shows our icons elsewhere the cover work waits on a
// 1 s poll, a small patch covers the stretch of the first bar where hidden icons would show, and
// whatever waited is picked up once the icons are back.

#include "menu-bar/away/AwayWait.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerBarNeighbours.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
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
// Allowed for each edge on its own, so a patch is shown again only when an edge has moved by more
// than half a point or the desktop's revealed state has changed.
constexpr double kPatchTolerancePt = 0.5;
constexpr platform::TimeInterval kRefusedReplanRetry = 1.0;
constexpr platform::TimeInterval kSpaceChangeLook = 1.5;

// The front of the list stands for the main display throughout; none while the system lists no
// screens, which callers take as a reason to drop the patch.
std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

// Polls 0 to 19 look, then 20, 30, 40 and so on. Resetting the tick count on a return gives the
// next absence its dense start again.
bool looksThisPoll(int ticks) { return ticks < kEveryPollLooks || ticks % kLaterLookEvery == 0; }

// Doubled braces are fmt's escape for a literal one, so a frame reads like {{0, 0}, {1512, 982}}:
// origin first, then size.
std::string rectText(const platform::Rect& rect) {
  return fmt::format("{{{{{}, {}}}, {{{}, {}}}}}", rect.minX(), rect.minY(), rect.width(), rect.height());
}

// Rounds left to a pixel edge, so the patch starts on or just before the stretch and leaves no
// sliver bare. At scale 2, 100.7 becomes 201.4, then 201, then 100.5. A scale of zero or less
// counts as 1.
double floorToPixels(double x, const platform::Screen& screen) {
  const double scale = screen.backingScaleFactor > 0 ? screen.backingScaleFactor : 1;
  return std::floor(x * scale) / scale;
}

// Whether the patch shown differs from the wanted one enough to be shown again.
bool patchDiffers(const DodiRerCoverController& cover, double minX, double maxX) {
  if (!cover.awayPatch().span()) return true;
  const auto& span = *cover.awayPatch().span();
  return std::fabs(span.minX - minX) > kPatchTolerancePt || std::fabs(span.maxX - maxX) > kPatchTolerancePt ||
         span.revealed != cover.barBrightness().desktopRevealed();
}

// Callers read the packed state's layout after this test, so it has to keep checking the state as
// well as the region.
bool coverShowsPackedStretch(const DodiRerCoverController* cover) {
  return cover && cover->shownRegion() && cover->packed().state();
}

// A callback that runs `body` on the wait while it lives.
template <class Body>
auto weakly(AwayWait& wait, Body body) {
  // Timers and queued work can outlive the wait. The weak reference turns a late callback into a
  // no-op; the body is copied in, so it must not capture short-lived locals by reference.
  return [weak = platform::WeakRef<AwayWait>(&wait), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

AwayWait::AwayWait(Needs needs) : needs_(std::move(needs)) {}

AwayWait::~AwayWait() = default;

const platform::Window* AwayWait::chevronWindow() const {
  platform::StatusItem* controlItem = needs_.controlItem();
  return controlItem && controlItem->button() ? controlItem->window() : nullptr;
}

// False also stands for "not known": no window, or a window on no screen, counts as being home,
// and a running poll then takes the return path.
bool AwayWait::barAwayOnOtherScreen() const {
  if (!needs_.mac27()) return false;
  const auto screens = platform::Screens::all();
  if (screens.size() < 2) return false;
  const platform::Window* window = chevronWindow();
  const auto screen = window ? window->screen() : std::nullopt;
  if (!screen) return false;
  const auto& first = screens.front();
  // Display numbers decide when both screens have one; otherwise differing frames tell the two
  // apart.
  if (screen->number && first.number) return *screen->number != *first.number;
  return screen->frame != first.frame;
}

void AwayWait::waitForBarToReturn() {
  // The timer doubles as the "already waiting" flag, so repeated calls neither stack polls nor log
  // again.
  if (timer_) return;
  const platform::Window* window = chevronWindow();
  if (const auto screen = window ? window->screen() : std::nullopt; screen && screen->number) {
    // An earlier sighting of the same display keeps its start time, even across a return, until
    // forgetSeenAway clears it. Only another display starts a new one.
    if (!seen_ || seen_->screen != *screen->number) seen_ = Seen{*screen->number, platform::Clock::now()};
  }
  DodiRerDiag::line("AWAY our icons are on another screen's bar - every capture waits");
  // Done at once, so the cover does not stay on the wrong bar until the first tick a second later.
  showCoverWhereOurButtonsAre();
  timer_ = platform::Timer::scheduled(kAwayPoll, true, weakly(*this, [](AwayWait& self, platform::Timer&) {
                                        if (!self.needs_.tornDown()) self.poll();
                                      }));
}

void AwayWait::showCoverWhereOurButtonsAre() {
  if (!needs_.collapsed()) return;
  const platform::Window* window = chevronWindow();
  if (!window || !window->screen()) return;
  DodiRerCoverController* cover = needs_.cover();
  if (!cover) return;
  cover->barBrightness().ourButtonsAway(*window->screen());
  cover->barBrightness().followActiveBar();
  // The edge check follows the same thinning as the look left of the cover; poll raises the tick
  // count only after both, so they fall on the same ticks.
  if (looksThisPoll(ticks_)) cover->copyWindows().checkEdges();
}

void AwayWait::poll() {
  if (!barAwayOnOtherScreen()) return barReturned();
  showCoverWhereOurButtonsAre();
  // Disarming the hide while away leaves nothing to cover, so the patch must not wait for the
  // icons' return.
  if (!needs_.hideArmed()) dropAwayPatch();
  if (looksThisPoll(ticks_)) checkLeftOfCoverWhileAway();
  ++ticks_;
  // The count is already raised here, so the line is written at 1, 6, 11: on the first poll and
  // then every fifth.
  if (ticks_ % kStatusLineEvery != 1) return;
  const platform::StatusItem* controlItem = needs_.controlItem();
  // Taken without chevronWindow's test for a button, so the log still shows a window whose button
  // is gone.
  const platform::Window* window = controlItem ? controlItem->window() : nullptr;
  const auto windowScreen = window ? window->screen() : std::nullopt;
  const auto first = firstScreen();
  DodiRerDiag::line("AWAY still  own window " + (window ? rectText(window->frame()) : std::string("none")) + "  on " +
                    (windowScreen ? windowScreen->name : std::string("no screen")) + "  main " +
                    (first ? first->name + " " + rectText(first->frame) : std::string("none")));
}

void AwayWait::barReturned() {
  ticks_ = 0;
  if (timer_) timer_->invalidate();
  // Clearing the pointer, not just invalidating the timer, is what lets waitForBarToReturn start
  // again.
  timer_.reset();
  // A dismissal holds for one absence; the next one may show the waiting patch again.
  waitPatchDismissed_ = false;
  DodiRerDiag::line("AWAY over - our icons are back on the main bar");
  platform::MainQueue::asyncAfter(kLeftoverPatchLook, weakly(*this, [](AwayWait& self) {
                                    // The patch stays up for a second after the return. If the
                                    // icons have left again by then, it belongs to the new wait
                                    // and is kept.
                                    if (!self.needs_.tornDown() && !self.barAwayOnOtherScreen()) self.dropAwayPatch();
                                  }));
  needs_.forgetForeignChangesWhileAway();
  if (DodiRerCoverController* cover = needs_.cover()) {
    cover->hiddenBarLooks().forget();
    cover->barBrightness().followActiveBar();
  }
  needs_.lowerSweepAfterHeldScreensChange();
  // A resumed launch restore takes over from here, so neither the re-plan nor the follow-ups run
  // beside it.
  if (needs_.resumeWaitingLaunchRestore()) return;
  const bool collapsed = needs_.collapsed();
  if (plannedAway_ && collapsed && coverShowsPackedStretch(needs_.cover())) {
    // Cleared before the re-plan, so the next return does not plan the same hide anew.
    plannedAway_ = false;
    DodiRerDiag::line("AWAY re-plan - the hide was planned on the other screen, re-planned under the cover");
    replanAfterAway();
    // The follow-ups are left to the re-plan's completion, which runs them once the new plan
    // stands.
    return;
  }
  if (collapsed) {
    if (coverShowsPackedStretch(needs_.cover())) {
      // Noted before the follow-ups below, which run the queued refreshes.
      needs_.owePixelRefresh();
      needs_.startSweepIfTight();
    }
  } else {
    needs_.freshShieldAttempt();
    needs_.reapplyHideUnhiddenByRefusal("our icons came back to the main bar");
  }
  followUpsAfterAway();
}

void AwayWait::followUpsAfterAway() {
  needs_.runQueuedTightRefresh();
  needs_.refreshBackdropIfOwed(__LINE__);
}

// Does nothing without a cover, so any path that finds its conditions gone can call it.
void AwayWait::dropAwayPatch() {
  if (DodiRerCoverController* cover = needs_.cover()) cover->awayPatch().takeDown();
}

// Works in three steps: conditions are checked on the main thread, the bar items' frames are read
// in the background, and placeAwayPatch checks again before it draws.
void AwayWait::checkLeftOfCoverWhileAway() {
  if (needs_.hideWaitsOff()) return coverHiddenIconsWhileHideWaits();
  DodiRerCoverController* cover = needs_.cover();
  // One read or show at a time: the poll comes every second and would otherwise pile up requests
  // behind a slow one.
  if (!cover || patchInFlight_) return;
  // Inside this pause the patch is left as it is, neither moved nor taken down.
  if (platform::Clock::now() - cover->barBrightness().revealChangedAt() < kQuietAfterRevealChange) return;
  const auto first = firstScreen();
  const auto agent = DodiRerAppleOverflow::agentPID();
  // Losing any one condition takes the patch down. A cover planned on the other bar is left to the
  // re-plan, and a first screen with a notch gets no patch here.
  const bool wanted = needs_.mac27() && needs_.collapsed() && !plannedAway_ && barAwayOnOtherScreen() &&
                      !DodiRerBarGeometry::screenIsLocked() && coverShowsPackedStretch(cover) && first &&
                      !first->notchRightEdge && agent;
  if (!wanted) return dropAwayPatch();
  patchInFlight_ = true;
  const platform::Rect screenFrame = first->frame;
  const pid_t pid = *agent;
  auto land = weakly(*this, [screenFrame](AwayWait& self, std::vector<platform::Rect> items) {
    // Cleared before the teardown test and before placing, which raises the flag again if it shows
    // a patch.
    self.patchInFlight_ = false;
    if (!self.needs_.tornDown()) self.placeAwayPatch(items, screenFrame);
  });
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [pid, screenFrame, land] {
    auto items = DodiRerAppleOverflow::barItemFrames(pid, screenFrame);
    platform::MainQueue::async([land, items = std::move(items)] { land(items); });
  });
}

void AwayWait::placeAwayPatch(const std::vector<platform::Rect>& items, const platform::Rect& screenFrame) {
  const auto first = firstScreen();
  DodiRerCoverController* cover = needs_.cover();
  // Only while the conditions of the read still hold: same first screen, still away, still packed.
  const bool holds = cover && needs_.collapsed() && !plannedAway_ && barAwayOnOtherScreen() && first &&
                     first->frame == screenFrame && coverShowsPackedStretch(cover);
  if (!holds) return dropAwayPatch();
  // The test above has just shown the packed state to be set.
  const double coverMinX = cover->packed().state()->layout.coverMinX;
  const auto left = DodiRerBarNeighbours::leftOfCover(items, coverMinX, screenFrame);
  if (!left) return dropAwayPatch();
  // Owed even when the patch already fits, because the return comes after the tolerance check
  // below.
  needs_.oweLayoutRefresh();
  const double x = floorToPixels(*left, *first);
  if (!patchDiffers(*cover, x, coverMinX)) return;
  patchInFlight_ = true;
  // The flag covers the show as well as the read. Its result is ignored: success or failure, the
  // next poll may look again.
  cover->awayPatch().show(x, coverMinX, *first, false,
                          weakly(*this, [](AwayWait& self, bool) { self.patchInFlight_ = false; }));
}

// With the hide off there is no packed edge to measure from, so the stretch is worked out from the
// items on both bars and the chevron's frame.
void AwayWait::coverHiddenIconsWhileHideWaits() {
  if (patchInFlight_) return;
  const auto first = firstScreen();
  const platform::Window* window = chevronWindow();
  const auto awayScreen = window ? window->screen() : std::nullopt;
  const auto agent = DodiRerAppleOverflow::agentPID();
  // Unlike the look left of the cover, a notch does not rule this out; its right edge is handed to
  // the calculation instead.
  const bool wanted = needs_.packedCoverUsable() && !waitPatchDismissed_ && barAwayOnOtherScreen() &&
                      !DodiRerBarGeometry::screenIsLocked() && first && awayScreen && agent;
  if (!wanted) return dropAwayPatch();
  patchInFlight_ = true;
  const platform::Rect mainFrame = first->frame;
  const platform::Rect awayFrame = awayScreen->frame;
  // A screen was found through this window, so it is not null here.
  const platform::Rect arrow = window->frame();
  const std::optional<double> notchRight = first->notchRightEdge;
  const pid_t pid = *agent;
  auto land = weakly(*this, [mainFrame](AwayWait& self, std::optional<DodiRerBarNeighbours::Stretch> stretch) {
    self.patchInFlight_ = false;
    if (self.needs_.tornDown()) return;
    const auto firstNow = firstScreen();
    // The read takes time: the hide may have gone on, the user may have dismissed the patch or the
    // first screen may have changed, and the result then no longer applies.
    const bool holds = self.needs_.hideWaitsOff() && !self.waitPatchDismissed_ && self.barAwayOnOtherScreen() &&
                       firstNow && firstNow->frame == mainFrame;
    if (!holds || !stretch) return self.dropAwayPatch();
    // Asked for only once there is a stretch to cover, so a wait with nothing to hide creates no
    // cover.
    DodiRerCoverController& cover = self.needs_.ensureCover();
    const double x = floorToPixels(stretch->minX, *firstNow);
    if (!patchDiffers(cover, x, stretch->maxX)) return;
    self.patchInFlight_ = true;
    cover.awayPatch().show(x, stretch->maxX, *firstNow, true,
                        weakly(self, [](AwayWait& me, bool) { me.patchInFlight_ = false; }));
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

void AwayWait::replanAfterAway() {
  // Another plan is already running; a second must not overlap it, so only a layout refresh is
  // noted.
  if (needs_.tightInFlight()) {
    needs_.oweLayoutRefresh();
    return;
  }
  needs_.setTightInFlight(true);
  needs_.collapseTight(weakly(*this, [](AwayWait& self, bool planned) {
    // Cleared ahead of the early returns, or a reveal during planning would leave later plans
    // blocked.
    self.needs_.setTightInFlight(false);
    if (self.needs_.tornDown() || !self.needs_.collapsed()) return;
    if (planned) {
      self.needs_.scheduleOwnIconPostCheck();
      self.needs_.startSweepIfTight();
      self.followUpsAfterAway();
      return;
    }
    DodiRerDiag::line("AWAY re-plan refused under the cover - revealing and hiding again");
    self.needs_.reveal(__LINE__);
    platform::MainQueue::asyncAfter(kRefusedReplanRetry, weakly(self, [](AwayWait& me) {
                                      // In the second since the reveal the hide may have been
                                      // disarmed or gone up by another path; either way it is not
                                      // repeated.
                                      if (!me.needs_.tornDown() && me.needs_.hideArmed() && !me.needs_.collapsed()) {
                                        me.needs_.hide();
                                      }
                                    }));
  }));
}

void AwayWait::lookAgainAfterSpaceChangeWhileAway() {
  if (DodiRerCoverController* cover = needs_.cover()) cover->hiddenBarLooks().forget();
  // Only the last change in a quick series gets its look. With changes at 0 and 1 s, the callback
  // at 1.5 s finds a newer token and stops; the one at 2.5 s looks.
  const int token = ++spaceLookToken_;
  platform::MainQueue::asyncAfter(kSpaceChangeLook, weakly(*this, [token](AwayWait& self) {
                                    if (self.needs_.tornDown() || self.spaceLookToken_ != token) return;
                                    if (!self.barAwayOnOtherScreen()) return;
                                    self.needs_.lookAtForeignIconsWhileAway();
                                  }));
}

platform::Date AwayWait::seenAwaySince(std::uint32_t display, platform::Date now) {
  // `now` counts only for a display not yet noted: seen on display 2 at 10 s and asked again at 14
  // s, the answer stays 10 s.
  if (!seen_ || seen_->screen != display) seen_ = Seen{display, now};
  return seen_->since;
}

void AwayWait::newForeignBurst() {
  // The new number makes relookCurrent fail for a look still pending from the burst before.
  ++relookToken_;
  relookUsed_ = false;
}

std::optional<int> AwayWait::takeRelook() {
  // The caller keeps the returned token and can test it with relookCurrent when the late look
  // comes due.
  if (relookUsed_) return std::nullopt;
  relookUsed_ = true;
  return relookToken_;
}
