#pragma once

#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/CoverBand.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/MainQueue.h"
#include "platform/WeakRef.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>

// Until the packed cover photographs the bar, tests answer its operations. Each script gets the
// call's completion and may hold it to answer later; an operation without a script photographs.
struct PackedScript {
  using LayoutAnswer = DodiRerCoverController::TightLayoutAnswer;
  using DoneAnswer = DodiRerCoverController::TightDoneAnswer;
  std::function<void(const TightCoverInputs&, bool adoptUnlisted, std::function<void(LayoutAnswer)>)> showTight;
  std::function<void(std::function<void(LayoutAnswer)>)> refreshPixels;
  std::function<void(std::function<void(DoneAnswer)>)> refreshBackdrop;
  bool sawWidthChange = false;  // what each scripted presentation reports
};
inline PackedScript& packedScript() {
  static PackedScript script;
  return script;
}

// The manager's retry schedule reacts to every kind of answer, some of which only a hidden bar
// window over many minutes would give; its tests answer the foreign redraw here. When set, it
// stands in for the photograph and the redraw.
struct AwayRedrawScript {
  std::function<void(const std::set<std::string>& ids, const std::set<std::string>& templateIDs,
                     std::function<void(cover::ForeignAwayRedraw)> answer)>
      foreign;
};
inline AwayRedrawScript& awayRedrawScript() {
  static AwayRedrawScript script;
  return script;
}

namespace coverscripts {

template <typename Answer>
void answerLater(const platform::WeakRef<DodiRerCoverController>& weak, std::function<void(Answer)> done,
                 Answer answer) {
  platform::MainQueue::async([weak, done = std::move(done), answer = std::move(answer)]() mutable {
    if (weak.get() && done) done(std::move(answer));
  });
}

// A scripted layout stands for a presented one: the panel goes up over its stretch, unpainted.
inline void showScripted(DodiRerCoverController& self, const TightCoverInputs& inputs,
                         const DodiRerTightCoverPlan::Layout& layout) {
  constexpr double kFallbackBandPt = 24;
  const double height = BarLookup::barHeightPt(inputs.screen).value_or(kFallbackBandPt);
  const double band = CoverBand::bandPt(height).value_or(height);
  const double width = std::max(1.0, layout.coverMaxX - layout.coverMinX);
  const platform::Rect frame = platform::Rect::make(layout.coverMinX, inputs.screen.frame.maxY() - band, width, band);
  DodiRerCoverPanel& shown = self.ensurePanel(inputs.screen);
  shown.setFrame(frame, false);
  self.placeCover(frame, inputs.screen);
  if (self.view()) self.view()->setFrame(platform::Rect::make(0, 0, width, band));
  shown.orderFrontRegardless();
  self.packed().stateForTesting() =
      cover::TightState{inputs, frame, inputs.screen.backingScaleFactor, height, layout, {}, {}};
  self.shownRegionForTesting() = CoverRegion{layout.coverMinX, layout.coverMaxX, band};
  self.packed().setLastPresentSawWidthChangeForTesting(packedScript().sawWidthChange);
}

}  // namespace coverscripts

// The cover's operations answered by the scripts above where one is set, else photographed.
inline DodiRerCoverController::Operations scriptedCoverOperations() {
  using Cover = DodiRerCoverController;
  Cover::Operations operations = Cover::Operations::photographing();
  operations.showTight = [](Cover& cover, const TightCoverInputs& inputs, bool adoptUnlisted,
                            std::function<void(Cover::TightLayoutAnswer)> done) {
    if (!packedScript().showTight) return cover.packed().photographTight(inputs, adoptUnlisted, std::move(done));
    const platform::WeakRef<Cover> weak(&cover);
    packedScript().showTight(inputs, adoptUnlisted, [weak, inputs, done = std::move(done)](Cover::TightLayoutAnswer answer) {
      auto* self = weak.get();
      if (!self) return;
      if (answer) coverscripts::showScripted(*self, inputs, *answer);
      if (done) done(std::move(answer));
    });
  };
  operations.refreshTightPixels = [](Cover& cover, std::function<void(Cover::TightLayoutAnswer)> done) {
    if (!packedScript().refreshPixels) return cover.packed().photographTightPixels(std::move(done));
    const platform::WeakRef<Cover> weak(&cover);
    if (!cover.shownRegion() || !cover.packed().state()) {
      coverscripts::answerLater<Cover::TightLayoutAnswer>(weak, std::move(done),
                                                         std::unexpected(TightCoverGap::barNotOnScreen()));
      return;
    }
    packedScript().refreshPixels([weak, done = std::move(done)](Cover::TightLayoutAnswer answer) {
      auto* self = weak.get();
      if (!self) return;
      // The picture is only redrawn over the stretch it was planned for.
      if (answer && (!self->shownRegion() || !self->packed().state()))
        answer = std::unexpected(TightCoverGap::barNotOnScreen());
      if (answer) {
        self->packed().stateForTesting()->layout = *answer;
        self->packed().setLastPresentSawWidthChangeForTesting(packedScript().sawWidthChange);
      }
      if (done) done(std::move(answer));
    });
  };
  operations.refreshTightBackdrop = [](Cover& cover, std::function<void(Cover::TightDoneAnswer)> done) {
    if (!packedScript().refreshBackdrop) return cover.packed().photographTightBackdrop(std::move(done));
    const platform::WeakRef<Cover> weak(&cover);
    if (!cover.shownRegion() || !cover.packed().state()) {
      coverscripts::answerLater<Cover::TightDoneAnswer>(weak, std::move(done),
                                                       std::unexpected(TightCoverGap::barNotOnScreen()));
      return;
    }
    packedScript().refreshBackdrop([weak, done = std::move(done)](Cover::TightDoneAnswer answer) {
      if (weak.get() && done) done(std::move(answer));
    });
  };
  operations.redrawForeignWhileAway = [](Cover& cover, const std::set<std::string>& ids,
                                         const std::set<std::string>& templateIDs,
                                         std::function<void(cover::ForeignAwayRedraw)> done) {
    if (!awayRedrawScript().foreign) {
      return cover.awayRedraws().photographForeignWhileAway(ids, templateIDs, std::move(done));
    }
    const platform::WeakRef<Cover> weak(&cover);
    awayRedrawScript().foreign(ids, templateIDs, [weak, done](cover::ForeignAwayRedraw redraw) {
      platform::MainQueue::async([weak, done, redraw = std::move(redraw)]() mutable {
        auto* self = weak.get();
        if (!self) return;
        // A scripted picture stands for a presented one.
        if (redraw.kind == cover::ForeignAwayRedraw::Kind::drawn && redraw.layout && self->packed().state()) {
          self->packed().stateForTesting()->layout = *redraw.layout;
        }
        if (done) done(std::move(redraw));
      });
    });
  };
  return operations;
}
