// The shield over the system's overflow arrow: when it is tried, on which display, how often
// it is retried, when the attempt gives up, and the watch that keeps it over the arrow.

#include "menu-bar/shield/ShieldWatch.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideNotice.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <fmt/format.h>

#include <cmath>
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
// After a click, the desktop may be revealed; look a few times while the reveal animates.
constexpr platform::TimeInterval kDesktopRevealLooks[] = {0.03, 0.1, 0.25};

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

using Lookup = DodiRerAppleOverflow::Lookup;

std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

bool packedShown(const DodiRerCoverController& cover) { return cover.shownRegion() && cover.packed().state(); }

// A callback that runs `body` on the watch while it lives.
template <class Body>
auto weakly(ShieldWatch& watch, Body body) {
  return [weak = platform::WeakRef<ShieldWatch>(&watch), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

ShieldWatch::ShieldWatch(Needs needs) : needs_(std::move(needs)) {}

ShieldWatch::~ShieldWatch() = default;

void ShieldWatch::freshAttempt() {
  ++generation_;
  awaitingArrow_ = false;
  attempt(generation_, 0);
}

void ShieldWatch::attempt(int generation, int attempt) {
  if (generation != generation_) return;  // a newer attempt took over
  if (!needs_.mac27() || needs_.collapsed()) return;

  std::optional<platform::Screen> screen;
  if (needs_.barAwayOnOtherScreen()) {
    needs_.waitForBarToReturn();
    if (const DodiRerCoverController* cover = needs_.cover(); cover && cover->shield().frame()) {
      return;  // keep the shield that is up
    }
    screen = needs_.chevronScreen();
    if (!screen) return;
    revealAwayBar_ = screen;
  } else {
    revealAwayBar_.reset();
    screen = firstScreen();
    if (!screen) return;
  }

  if (platform::Workspace::accessibilityDisplayShouldReduceTransparency() ||
      platform::Workspace::accessibilityDisplayShouldIncreaseContrast()) {
    if (DodiRerCoverController* cover = needs_.cover()) cover->shield().hide();
    return;
  }

  const auto overflowFrame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  DodiRerCoverController& shieldCover = needs_.ensureCover();
  if (shieldCover.shield().show(overflowFrame, *screen, true)) {
    start();
    platform::MainQueue::asyncAfter(kPileBarDelay, weakly(*this, [](ShieldWatch& self) {
                                      self.needs_.pileBar.refresh("Apple's arrow covered", true);
                                    }));
    return;
  }

  // A backdrop photo is not a try: the same attempt runs again once it is taken.
  if (shieldCover.shield().needsBackdrop(overflowFrame) && !backdropInFlight_) {
    backdropInFlight_ = true;
    const DodiRerCoverController* asked = &shieldCover;
    shieldCover.shield().refreshBackdrop(
        *screen, weakly(*this, [asked, generation, attempt](ShieldWatch& self, bool taken) {
          self.backdropInFlight_ = false;
          if (taken && self.needs_.cover() == asked) self.attempt(generation, attempt);
        }));
    return;
  }

  if (attempt < kLastAttempt) {
    platform::MainQueue::asyncAfter(kRetryDelay, weakly(*this, [generation, attempt](ShieldWatch& self) {
                                      self.attempt(generation, attempt + 1);
                                    }));
    return;
  }

  const bool granted = platform::ScreenCapture::preflightAccess();
  if (overflowFrame) {
    DodiRerDiag::line("SHIELD gave up after " + std::to_string(kTries) +
                      " tries: " + shieldCover.shield().lastRefusal());
    needs_.emitNotice(granted ? HideNotice::overflowShieldGaveUp(kTries) : HideNotice::overflowShieldNeedsGrant());
    return;
  }
  shieldCover.shield().hide();
  DodiRerDiag::line("SHIELD none: Apple's chevron has no frame after " + std::to_string(kTries) +
                    " tries - nothing to cover, no notice");
  if (!needs_.collapsed() && granted) {
    awaitingArrow_ = true;
    start();
  }
}

void ShieldWatch::start() {
  if (timer_) return;
  timer_ = platform::Timer::scheduled(kWatchInterval, true, platform::RunLoopMode::common,
                                      weakly(*this, [](ShieldWatch& self, platform::Timer&) { self.tick(); }));
}

void ShieldWatch::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ShieldWatch::checkSoon() {
  if (!timer_) return;
  for (const platform::TimeInterval delay : kSoonTicks) {
    platform::MainQueue::asyncAfter(delay, weakly(*this, [](ShieldWatch& self) { self.tick(); }));
  }
}

// ----------------------------------------------------------------------------- the watch

bool ShieldWatch::askForPhoto(const std::string& line) {
  const platform::Date now = platform::Clock::now();
  if (now - photoAskedAt_ <= kPhotoAskSpacing) return false;
  photoAskedAt_ = now;
  DodiRerDiag::line(line);
  ++generation_;
  awaitingArrow_ = false;
  attempt(generation_, 0);
  return true;
}

// The chevron itself in the system's overflow: the pile bar stands in for it under the hide.
void ShieldWatch::followChevronIntoPile() { needs_.pileBar.followChevron(needs_.chevronInPile()); }

void ShieldWatch::keepPileBarWhileRevealed(const DodiRerCoverController& cover) {
  PileBar& pileBar = needs_.pileBar;
  const platform::Date now = platform::Clock::now();
  const bool wasHeld = pileBar.endFullScreenHold();
  if (!pileBar.place()) {
    pileBar.hide(pileBar.heldForFullScreen() ? "a full-screen app is in front" : "it may no longer show");
  } else if (now - pileBar.walkedAt() > kPileWalkAge) {
    pileBar.refresh("read again after 30 s", true);
  } else if (wasHeld) {
    const std::string why = "the full-screen app is no longer in front";
    if (pileBar.place()) {
      pileBar.apply(why);
    } else {
      pileBar.hide(why);
    }
  }
  // Waiting for an arrow that stays away: what the pile held may have been taken off the bar.
  if (!cover.shield().frame() && awaitingArrow_ && !needs_.pileMemory.seen().empty() &&
      !pileBar.heldForFullScreen() && now - pileBar.walkedAt() > kPileWalkAge) {
    pileBar.noteWalkedAt(now);
    needs_.notePileEmptied();
  }
}

void ShieldWatch::arrowAbsent(DodiRerCoverController& cover, const platform::Rect& shield) {
  // One missing read can be a bar mid-change; two at least 0.4 s apart mean the arrow went.
  const platform::Date now = platform::Clock::now();
  if (absentFor_ != shield) {
    absentFor_ = shield;
    absentReads_ = 0;
  }
  if (absentReads_ == 0) absentSince_ = now;
  ++absentReads_;
  if (absentReads_ < 2 || now - absentSince_ < kAbsentSpan - kClockSlack) return;
  absentReads_ = 0;
  DodiRerDiag::line("SHIELD taken down - Apple's arrow is gone (2 reads in a row, 0.4 s)");
  cover.shield().hide();
  if (!needs_.collapsed()) {
    needs_.notePileEmptied();
    awaitingArrow_ = true;
  }
}

void ShieldWatch::arrowFound(DodiRerCoverController& cover, const platform::Screen& screen,
                             const platform::Rect& found) {
  absentReads_ = 0;
  if (!DodiRerBarGeometry::screenHolds(screen, found)) return;  // on another screen's bar
  const std::optional<platform::Rect> before = cover.shield().frame();

  if (!before) {
    if (!backRefused_) {
      DodiRerDiag::line("SHIELD back - Apple's arrow is on the bar again at x " + PrintedPayload::measure(found.minX()));
    }
  } else {
    const bool settled = platform::Clock::now() - cover.barBrightness().revealChangedAt() >= kRevealSettle;
    if (!needs_.collapsed() && settled && cover.shield().needsBackdrop(before) &&
        askForPhoto("SHIELD its photo is out of date (a new wallpaper or bar colour) - taking one")) {
      return;
    }
    if (std::abs(found.minX() - before->minX()) <= kMoveSlack + kPointSlack &&
        std::abs(found.width() - before->width()) <= kMoveSlack + kPointSlack) {
      return;
    }
    menuBarLog().notice(fmt::format("Tarnfold: Apple overflow moved {:.1f} -> {:.1f} - re-placing the shield",
                                    before->minX(), found.minX()));
  }

  if (cover.shield().show(found, screen, true)) {
    backRefused_ = false;
    awaitingArrow_ = false;
    const bool middleMoved = before && std::abs(found.midX() - before->midX()) > kPileBarMiddleSlack + kPointSlack;
    if (!needs_.collapsed() && (!before || middleMoved)) {
      needs_.pileBar.refresh("Apple's arrow moved or came back", true);
    }
    return;
  }
  // The old shield stays; the "back" line is not repeated for an arrow the cover keeps refusing.
  backRefused_ = !before;
  if (!needs_.collapsed() && cover.shield().needsBackdrop(found)) {
    (void)askForPhoto("SHIELD no photo of this bar (" + cover.shield().lastRefusal() + ") - taking one");
  }
}

void ShieldWatch::arrowReadLanded(const Lookup& read, const std::optional<platform::Rect>& shieldAtRead) {
  readInFlight_ = false;
  DodiRerCoverController* watched = needs_.cover();
  if (needs_.tornDown() || needs_.tightInFlight() || !watched || !wanted(*watched)) return;
  DodiRerCoverController& cover = *watched;
  // The shield changed while the read ran: the answer is about a bar that is no longer there.
  if (cover.shield().frame() != shieldAtRead) return;
  const auto shieldScreen = screen(cover);
  if (!shieldScreen || !reads(cover)) return;

  switch (read.kind) {
    case Lookup::Kind::unreadable:
      return;
    case Lookup::Kind::absent:
      if (cover.shield().frame()) arrowAbsent(cover, *cover.shield().frame());
      return;
    case Lookup::Kind::found:
      arrowFound(cover, *shieldScreen, read.frame);
      return;
  }
}

void ShieldWatch::startArrowRead(DodiRerCoverController& cover) {
  if (needs_.tightInFlight() || readInFlight_) return;
  if (cover.shield().frame()) {
    const auto shieldScreen = screen(cover);
    if (shieldScreen && !DodiRerBarGeometry::screenHolds(*shieldScreen, *cover.shield().frame())) {
      DodiRerDiag::line("SHIELD was on another screen's bar - taken down");
      cover.shield().hide();
      return;
    }
  }
  if (!reads(cover)) return;
  const auto agent = DodiRerAppleOverflow::agentPID();
  if (!agent) return;

  readInFlight_ = true;
  const std::optional<platform::Rect> shieldAtRead = cover.shield().frame();
  auto land = weakly(*this, [shieldAtRead](ShieldWatch& live, const Lookup& read) {
    live.arrowReadLanded(read, shieldAtRead);
  });
  // Accessibility can stall for its whole time-out; the main thread does not wait for it. The
  // manager is held until the answer is handled.
  ManagerHold held = needs_.keepManager ? needs_.keepManager() : nullptr;
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [pid = *agent, land, held]() mutable {
    const Lookup read = DodiRerAppleOverflow::lookup(pid);
    platform::MainQueue::async([land, read, held = std::move(held)]() mutable {
      land(read);
      letGoLater(std::move(held));
    });
  });
}

void ShieldWatch::tick() {
  DodiRerCoverController* cover = needs_.cover();
  if (needs_.tornDown() || !cover || !wanted(*cover)) {
    // The watch ends itself; the next shield starts a new one.
    stop();
    return;
  }
  followDesktopReveal(*cover);
  if (needs_.collapsed()) followChevronIntoPile();
  needs_.replanIfOwnIconsBack(*cover);
  if (!needs_.collapsed()) keepPileBarWhileRevealed(*cover);
  startArrowRead(*cover);
}

bool ShieldWatch::wanted(const DodiRerCoverController& watched) const {
  if (needs_.collapsed()) return packedShown(watched);
  return watched.shield().frame() || awaitingArrow_;
}

bool ShieldWatch::reads(const DodiRerCoverController& watched) const {
  std::optional<BarScreen> chevronBar;
  if (const auto chevron = needs_.chevronScreen()) chevronBar = barScreen(*chevron);
  std::optional<BarScreen> shieldBar;
  if (const auto shield = screen(watched)) shieldBar = barScreen(*shield);
  return !chevronBar || !shieldBar || chevronBar->number == shieldBar->number;
}

std::optional<ShieldWatch::BarScreen> ShieldWatch::barScreen(const platform::Screen& screen) {
  if (!screen.number) return std::nullopt;
  return BarScreen{*screen.number, screen.frame};
}

std::optional<platform::Screen> ShieldWatch::screen(const DodiRerCoverController& cover) const {
  if (cover.packed().state()) return cover.packed().state()->inputs.screen;
  if (!needs_.collapsed() && revealAwayBar_) return revealAwayBar_;
  return firstScreen();
}

bool ShieldWatch::retryCanHelp() const {
  const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  if (!arrow) {
    DodiRerDiag::line("SHIELD no Apple arrow reported - no retry photo");
    return false;
  }
  const DodiRerCoverController* cover = needs_.cover();
  const auto shieldScreen = cover ? screen(*cover) : std::nullopt;
  if (!shieldScreen || DodiRerBarGeometry::screenHolds(*shieldScreen, *arrow)) return true;
  DodiRerDiag::line("SHIELD Apple's arrow is on another screen's bar - no retry photo");
  return false;
}

void ShieldWatch::followDesktopReveal(DodiRerCoverController& followed) {
  if (!followed.barBrightness().followDesktopReveal() || needs_.collapsed()) return;
  if (const std::optional<platform::Rect> frame = followed.shield().frame()) {
    // Shown again over the same place so it takes the bar's new look.
    if (const auto shieldScreen = screen(followed)) (void)followed.shield().show(frame, *shieldScreen, true);
  }
  platform::MainQueue::asyncAfter(kRevealSettle, weakly(*this, [](ShieldWatch& self) {
                                    if (self.needs_.collapsed()) return;
                                    self.freshAttempt();
                                  }));
}

void ShieldWatch::lookForDesktopRevealSoon() {
  // Only the shield has to follow a desktop reveal this quickly.
  if (!watching()) return;
  for (const platform::TimeInterval delay : kDesktopRevealLooks) {
    platform::MainQueue::asyncAfter(delay, weakly(*this, [](ShieldWatch& self) {
      DodiRerCoverController* cover = self.needs_.cover();
      if (self.needs_.tornDown() || !cover) return;
      self.followDesktopReveal(*cover);
    }));
  }
}
