// The packed cover: photographing the stretch of the bar, the presentation that turns the
// photograph into a shown cover, putting the picture on the panel, and the two refreshes that
// keep it current. Tests may still answer the three photographing operations from a script;
// a script that is set wins over the photograph.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/copies/DodiRerCopyMath.h"
#include "menu-bar/copies/GlyphRowMemory.h"
#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/DodiRerTightCompose.h"
#include "menu-bar/packed/PackedInkReading.h"
#include "menu-bar/packed/PackedPictures.h"
#include "menu-bar/packed/TightRepaintLogic.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace {

constexpr double kMinimumStretchPt = 24;

// Answers on a later turn, as a photograph would, unless the controller went away meanwhile.
template <class Answer>
void answerLater(const platform::WeakRef<DodiRerCoverController>& weak, std::function<void(Answer)> done,
                 Answer answer) {
  platform::MainQueue::async([weak, done = std::move(done), answer = std::move(answer)]() mutable {
    if (weak.get() && done) done(std::move(answer));
  });
}

std::string pointText(double value) { return DodiRerTightCompose::scaleText(value); }

using PrintedPayload::joined;

// What was up when a photograph was asked for, to tell afterwards whether the cover was taken
// down meanwhile (a hide or a tear-down) or its panel replaced.
struct CoverAtRequest {
  const DodiRerCoverPanel* panel = nullptr;
  int takedowns = 0;

  static CoverAtRequest of(const DodiRerCoverController& cover) { return {cover.panel.get(), cover.takedowns}; }
  [[nodiscard]] bool takenDownSince(const DodiRerCoverController& cover) const {
    return cover.takedowns != takedowns || (panel && cover.panel.get() != panel);
  }
};

}  // namespace

DodiRerCoverController::Operations DodiRerCoverController::Operations::photographing() {
  Operations operations;
  operations.showTight = [](DodiRerCoverController& cover, const TightCoverInputs& inputs, bool adoptUnlisted,
                            std::function<void(TightLayoutAnswer)> done) {
    cover.photographTight(inputs, adoptUnlisted, std::move(done));
  };
  operations.refreshTightPixels = [](DodiRerCoverController& cover, std::function<void(TightLayoutAnswer)> done) {
    cover.photographTightPixels(std::move(done));
  };
  operations.refreshTightBackdrop = [](DodiRerCoverController& cover, std::function<void(TightDoneAnswer)> done) {
    cover.photographTightBackdrop(std::move(done));
  };
  operations.redrawForeignWhileAway = [](DodiRerCoverController& cover, const std::set<std::string>& ids,
                                         const std::set<std::string>& templateIDs,
                                         std::function<void(ForeignAwayRedraw)> done) {
    cover.photographForeignWhileAway(ids, templateIDs, std::move(done));
  };
  return operations;
}

// --- Asking for a packed cover ---

void DodiRerCoverController::showTight(const TightCoverInputs& inputs, bool adoptUnlisted,
                                       std::function<void(TightLayoutAnswer)> done) {
  operations_.showTight(*this, inputs, adoptUnlisted, std::move(done));
}

void DodiRerCoverController::photographTight(const TightCoverInputs& inputs, bool adoptUnlisted,
                                             std::function<void(TightLayoutAnswer)> done) {
  const platform::WeakRef<DodiRerCoverController> weak(this);
  diagReason = "showTight";
  const auto refuse = [&](TightCoverGap gap, const std::string& why) {
    DodiRerDiag::line("REFUSED showTight: " + why);
    answerLater<TightLayoutAnswer>(weak, std::move(done), std::unexpected(std::move(gap)));
  };
  if (!platform::ScreenCapture::preflightAccess())
    return refuse(TightCoverGap::notGranted(), "Screen Recording not granted");
  const platform::Screen& screen = inputs.screen;
  const double barRoom = screen.frame.maxY() - screen.visibleFrame.maxY();
  const auto barHeight = barHeightPt(screen);
  // Written so that a NaN frame counts as no bar.
  if (!(barRoom >= 1) || !barHeight) {
    return refuse(TightCoverGap::barNotOnScreen(), "bar not on screen  frame maxY " + pointText(screen.frame.maxY()) +
                                                       "  visible maxY " + pointText(screen.visibleFrame.maxY()));
  }
  const auto display = displayID(screen);
  const auto bounds = display ? platform::Screens::displayBounds(*display) : std::nullopt;
  if (!bounds) return refuse(TightCoverGap::displayNotListed(), "display not listed");
  const double width = bounds->maxX() - inputs.regionMinX;
  if (!(width >= kMinimumStretchPt)) {
    return refuse(TightCoverGap::plan(DodiRerTightCoverPlan::Gap::tooNarrow(width)),
                  "region too narrow " + pointText(width));
  }
  const platform::Rect region = platform::Rect::make(inputs.regionMinX, bounds->minY(), width, *barHeight);
  auto excluding = captureExcludingCoverPanels();
  noteOwnImagesForShot();
  const CoverAtRequest before = CoverAtRequest::of(*this);
  capture.set(region, screen, std::move(excluding), false,
              [weak, inputs, region, height = *barHeight, adoptUnlisted, before,
               done = std::move(done)](DodiRerCapture::SetResult photo) {
                auto* self = weak.get();
                if (!self) return;
                const auto answer = [&](TightLayoutAnswer result) {
                  if (done) done(std::move(result));
                };
                if (!photo) {
                  DodiRerDiag::line("REFUSED showTight: capture " + photo.error().printed());
                  return answer(std::unexpected(TightCoverGap::capture(photo.error())));
                }
                // A hide or tear-down made while the photograph was taken stands: nothing is shown.
                if (before.takenDownSince(*self)) return answer(std::unexpected(TightCoverGap::barNotOnScreen()));
                TightState state{inputs, region, photo->scale, height, {}, photo->background, {}};
                answer(self->present(*photo, state, false, adoptUnlisted));
              });
}

DodiRerCoverController::TightLayoutAnswer DodiRerCoverController::present(const DodiRerCaptureSet& set,
                                                                          TightState& state, bool refuseDimmed,
                                                                          bool adoptUnlisted) {
  auto ink = inkReading_->readTightInk(set, state, refuseDimmed);
  if (!ink) return std::unexpected(ink.error());
  auto packing = packTight(set, state, *ink, adoptUnlisted);
  if (!packing) return std::unexpected(packing.error());
  return showPacking(set, state, *ink, *packing);
}

DodiRerCoverController::TightLayoutAnswer DodiRerCoverController::showPacking(const DodiRerCaptureSet& set,
                                                                              TightState& state,
                                                                              const TightInkReading& ink,
                                                                              const TightPacking& packing) {
  const DodiRerTightCoverPlan::Layout& layout = packing.layout;
  const platform::Screen& screen = state.inputs.screen;
  const double width = layout.coverMaxX - layout.coverMinX;

  // Showing.
  DodiRerCoverPanel& cover = ensurePanel(screen);
  const platform::Rect frame =
      platform::Rect::make(layout.coverMinX, screen.frame.maxY() - state.barHeightPt, width, state.barHeightPt);
  bridgeCopyBeforeCoverLeaves(cover, screen);
  cover.setFrame(frame, false);
  placeCover(frame, screen);
  if (view) {
    view->setFrame(platform::Rect::make(0, 0, width, state.barHeightPt));
    view->layer().contentsScale = set.scale;
  }
  setTightImages(packing.cutOut, packing.composed, set.background, packing.cutOutPx, set.glyphs, layout.drawn,
                 state.region, set.scale, state.barHeightPt, screen);
  // The panel asks for a Space repair itself when it comes up from hidden.
  cover.orderFrontRegardless();

  // Remembering.
  inkReading_->accept(ink.inkPeaks, layout.drawn);
  state.layout = layout;
  state.background = set.background;
  tight = state;
  GlyphRowMemory::rememberPackedRow(layout.drawn, screen, true);
  noteTightSpacing(state, ink);
  showTight();
  refreshOwnMirrorPictures();
  shownRegion = CoverRegion{layout.coverMinX, layout.coverMaxX, state.barHeightPt};
  lastInputs.reset();
  watches_->noteStoreStamp();
  watches_->startStoreWatch();
  watches_->startBatteryWatch();
  return layout;
}

void DodiRerCoverController::showTight() {
  const platform::ImageRef& tightBright = pictures_->bright();
  if (!panel || !tightBright) return syncMirrors();
  const platform::Rect panelFrame = panel->frame();
  const auto screens = platform::Screens::all();
  const auto on = std::ranges::find_if(
      screens, [&](const platform::Screen& screen) { return screen.frame.intersects(panelFrame); });
  if (on == screens.end()) return syncMirrors();
  if (view && view->wantsLayer()) {
    if (fullScreenBar_->coverShown()) {
      const auto& picture = fullScreenBar_->picture();
      view->layer().contents = picture && picture->image ? picture->image : tightBright;
    } else {
      view->layer().contents = pictures_->barPicture(tightBright, *on);
    }
  }
  if (!fullScreenBar_->coverShown() && !solidBarPause_->suspendedForSolidBar() && !mainScreenGone() &&
      pictures_->background()) {
    const auto id = displayID(*on);
    if (!id) return syncMirrors();
    if (tightShotScreenID == id && tightShotMainID) {
      lastBarPhotos[BarKey{*id, *tightShotMainID}] =
          BarPhoto{pictures_->background(), panelFrame.minX() - on->frame.maxX(), panelFrame.width(), std::nullopt};
    }
  }
  syncMirrors();
}

void DodiRerCoverController::setTightImages(const platform::ImageRef& cutOut, const platform::ImageRef& composed,
                                            const platform::ImageRef& background, const platform::Rect& cropPx,
                                            const platform::ImageRef& glyphs,
                                            const std::vector<DodiRerTightPlan::Placement>& drawn,
                                            const platform::Rect& region, double scale, double barHeightPt,
                                            const platform::Screen& screen) {
  const platform::Rect& crop = cropPx;

  // The fade at the foot, left to the bar's own rows below the lowest ink.
  int lowest = -1;
  if (glyphs && composed && glyphs->width() == composed->width() && crop.minX() >= 0 &&
      crop.maxX() <= composed->width()) {
    const std::size_t bytes = glyphs->bytesPerRow() * static_cast<std::size_t>(glyphs->height());
    lowest = DodiRerCopyMath::lowestInkRow(glyphs->data(), bytes, glyphs->width(), glyphs->height(),
                                           static_cast<int>(crop.minX()), static_cast<int>(crop.maxX()));
  }
  tightFootFade = DodiRerCopyMath::coverFootFade(barHeightPt, scale, static_cast<int>(crop.maxY()), lowest);
  if (view) {
    const auto wanted = fullScreenBar_->coverShown() ? std::nullopt : tightFootFade;
    if (view->footFade != wanted) {
      view->footFade = wanted;
      view->updateFootMask();
    }
  }
  if (tightFootFade && tightFootFade != lastLoggedFootFade) {
    lastLoggedFootFade = tightFootFade;
    DodiRerDiag::line(fmt::format("COVER foot left to the bar: from row {} to {}", tightFootFade->startRow,
                                  tightFootFade->barRows));
  }

  tightShotRevealed = tightPlanShotRevealed = DodiRerDesktopReveal::readNow();
  tightShotAt = platform::Clock::now();
  tightShotMainID = barHolderID();
  tightShotScreenID = displayID(screen);
  tightShotScreenFrame = screen.frame;
  brightness_->supersedeReshoots();
  tightPhoto = TightPhoto{glyphs, background, region, scale};
  ownImagesInPhoto = ownImagesAtShot;
  pictures_->take(cutOut, composed, background, cropPx, glyphs, drawn, region, scale, barHeightPt, screen,
                  changesAtShot);
}

void DodiRerCoverController::noteOwnImagesForShot() {
  ownImagesAtShot = ownImagesNow ? ownImagesNow() : ButtonImages{};
  changesAtShot = barChanges;
}

// --- Keeping the packed picture current ---

void DodiRerCoverController::refreshTightPixels(std::function<void(TightLayoutAnswer)> done) {
  operations_.refreshTightPixels(*this, std::move(done));
}

void DodiRerCoverController::photographTightPixels(std::function<void(TightLayoutAnswer)> done) {
  const platform::WeakRef<DodiRerCoverController> weak(this);
  diagReason = "refreshPixels";
  if (!shownRegion || !tight) {
    answerLater<TightLayoutAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::barNotOnScreen()));
    return;
  }
  TightState before = *tight;
  if (!platform::ScreenCapture::preflightAccess()) {
    answerLater<TightLayoutAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::notGranted()));
    return;
  }
  auto excluding = captureExcludingCoverPanels();
  noteOwnImagesForShot();
  const platform::Rect region = before.region;
  const platform::Screen screen = before.inputs.screen;
  capture.set(region, screen, std::move(excluding), false,
              [weak, before = std::move(before), done = std::move(done)](DodiRerCapture::SetResult photo) mutable {
                auto* self = weak.get();
                if (!self) return;
                TightLayoutAnswer answer = std::unexpected(TightCoverGap::barNotOnScreen());
                if (!photo) {
                  answer = std::unexpected(TightCoverGap::capture(photo.error()));
                } else if (self->shownRegion && self->tight && self->tight->region == before.region) {
                  const bool adopt = !before.unlisted.empty();
                  answer = self->present(*photo, before, true, adopt);
                }
                if (done) done(std::move(answer));
              });
}

void DodiRerCoverController::refreshTightBackdrop(std::function<void(TightDoneAnswer)> done) {
  operations_.refreshTightBackdrop(*this, std::move(done));
}

void DodiRerCoverController::photographTightBackdrop(std::function<void(TightDoneAnswer)> done) {
  const platform::WeakRef<DodiRerCoverController> weak(this);
  diagReason = "refreshBackdrop";
  const bool settleShot = settleShotInFlight;
  settleShotInFlight = false;
  if (!shownRegion || !tight) {
    answerLater<TightDoneAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::barNotOnScreen()));
    return;
  }
  const platform::Rect region = tight->region;
  const platform::Screen screen = tight->inputs.screen;
  if (!platform::ScreenCapture::preflightAccess()) {
    answerLater<TightDoneAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::notGranted()));
    return;
  }
  auto excluding = captureExcludingCoverPanels();
  noteOwnImagesForShot();
  capture.set(region, screen, std::move(excluding), false,
              [weak, region, settleShot, done = std::move(done)](DodiRerCapture::SetResult photo) {
                auto* self = weak.get();
                if (!self) return;
                TightDoneAnswer answer = std::unexpected(TightCoverGap::barNotOnScreen());
                if (!photo) {
                  answer = std::unexpected(TightCoverGap::capture(photo.error()));
                } else if (self->shownRegion && self->tight && self->tight->region == region) {
                  if (photo->foreignOverlayWasUp && !settleShot) {
                    DodiRerDiag::line("WHY settle shot ordered - overlay from " +
                                      photo->foreignOverlayOwner.value_or("?"));
                    self->scheduleSettleRefresh();
                  }
                  // The record is read again: the photograph may have taken a while.
                  const TightState now = *self->tight;
                  answer = self->repaintTight(*photo, now, settleShot);
                }
                if (done) done(std::move(answer));
              });
}

DodiRerCoverController::TightDoneAnswer DodiRerCoverController::repaintTight(const DodiRerCaptureSet& set,
                                                                             const TightState& state,
                                                                             bool settleShots) {
  const DodiRerTightCoverPlan::Layout& layout = state.layout;
  const double scale = set.scale;
  const platform::Point origin = state.region.origin;
  const std::vector<std::uint8_t> pixels = DodiRerCapture::rgba(set.glyphs);
  const int widthPx = set.glyphs ? set.glyphs->width() : 0;
  const int heightPx = set.glyphs ? set.glyphs->height() : 0;

  if (DodiRerGlyphBoxes::barShotIsSolid(pixels)) {
    DodiRerDiag::line("REPAINT skipped - solid bar (full-screen app's bar)");
    inkReading_->learnBar(true);
    solidBarPause_->suspendForSolidBar("solid bar");
    return std::unexpected(TightCoverGap::solidBar());
  }

  const DodiRerGlyphBoxes::Photo photo{pixels, widthPx, heightPx, origin, scale};
  std::map<std::string, platform::Rect> boxes;
  const auto found = DodiRerGlyphBoxes::boxes(photo, TightRepaintLogic::searchFrames(layout.drawn));
  for (const auto& box : found) boxes.emplace(box.id, box.rect);  // the first box wins
  if (const auto reports = TightRepaintLogic::lostOrMovedInk(layout.drawn, boxes); !reports.empty()) {
    DodiRerDiag::line("REFUSED " + diagReason + ": lost ink " + joined(reports, ", ") + " - picture kept");
    if (DodiRerDiag::isOn()) DodiRerDiag::save(set.glyphs, set.background, "repaint-lost-ink");
    return std::unexpected(TightCoverGap::lostInk(reports));
  }
  const auto peaks = TightRepaintLogic::inkPeaks(pixels, widthPx, heightPx, origin.x, scale, found);
  std::set<std::string> drawnIDs;
  for (const auto& placement : layout.drawn) drawnIDs.insert(placement.id);
  if (auto gap = inkReading_->dimmedRefusal(peaks, drawnIDs, state.inputs.screen, settleShots, set))
    return std::unexpected(*gap);
  if (auto gap = inkReading_->noBarRefusal(set.background, pictures_->background())) return std::unexpected(*gap);

  if (solidBarPause_->suspendedForSolidBar()) inkReading_->learnBar(false);
  solidBarPause_->resumeAfterSolidBar();

  const auto composed = DodiRerTightCompose::image(set.background, set.glyphs, state.region, scale, layout.drawn);
  if (!composed) return std::unexpected(TightCoverGap::compose(DodiRerTightCompose::text(composed.error())));
  const int planned = static_cast<int>(layout.drawn.size());
  if (static_cast<int>(composed->drawn.size()) != planned)
    return std::unexpected(TightCoverGap::drewFewer(static_cast<int>(composed->drawn.size()), planned));

  const platform::ImageRef& whole = composed->image;
  const auto crop = whole ? TightRepaintLogic::cropPx(layout.coverMinX, layout.coverMaxX, state.region, scale,
                                                      TightRepaintLogic::bandHeightPt(state.barHeightPt),
                                                      whole->width(), whole->height())
                          : std::nullopt;
  platform::ImageRef cut =
      crop ? whole->cropped(static_cast<int>(crop->minX()), static_cast<int>(crop->minY()),
                            static_cast<int>(crop->width()), static_cast<int>(crop->height()))
           : nullptr;
  if (!cut || cut->isEmpty()) return std::unexpected(TightCoverGap::compose("the cover rect does not fit the capture"));

  if (view) view->layer().contentsScale = scale;
  setTightImages(cut, whole, set.background, *crop, set.glyphs, layout.drawn, state.region, scale, state.barHeightPt,
                 state.inputs.screen);

  inkReading_->accept(peaks, layout.drawn);
  showTight();
  refreshOwnMirrorPictures();
  if (tight) tight->background = set.background;
  DodiRerDiag::repaint(diagReason, planned);
  watches_->noteStoreStamp();
  return {};
}

void DodiRerCoverController::noteBarChanged() { ++barChanges; }

bool DodiRerCoverController::lastPresentSawWidthChange() const { return inkReading_->sawWidthChange(); }

void DodiRerCoverController::setLastPresentSawWidthChangeForTesting(bool changed) {
  inkReading_->setSawWidthChangeForTesting(changed);
}
