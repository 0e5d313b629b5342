// The packed cover's operations. Until the cover photographs the bar they answer from a script
// tests set; without one a show is refused (the plain cover stands in) and a refresh keeps the
// picture it has. A scripted show puts the panel up over the layout's stretch of the bar.

#include "menu-bar/DodiRerCoverController.h"

#include "menu-bar/CoverBand.h"
#include "menu-bar/DodiRerCoverPanel.h"
#include "menu-bar/DodiRerCoverView.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <utility>

namespace {

constexpr double kFallbackBandPt = 24;

// Answers on a later turn, as a photograph would, unless the controller went away meanwhile.
template <class Answer>
void answerLater(const platform::WeakRef<DodiRerCoverController>& weak, std::function<void(Answer)> done,
                 Answer answer) {
  platform::MainQueue::async([weak, done = std::move(done), answer = std::move(answer)]() mutable {
    if (weak.get() && done) done(std::move(answer));
  });
}

}  // namespace

DodiRerCoverController::PackedScript& DodiRerCoverController::packedScriptForTesting() {
  static PackedScript script;
  return script;
}

void DodiRerCoverController::showTight(const TightCoverInputs& inputs, bool adoptUnlisted,
                                       std::function<void(TightLayoutAnswer)> done) {
  const platform::WeakRef<DodiRerCoverController> weak(this);
  const PackedScript& script = packedScriptForTesting();
  if (!script.showTight) {
    answerLater<TightLayoutAnswer>(weak, std::move(done),
                                   std::unexpected(TightCoverGap::compose("the bar is not photographed")));
    return;
  }
  script.showTight(inputs, adoptUnlisted, [weak, inputs, done = std::move(done)](TightLayoutAnswer answer) {
    auto* self = weak.get();
    if (!self) return;
    if (answer) {
      const double height = barHeightPt(inputs.screen).value_or(kFallbackBandPt);
      const double band = CoverBand::bandPt(height).value_or(height);
      const double width = std::max(1.0, answer->coverMaxX - answer->coverMinX);
      const platform::Rect frame =
          platform::Rect::make(answer->coverMinX, inputs.screen.frame.maxY() - band, width, band);
      DodiRerCoverPanel& shown = self->ensurePanel(inputs.screen);
      shown.setFrame(frame, false);
      self->placeCover(frame, inputs.screen);
      if (self->view) self->view->setFrame(platform::Rect::make(0, 0, width, band));
      shown.orderFrontRegardless();
      self->tight = TightState{inputs, frame, inputs.screen.backingScaleFactor, height, *answer, {}, {}};
      self->shownRegion = CoverRegion{answer->coverMinX, answer->coverMaxX, band};
      self->lastPresentSawWidthChange = packedScriptForTesting().sawWidthChange;
    }
    if (done) done(std::move(answer));
  });
}

void DodiRerCoverController::refreshTightPixels(std::function<void(TightLayoutAnswer)> done) {
  const platform::WeakRef<DodiRerCoverController> weak(this);
  const PackedScript& script = packedScriptForTesting();
  if (!shownRegion || !tight) {
    answerLater<TightLayoutAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::barNotOnScreen()));
    return;
  }
  if (!script.refreshPixels) {
    answerLater<TightLayoutAnswer>(weak, std::move(done), tight->layout);
    return;
  }
  script.refreshPixels([weak, done = std::move(done)](TightLayoutAnswer answer) {
    auto* self = weak.get();
    if (!self) return;
    // The picture is only redrawn over the stretch it was planned for.
    if (answer && (!self->shownRegion || !self->tight)) answer = std::unexpected(TightCoverGap::barNotOnScreen());
    if (answer) {
      self->tight->layout = *answer;
      self->lastPresentSawWidthChange = packedScriptForTesting().sawWidthChange;
    }
    if (done) done(std::move(answer));
  });
}

void DodiRerCoverController::refreshTightBackdrop(std::function<void(TightDoneAnswer)> done) {
  const platform::WeakRef<DodiRerCoverController> weak(this);
  const PackedScript& script = packedScriptForTesting();
  if (!shownRegion || !tight) {
    answerLater<TightDoneAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::barNotOnScreen()));
    return;
  }
  if (!script.refreshBackdrop) {
    answerLater<TightDoneAnswer>(weak, std::move(done), TightDoneAnswer{});
    return;
  }
  script.refreshBackdrop([weak, done = std::move(done)](TightDoneAnswer answer) {
    if (weak.get() && done) done(std::move(answer));
  });
}
