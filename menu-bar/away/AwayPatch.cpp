/*
 * Photographs a stretch of a screen's bar and lays the picture over that stretch in a panel of its
 * own. show checks the cover's state, starts the capture and finishes in its callback, where the
 * state is checked again before the panel is touched. A set span_ is what marks the patch as
 * shown: show sets it last, and takeDown and retirePanel clear it. takeDown keeps the panel for
 * the next show, while retirePanel gives it up.
 */
#include "menu-bar/away/AwayPatch.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"

#include <cmath>

AwayPatch::AwayPatch(Needs needs) : needs_(std::move(needs)) {}

AwayPatch::~AwayPatch() = default;

void AwayPatch::show(double minX, double maxX, const platform::Screen& screen, bool noCoverYet,
                     std::function<void(bool)> done) {
  // Holds done by reference, so it may be used only until done is moved into the capture callback
  // below.
  const auto answer = [&done](bool shown) {
    if (done) done(shown);
  };
  if (!noCoverYet && !needs_.packedCoverUp()) return answer(false);
  const auto barHeight = needs_.barHeightPt(screen);
  const auto id = needs_.displayID(screen);
  const auto bounds = id ? platform::Screens::displayBounds(*id) : std::nullopt;
  // Every refusal here is silent: the manager asks again when the stretch changes.
  if (needs_.fullScreenCoverShown() || needs_.suspendedForSolidBar() || !platform::ScreenCapture::preflightAccess() ||
      !std::isfinite(minX) || !std::isfinite(maxX) || !(maxX - minX >= 1) || !barHeight || !bounds) {
    return answer(false);
  }
  const double height = DodiRerAwayLogic::drawnHeightPt(*barHeight);
  const platform::Rect stretch = platform::Rect::make(minX, bounds->minY(), maxX - minX, height);
  platform::WeakRef<AwayPatch> weak(this);
  needs_.capture.set(
      stretch, screen, needs_.windowsToExclude(), false,
      [weak, stretch, screen, noCoverYet, barHeight, done = std::move(done)](DodiRerCapture::SetResult result) {
        // The patch can be gone by the time the photograph arrives, so nothing of it may be used
        // before this check.
        auto* self = weak.get();
        if (!self) return;
        const auto answer = [&done](bool shown) {
          if (done) done(shown);
        };
        if (!result) {
          DodiRerDiag::line("COVER left of it not covered - no photo: " + result.error().printed());
          return answer(false);
        }
        const Needs& needs = self->needs_;
        // The cover may have moved on while the photograph was taken.
        if (needs.fullScreenCoverShown()) return answer(false);
        if (!noCoverYet && !needs.packedCoverUp()) return answer(false);
        platform::ImageRef picture = result->background;
        if (!picture) return answer(false);
        if (!noCoverYet && needs.barIsDimmed(screen) && needs.hasDimmedBackground()) {
          // When no darkened picture can be made, the photograph is used as it was taken.
          if (auto darker = DodiRerBarPicture::darkenedBar(picture)) picture = std::move(darker);
        }

        if (!self->panel_) {
          cover::BarPatch made = needs.makePanel(screen);
          self->panel_ = std::move(made.panel);
          self->view_ = made.view;
        } else {
          // A kept panel may last have been shown on another screen or over another bar colour, so
          // its colour is matched anew.
          needs.matchColour(*self->panel_, screen);
        }
        // The photograph's stretch starts at the display bounds' minY, but the window's frame has
        // y growing upward, so the panel hangs from the screen's top edge: with maxY 900 and a
        // height of 24 its origin is at 876.
        const platform::Rect placed = platform::Rect::make(stretch.minX(), screen.frame.maxY() - stretch.height(),
                                                           stretch.width(), stretch.height());
        self->panel_->setFrame(placed, false);
        if (auto* view = self->view_) {
          view->setFrame(platform::Rect::make(0, 0, placed.width(), placed.height()));
          view->layer().contentsScale = screen.backingScaleFactor;
          const auto fade = DodiRerAwayLogic::patchFootFade(stretch.height(), barHeight, screen.backingScaleFactor);
          // The foot mask is rebuilt only when the fade differs from the one the view already has.
          if (view->footFade != fade) {
            view->footFade = fade;
            view->updateFootMask();
          }
          view->layer().contents = picture;
        }
        // Brought to the front only after frame and picture are set, so that an old picture does
        // not appear over the new stretch.
        self->panel_->orderFrontRegardless();
        self->span_ = cover::AwayPatchSpan{stretch.minX(), stretch.maxX(), needs.desktopRevealed()};
        const std::string span = needs.decimalText(stretch.minX()) + ".." + needs.decimalText(stretch.maxX());
        DodiRerDiag::line(noCoverYet ? "COVER the hide waits, our buttons away: hidden icons covered " + span +
                                           " from its own photo"
                                     : "COVER icons show left of it, our buttons away: covered " + span +
                                           " from its own photo");
        answer(true);
      });
}

void AwayPatch::takeDown() {
  // Without a span the patch is not shown, so a repeated call neither logs nor touches the panel.
  if (!span_) return;
  DodiRerDiag::line("COVER the stretch left of it is uncovered again");
  if (panel_) panel_->orderOut();
  span_.reset();
}

void AwayPatch::retirePanel() {
  // The view belongs to the panel, so this bare pointer is dropped before the panel goes. The span
  // is cleared even when no panel exists, as it can be set without one.
  view_ = nullptr;
  span_.reset();
  if (!panel_) return;
  panel_->close();
  // A take-down reached from the panel's own click handler must not free it under its feet.
  platform::MainQueue::async([gone = std::shared_ptr<DodiRerCoverPanel>(std::move(panel_))] {});
}
