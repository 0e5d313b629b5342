// The copies' colour watch: for a while after an event that recolours bars, every 2 s, grey
// bars are handed to a quick look and the bar under each copy is photographed by the colour
// look of the copies. It stops once nothing keeps it wanted.

#include "menu-bar/colour/BarColourLooks.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/colour/ControlCenterWatch.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"

namespace {

// Runs a repeating timer that decides, tick by tick, whether bar colours still need looking at.
// watchCopyColours opens or lengthens the watch; checkCopyColours prunes the set of grey bars,
// asks the logic whether to go on, and queues up to two looks on the main queue, one for grey bars
// and one for visible copies. Each look has its own in-flight flag, so a slow one is not queued
// twice. The set of grey bars should be changed through setBarOverWallpaper, which keeps the
// Control Center watch in step with it.
constexpr double kWatchInterval = 2.0;
constexpr double kHardEndSeconds = 180;

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

void BarColourLooks::setBarOverWallpaper(std::set<DisplayID> ids) {
  const bool wasEmpty = barOverWallpaper_.empty();
  barOverWallpaper_ = std::move(ids);
  // Told only when the set turns from empty to filled or back: {1} to {1, 2} changes nothing, {1}
  // to {} ends the following.
  if (wasEmpty != barOverWallpaper_.empty()) controlCenter_->follow(!barOverWallpaper_.empty());
}

void BarColourLooks::watchCopyColours(double seconds) {
  const platform::Date now = platform::Clock::now();
  // The end only moves later, while the hard end restarts from the latest call. With calls for 10
  // s at time 0 and 4 s at time 3, the end stays at 10 and the hard end moves from 180 to 183.
  colourWatchEnds_ = std::max(colourWatchEnds_, now + seconds);
  colourWatchHardEnd_ = now + kHardEndSeconds;
  // A running timer picks up the new ends at its next tick, so a second one is never started. The
  // reshoot records are cleared only when a new watch begins, not when one is lengthened.
  if (colourWatch_) return;
  colourReshoots_.clear();
  colourWatch_ = platform::Timer::scheduled(
      kWatchInterval, true, platform::RunLoopMode::common,
      [weak = platform::WeakRef<BarColourLooks>(this)](platform::Timer&) {
        if (auto* self = weak.get()) self->checkCopyColours();
      });
  // Looks at once instead of after the first 2 s. The timer must already be stored here, because
  // this check may stop the watch and has to find the timer to invalidate it.
  checkCopyColours();
}

void BarColourLooks::checkCopyColours() {
  const platform::Date now = platform::Clock::now();
  const auto screens = platform::Screens::all();
  std::set<DisplayID> attached;
  for (const auto& screen : screens) {
    if (const auto id = needs_.displayID(screen)) attached.insert(*id);
  }
  // Displays that were unplugged leave the grey set first, so they can't keep the watch wanted in
  // the state built below.
  std::set<DisplayID> kept;
  for (const DisplayID id : barOverWallpaper_) {
    if (attached.contains(id)) kept.insert(id);
  }
  setBarOverWallpaper(std::move(kept));
  // A grey entry outranks every other remembered colour in BarColourMemory::rememberedStartColour,
  // so it must go as soon as its bar is no longer in the grey set.
  std::erase_if(needs_.memory.greySeen(), [&](const auto& entry) { return !barOverWallpaper_.contains(entry.first); });

  const DodiRerCoverPanel* const panel = needs_.coverPanel();
  const bool panelShown = panel && panel->isVisible();
  // Resetting the pointer matters as much as invalidating the timer: watchCopyColours returns
  // early while it is set, so a new watch could not start.
  const auto stop = [&](const std::string& line) {
    DodiRerDiag::line(line);
    if (colourWatch_) colourWatch_->invalidate();
    colourWatch_.reset();
  };
  const DodiRerCoverLooksLogic::WatchState state{now,
                                                 colourWatchEnds_,
                                                 colourWatchHardEnd_,
                                                 greyWatchEnds_,
                                                 !copyMismatch_.empty(),
                                                 !barOverWallpaper_.empty(),
                                                 static_cast<int>(screens.size()),
                                                 needs_.packedCoverUp(),
                                                 panelShown,
                                                 needs_.mainScreenGone(),
                                                 needs_.suspendedForSolidBar()};
  if (!DodiRerCoverLooksLogic::watchGoesOn(state)) {
    stop("MIRROR colour watch stopped  window " + flag(now < colourWatchEnds_) + "  mismatch " +
         std::to_string(copyMismatch_.size()) + "  grey " +
         DodiRerCoverLooksLogic::idsText({barOverWallpaper_.begin(), barOverWallpaper_.end()}) + "  screens " +
         std::to_string(screens.size()) + "  tight " + flag(needs_.packedCoverUp()) + "  panel " + flag(panelShown) +
         "  mainGone " + flag(needs_.mainScreenGone()) + "  solid " + flag(needs_.suspendedForSolidBar()));
    // Comes after the stop line is built, since that line lists the grey displays. Emptying the
    // set also ends the Control Center following.
    setBarOverWallpaper({});
    needs_.memory.greySeen().clear();
    return;
  }
  ++colourWatchTicks_;
  const bool full = DodiRerCoverLooksLogic::fullPass(now < colourWatchEnds_, colourWatchTicks_);
  // On a tick that isn't a full pass only the grey step has work, so without grey bars the tick
  // ends here.
  if (!full && barOverWallpaper_.empty()) return;

  // Grey step: the grey bars with a remembered flat colour go to a quick look of their own.
  std::set<DisplayID> greyWatched;
  for (const auto& screen : screens) {
    const auto id = needs_.displayID(screen);
    if (id && barOverWallpaper_.contains(*id) && needs_.memory.rememberedFlatColour(screen)) greyWatched.insert(*id);
  }
  // The flag goes up before the task is queued, so a tick that comes before the look finishes
  // doesn't queue another. The look's completion lowers it, through a weak reference because this
  // object may be gone by then.
  if (!greyWatched.empty() && !greyQuickInFlight_ && needs_.canPhotograph()) {
    greyQuickInFlight_ = true;
    platform::MainQueue::async([weak = platform::WeakRef<BarColourLooks>(this), greyWatched] {
      auto* self = weak.get();
      if (!self) return;
      self->quickColourLook("grey watch", greyWatched, [weak] {
        if (auto* again = weak.get()) again->greyQuickInFlight_ = false;
      });
    });
  }
  if (!full) return;

  // Main step: the colour of the cover's own picture.
  const platform::ImageRef coverPicture = needs_.colourPicture();
  const auto coverColour = DodiRerBarMeasure::midRowMedianRGB(coverPicture);
  const bool photographs = needs_.canPhotograph();
  // A look still under way, no means to photograph, or no colour to compare with skips this pass
  // only; the timer keeps running and a later full pass tries again.
  if (colourCheckInFlight_ || !photographs || !coverPicture || !coverColour) {
    DodiRerDiag::line("MIRROR colour look skipped  inFlight " + flag(colourCheckInFlight_) + "  canPhotograph " +
                      flag(photographs) + "  main picture " + flag(static_cast<bool>(needs_.brightPicture())));
    return;
  }
  std::vector<CopyPick> picks;
  for (const auto& [id, mirror] : needs_.copies) {
    // Bars given to the grey step are left out, so one bar isn't handled by both looks in the same
    // tick.
    if (greyWatched.contains(id) || !mirror.panel || !mirror.view) continue;
    if (!mirror.panel->isVisible() || !(mirror.panel->alphaValue() > 0)) continue;
    const auto screen =
        std::ranges::find_if(screens, [&](const platform::Screen& s) { return needs_.displayID(s) == id; });
    if (screen == screens.end() || !mirror.view->layer().contents) continue;
    // Frame and picture are taken now, so the queued look works with what the copy showed at this
    // tick.
    picks.push_back(CopyPick{id, *screen, mirror.panel->frame(), mirror.view->layer().contents});
  }
  if (picks.empty()) {
    // Having no copy to look at ends the watch only if the grey step has nothing either; otherwise
    // the timer must live on for the grey bars.
    if (!greyWatched.empty()) return;
    std::string copies;
    for (const auto& [id, mirror] : needs_.copies) {
      const bool visible = mirror.panel && mirror.panel->isVisible();
      const double alpha = mirror.panel ? mirror.panel->alphaValue() : 0;
      const bool image = mirror.view && mirror.view->layer().contents;
      copies += (copies.empty() ? "" : "  ") + std::to_string(id) + ": visible " + flag(visible) + " alpha " +
                DodiRerCoverLooksLogic::shortestDecimal(alpha) + " image " + flag(image);
    }
    // The two blanks stand before the descriptions even when there is none.
    stop("MIRROR colour watch stopped - no copy to look at  mirrors " + std::to_string(needs_.copies.size()) + "  " +
         copies);
    return;
  }
  colourCheckInFlight_ = true;
  platform::MainQueue::async([weak = platform::WeakRef<BarColourLooks>(this), picks = std::move(picks),
                              colour = *coverColour]() mutable {
    if (auto* self = weak.get()) self->lookAtCopyColours(std::move(picks), std::move(colour));
  });
}
