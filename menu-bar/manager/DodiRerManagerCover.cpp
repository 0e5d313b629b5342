// Making the cover once and wiring its hooks to the manager, and a click on the covered stretch.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/hover/HiddenBarHover.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LaunchRehide.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cstdio>

namespace {

using Manager = DodiRerManagerController;

// The floor for every copy redraw delay: copyRedrawWait never answers less, and the activation
// handler logs a hold only when its wait exceeds this.
constexpr platform::TimeInterval kLeastCopyRedrawWait = 0.3;

// How long a redraw of the cover's copies waits: at least 0.3 s, longer while the screens settle.
constexpr platform::TimeInterval kLookAfterActivationDelay = 0.8;

// Whether a window-changed-screen notice is about our chevron's window.
bool chevronWindowIs(const Manager& self, const platform::Notification& note) {
  const auto found = note.userInfo.find("window");
  // A notice with no "window" entry, or one that does not hold a 64-bit integer, leaves the
  // pointer null, and the answer is then false.
  const auto* number = found == note.userInfo.end() ? nullptr : found->second.as<std::int64_t>();
  // Looked up anew for each notice, since the chevron's item or its window may be absent; without
  // either, no notice counts as ours.
  const platform::Window* window = self.controlItem ? self.controlItem->window() : nullptr;
  return number && window && static_cast<std::int64_t>(window->windowNumber()) == *number;
}

// With the screens settling in 2 s this gives 2; once screensSettleAt has passed the difference is
// negative and the floor of 0.3 s wins.
platform::TimeInterval copyRedrawWait(const Manager& self) {
  return std::max(kLeastCopyRedrawWait, self.screensSettleAt - platform::Clock::now());
}

std::string oneDecimal(double value) {
  char text[32];
  // Bounded by the buffer's size, so a very long number is cut short rather than written past the
  // end. 2.04 reads as "2.0".
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// Returns the one cover, making and wiring it on the first call. The hooks go through weakly, so
// they don't keep the manager alive and must look up its parts when they run. The two notification
// observers are added here as well, which is why the early return matters: a second pass would
// register them again and double every redraw.
DodiRerCoverController& DodiRerManagerController::ensureCover() {
  if (cover) return *cover;
  std::unique_ptr<DodiRerCoverController> made = makeCover();

  made->hooks.onOverflowShieldHidden =
      weakly([](Manager& self) { self.pileBar().hide("Apple's arrow is no longer covered"); });
  // The chevron's appearance tells the bar's mode.
  made->hooks.modeSource = weakly([](Manager& self) -> platform::StatusButton* {
    return self.controlItem ? self.controlItem->button() : nullptr;
  });
  made->hooks.activeBarScreen = weakly([](Manager& self) -> std::optional<platform::Screen> {
    // The bar in use is taken to be the one whose display holds the chevron's window. Without a
    // chevron or a window there is no answer rather than a guessed screen.
    const platform::Window* window = self.controlItem ? self.controlItem->window() : nullptr;
    return window ? window->screen() : std::nullopt;
  });
  // Unlike the other hooks, a gone manager does not forbid photographs.
  made->hooks.canPhotograph = [weak = platform::WeakRef<const Manager>(this)] {
    const Manager* self = weak.get();
    if (!self) return true;
    const DodiRerSweep* spacer = self->sweepDriver().spacer();
    const bool settling = spacer && spacer->isSettling();
    // Two things forbid a photograph: a sweep spacer still settling, and room held for the pile. A
    // manager without a spacer counts as not settling.
    return !settling && !self->pileRoom().held();
  };
  made->hooks.ownImagesNow = weakly([](Manager& self) {
    DodiRerCoverController::ButtonImages images;
    // Without the hook the map stays empty. Below, a button that is null or has no image is left
    // out, so the cover gets no empty entries.
    if (!self.hooks.coverOwnIconButtons) return images;
    for (const ownicons::OwnIconButton& own : self.hooks.coverOwnIconButtons()) {
      if (own.button && own.button->image()) images.emplace(own.button, *own.button->image());
    }
    return images;
  });

  // An application came to the front: the bars' colours may change under the copies.
  platform::NotificationCenter::shared().addObserver(
      platform::Workspace::kDidActivateApplicationNotification, weakly([](Manager& self, const platform::Notification&) {
        // Two delays run in a row: the copies refresh after this wait, and the cover looks again
        // 0.8 s after that. With settled screens that is 0.3 s and then 1.1 s after the
        // activation. Each step takes the manager weakly and checks the cover anew, as either may
        // be gone by then.
        const platform::TimeInterval wait = copyRedrawWait(self);
        if (wait > kLeastCopyRedrawWait) {
          DodiRerDiag::line("WHY app activation's copy redraw held until the screens settle (" + oneDecimal(wait) +
                            " s)");
        }
        platform::MainQueue::asyncAfter(wait, self.weakly([](Manager& later) {
          if (!later.cover) return;
          later.cover->copyWindows().refresh();
          platform::MainQueue::asyncAfter(kLookAfterActivationDelay, later.weakly([](Manager& last) {
            if (last.cover) last.cover->lookAfterActivation();
          }));
        }));
      }));
  // Our chevron's window went to another display: the copies swap brightness, then refresh.
  platform::NotificationCenter::shared().addObserver(
      platform::Window::kDidChangeScreenNotification, weakly([](Manager& self, const platform::Notification& note) {
        if (!self.cover || !chevronWindowIs(self, note)) return;
        // Brightness is swapped at once and only while icons are hidden; the refresh below is
        // delayed and happens in either state.
        if (self.collapsed()) self.cover->copyWindows().swapBrightness();
        platform::MainQueue::asyncAfter(copyRedrawWait(self), self.weakly([](Manager& later) {
          if (later.cover) later.cover->copyWindows().refresh();
        }));
      }));
  made->hooks.frontMenusEndProvider = weakly([](Manager& self) { return self.sweepDriver().frontmostMenusMaxX(); });
  made->hooks.barsSettling = weakly([](Manager& self) {
    const DodiRerSweep* spacer = self.sweepDriver().spacer();
    return spacer && spacer->isSettling();
  });
  made->hooks.menusEndsProvider = weakly([](Manager& self) {
    const double frontmostEnd = self.sweepDriver().frontmostMenusMaxX();
    // The end is noted on the cover before the ends are worked out, and the same reading serves
    // both, so the two can't disagree within one call.
    if (self.cover) self.cover->menusEnds().setFrontMenusEndSeen(frontmostEnd);
    return DodiRerBarGeometry::screenMenusEnds(frontmostEnd);
  });
  made->hooks.onClicked = weakly([](Manager& self) { self.coverClicked(); });
  made->hooks.onTightClicked = weakly(
      [](Manager& self, const std::string& id, bool rightClick) { self.drawnIcons().glyphClicked(id, rightClick); });
  made->hooks.onTightReleased = weakly([](Manager& self, const std::optional<std::string>& id, bool rightClick) {
    self.drawnIcons().glyphReleased(id, rightClick);
  });
  made->hooks.onNeedsPixelRefresh =
      weakly([](Manager& self) { self.packedRefreshes().refreshTightPixels(false, __LINE__); });
  made->hooks.onNeedsBackdropRefresh =
      weakly([](Manager& self) { self.packedRefreshes().refreshTightBackdrop(__LINE__); });
  made->hooks.onNeedsReplan = weakly([](Manager& self) {
    // A replan makes sense only while icons are hidden. With the packed layout showing, a new
    // backdrop is enough; otherwise the whole cover is planned again.
    if (!self.collapsed()) return;
    if (self.sweepStart().packedLayoutShowing()) {
      self.packedRefreshes().refreshTightBackdrop(__LINE__);
    } else {
      self.replanCoverIfShown(false, false, false, __FILE__, __LINE__);
    }
  });
  made->hooks.onTakedown = weakly([](Manager& self) {
    if (DodiRerSweep* spacer = self.sweepDriver().spacer()) spacer->down("cover taken down");
  });

  // Stored only once every hook is set, so code reaching the cover through the manager never meets
  // a half-wired one. Until this line the hooks that test self.cover find it null.
  cover = std::move(made);
  return *cover;
}

// A click means "show me" in two states. With icons hidden it reveals them and arms the automatic
// hide that follows a manual reveal. With the hide off, it only clears the patch of a hide that is
// still due.
void DodiRerManagerController::coverClicked() {
  DodiRerDiag::eventLine("click on the covered stretch");
  if (collapsed()) {
    reveal(__LINE__);
    hover().armManualAutoHide();
    return;
  }
  // Past this point the hide is armed but off, and is either waiting to be restored or was undone
  // by a refusal. In other cases the click changes nothing.
  if (!HideSettings::hideArmed() || !(launchRehide_->waiting() || hideReveal_->unhiddenByRefusal())) return;
  // A hide that waits shows a patch; the user asked to see what it covers.
  awayWait_->dismissWaitPatch();
  if (cover) cover->awayPatch().takeDown();
}
