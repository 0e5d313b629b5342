// The copies' colour watch: for a while after an event that recolours bars, every 2 s, grey
// bars are handed to a quick look and the bar under each copy is photographed by the colour
// look of the copies. It stops once nothing keeps it wanted.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/ControlCenterWatch.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"

namespace {

constexpr double kWatchInterval = 2.0;
// Counted from the latest call of watchCopyColours, not from the start of the watch.
constexpr double kHardEndSeconds = 180;

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

// The control centre watch is told only when the set turns from empty to filled or back: going
// from one display to two tells it nothing.
void DodiRerCoverController::setBarOverWallpaper(std::set<DisplayID> ids) {
  const bool wasEmpty = barOverWallpaper.empty();
  barOverWallpaper = std::move(ids);
  if (wasEmpty != barOverWallpaper.empty()) controlCenter_->follow(!barOverWallpaper.empty());
}

// The wanted window can only grow, while the hard end moves with each call. A call for 60 s at
// time 0 and one for 10 s at time 20 leave the window ending at 60 and the hard end at 200. A
// running timer is kept, and then no extra look is made.
void DodiRerCoverController::watchCopyColours(double seconds) {
  const platform::Date now = platform::Clock::now();
  colourWatchEnds = std::max(colourWatchEnds, now + seconds);
  colourWatchHardEnd = now + kHardEndSeconds;
  if (colourWatch) return;
  colourReshoots.clear();
  colourWatch = platform::Timer::scheduled(
      kWatchInterval, true, platform::RunLoopMode::common,
      [weak = platform::WeakRef<DodiRerCoverController>(this)](platform::Timer&) {
        if (auto* self = weak.get()) self->checkCopyColours();
      });
  // The first look comes at once instead of after 2 s. It may already stop the watch, so the timer
  // has to be stored before it.
  checkCopyColours();
}

// One tick: forget displays that are gone, decide whether the watch goes on, hand grey bars to the
// quick look, then on a full pass pick the copies to photograph. The decision depends on the grey
// set, so the pruning must come first.
void DodiRerCoverController::checkCopyColours() {
  const platform::Date now = platform::Clock::now();
  const auto screens = platform::Screens::all();
  std::set<DisplayID> attached;
  for (const auto& screen : screens) {
    if (const auto id = displayID(screen)) attached.insert(*id);
  }
  std::set<DisplayID> kept;
  for (const DisplayID id : barOverWallpaper) {
    // An unplugged display left in the set would still count as a grey bar in the decision below.
    if (attached.contains(id)) kept.insert(id);
  }
  setBarOverWallpaper(std::move(kept));
  std::erase_if(greySeen(), [&](const auto& entry) { return !barOverWallpaper.contains(entry.first); });

  const bool panelShown = panel && panel->isVisible();
  const auto stop = [&](const std::string& line) {
    DodiRerDiag::line(line);
    if (colourWatch) colourWatch->invalidate();
    colourWatch.reset();
  };
  // The values are given by position and several neighbours are plain bools, so a swapped pair
  // would still compile and change when the watch ends.
  const DodiRerCoverLooksLogic::WatchState state{now,
                                                 colourWatchEnds,
                                                 colourWatchHardEnd,
                                                 greyWatchEnds,
                                                 !copyMismatch.empty(),
                                                 !barOverWallpaper.empty(),
                                                 static_cast<int>(screens.size()),
                                                 tight.has_value(),
                                                 panelShown,
                                                 mainScreenGone,
                                                 solidBarPause_->suspendedForSolidBar()};
  if (!DodiRerCoverLooksLogic::watchGoesOn(state)) {
    stop("MIRROR colour watch stopped  window " + flag(now < colourWatchEnds) + "  mismatch " +
         std::to_string(copyMismatch.size()) + "  grey " +
         DodiRerCoverLooksLogic::idsText({barOverWallpaper.begin(), barOverWallpaper.end()}) + "  screens " +
         std::to_string(screens.size()) + "  tight " + flag(tight.has_value()) + "  panel " + flag(panelShown) +
         "  mainGone " + flag(mainScreenGone) + "  solid " + flag(solidBarPause_->suspendedForSolidBar()));
    // Emptying the set through the setter also ends the control centre's following, which a direct
    // clear would miss.
    setBarOverWallpaper({});
    greySeen().clear();
    return;
  }
  ++colourWatchTicks;
  // A tick that is not a full pass ends after the grey step, and at once if there are no grey
  // bars.
  const bool full = DodiRerCoverLooksLogic::fullPass(now < colourWatchEnds, colourWatchTicks);
  if (!full && barOverWallpaper.empty()) return;

  // Grey step: the grey bars with a remembered flat colour go to a quick look of their own.
  std::set<DisplayID> greyWatched;
  for (const auto& screen : screens) {
    const auto id = displayID(screen);
    if (id && barOverWallpaper.contains(*id) && rememberedFlatColour(screen)) greyWatched.insert(*id);
  }
  if (!greyWatched.empty() && !greyQuickInFlight && canPhotographNow()) {
    // Raised before the look is queued, so a later tick cannot queue a second one. It is lowered
    // when the look reports that it is over.
    greyQuickInFlight = true;
    platform::MainQueue::async([weak = platform::WeakRef<DodiRerCoverController>(this), greyWatched] {
      auto* self = weak.get();
      if (!self) return;
      self->quickColourLook("grey watch", greyWatched, [weak] {
        if (auto* again = weak.get()) again->greyQuickInFlight = false;
      });
    });
  }
  if (!full) return;

  // Main step: the colour of the cover's own picture.
  const platform::ImageRef coverPicture = tightBackground ? tightBackground : tightBright;
  const auto coverColour = DodiRerBarMeasure::midRowMedianRGB(coverPicture);
  const bool photographs = canPhotographNow();
  // A skipped look does not end the watch; a later full pass tries again.
  if (colourCheckInFlight || !photographs || !coverPicture || !coverColour) {
    DodiRerDiag::line("MIRROR colour look skipped  inFlight " + flag(colourCheckInFlight) + "  canPhotograph " +
                      flag(photographs) + "  main picture " + flag(static_cast<bool>(tightBright)));
    return;
  }
  std::vector<CopyPick> picks;
  for (const auto& [id, mirror] : mirrors) {
    // Bars in the grey step belong to the quick look and are not photographed a second time here.
    if (greyWatched.contains(id) || !mirror.panel || !mirror.view) continue;
    if (!mirror.panel->isVisible() || !(mirror.panel->alphaValue() > 0)) continue;
    const auto screen = std::ranges::find_if(screens, [&](const platform::Screen& s) { return displayID(s) == id; });
    // A copy whose layer holds no picture has nothing to compare with the bar.
    if (screen == screens.end() || !mirror.view->layer().contents) continue;
    picks.push_back(CopyPick{id, *screen, mirror.panel->frame(), mirror.view->layer().contents});
  }
  if (picks.empty()) {
    // Grey bars still need the timer, so the watch ends for want of copies only when none is being
    // watched. The line then records what each copy lacked.
    if (!greyWatched.empty()) return;
    std::string copies;
    for (const auto& [id, mirror] : mirrors) {
      const bool visible = mirror.panel && mirror.panel->isVisible();
      const double alpha = mirror.panel ? mirror.panel->alphaValue() : 0;
      const bool image = mirror.view && mirror.view->layer().contents;
      copies += "  " + std::to_string(id) + ": visible " + flag(visible) + " alpha " +
                DodiRerCoverLooksLogic::shortestDecimal(alpha) + " image " + flag(image);
    }
    stop("MIRROR colour watch stopped - no copy to look at  mirrors " + std::to_string(mirrors.size()) + copies);
    return;
  }
  // Raised before queueing, so the main step of later ticks is skipped while this look is pending.
  // The closure is mutable because it moves the picks out, which works for a single run.
  colourCheckInFlight = true;
  platform::MainQueue::async([weak = platform::WeakRef<DodiRerCoverController>(this), picks = std::move(picks),
                              colour = *coverColour]() mutable {
    if (auto* self = weak.get()) self->lookAtCopyColours(std::move(picks), std::move(colour));
  });
}
