// The packed cover: photographing the stretch of the bar, the presentation that turns the
// photograph into a shown cover, putting the picture on the panel, and the two refreshes that
// keep it current. The cover's operations call the three photographing ones unless a test made
// the cover with operations that answer from a script.

#include "menu-bar/packed/PackedCover.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/copies/DodiRerCopyMath.h"
#include "menu-bar/copies/GlyphRowMemory.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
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

// In points. The test against it is written so that a NaN width also fails. A display ending at x
// 1440 with a region starting at 1420 leaves 20 points and is refused.
constexpr double kMinimumStretchPt = 24;

// Answers on a later turn, as a photograph would, unless the cover went away meanwhile.
template <class Answer>
void answerLater(const platform::WeakRef<PackedCover>& weak, std::function<void(Answer)> done, Answer answer) {
  // The cover is looked up when the queued turn runs, not when it is queued, so a cover destroyed
  // in between drops the answer and `done` never runs. An empty `done` is tolerated.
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

  static CoverAtRequest of(const PackedCover::Needs& cover) { return {cover.panel(), cover.takedowns()}; }
  // Two signs count: the takedown count moved, or the panel that existed then is no longer the one
  // in use. With no panel at the request only the count is compared, because a first showing makes
  // the panel later and that must not look like a takedown. A count of 3 at the request and 4
  // afterwards means taken down, even if the same panel is back up.
  [[nodiscard]] bool takenDownSince(const PackedCover::Needs& cover) const {
    return cover.takedowns() != takedowns || (panel && cover.panel() != panel);
  }
};

}  // namespace

// `capture` and `pictures` are held as references, so both must outlive this object.
PackedCover::PackedCover(Needs needs) : needs_(std::move(needs)) {}

// The queued work holds the cover weakly, so cancelling here spares a pointless wake-up and is not
// what keeps the callback from reaching a dead object.
PackedCover::~PackedCover() { cancelSettle(); }

void PackedCover::photographTight(const TightCoverInputs& inputs, bool adoptUnlisted,
                                  std::function<void(TightLayoutAnswer)> done) {
  const platform::WeakRef<PackedCover> weak(this);
  diagReason_ = "showTight";
  // Moves `done` away, so it can run only once per request; each use returns straight after. The
  // refusals come before the icons are noted for the shot, so a refused request leaves those
  // records as they were.
  const auto refuse = [&](TightCoverGap gap, const std::string& why) {
    DodiRerDiag::line("REFUSED showTight: " + why);
    answerLater<TightLayoutAnswer>(weak, std::move(done), std::unexpected(std::move(gap)));
  };
  if (!platform::ScreenCapture::preflightAccess())
    return refuse(TightCoverGap::notGranted(), "Screen Recording not granted");
  const platform::Screen& screen = inputs.screen;
  // Screen frames have y upwards here, so the room above the visible frame is the bar's. A frame
  // ending at 900 with a visible frame ending at 876 gives 24; a bar that takes no room gives 0
  // and is refused.
  const double barRoom = screen.frame.maxY() - screen.visibleFrame.maxY();
  const auto barHeight = needs_.barHeightPt(screen);
  // Written so that a NaN frame counts as no bar.
  if (!(barRoom >= 1) || !barHeight) {
    return refuse(TightCoverGap::barNotOnScreen(), "bar not on screen  frame maxY " + pointText(screen.frame.maxY()) +
                                                       "  visible maxY " + pointText(screen.visibleFrame.maxY()));
  }
  const auto display = needs_.displayID(screen);
  const auto bounds = display ? platform::Screens::displayBounds(*display) : std::nullopt;
  if (!bounds) return refuse(TightCoverGap::displayNotListed(), "display not listed");
  // The stretch runs from the requested left edge to the right edge of the display.
  const double width = bounds->maxX() - inputs.regionMinX;
  if (!(width >= kMinimumStretchPt)) {
    return refuse(TightCoverGap::plan(DodiRerTightCoverPlan::Gap::tooNarrow(width)),
                  "region too narrow " + pointText(width));
  }
  // The capture region is in global points with y down, so the bar begins at the display's minY.
  // The panel's frame in showPacking is in y-up screen coordinates and is worked out separately;
  // the two must not be exchanged.
  const platform::Rect region = platform::Rect::make(inputs.regionMinX, bounds->minY(), width, *barHeight);
  auto excluding = needs_.windowsToExclude();
  noteOwnImagesForShot();
  // Taken just before the capture is asked for, so that a hide made at any time while it runs is
  // noticed in the callback.
  const CoverAtRequest before = CoverAtRequest::of(needs_);
  needs_.capture.set(region, screen, std::move(excluding), false,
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
                       if (before.takenDownSince(self->needs_))
                         return answer(std::unexpected(TightCoverGap::barNotOnScreen()));
                       // The scale is the one the photograph really has, while region and bar
                       // height are those of the request. The record stays local until showPacking
                       // copies it into `tight_`, so a refusal on the way does not replace the
                       // record of the cover being shown.
                       TightState state{inputs, region, photo->scale, height, {}, photo->background, {}};
                       answer(self->present(*photo, state, false, adoptUnlisted));
                     });
}

PackedCover::TightLayoutAnswer PackedCover::present(const DodiRerCaptureSet& set, TightState& state, bool refuseDimmed,
                                                    bool adoptUnlisted) {
  // The steps run in a fixed order, each fed by the one before: ink, then packing, then showing. A
  // refusal in either of the first two returns before showPacking, so the panel is not moved and
  // its picture is not replaced.
  auto ink = needs_.inkReading().readTightInk(set, state, refuseDimmed);
  if (!ink) return std::unexpected(ink.error());
  auto packing = packTight(set, state, *ink, adoptUnlisted);
  if (!packing) return std::unexpected(packing.error());
  return showPacking(set, state, *ink, *packing);
}

// The order matters. The panel gets its frame first because showTight finds the screen from that
// frame, and setTightImages comes before showTight because it supplies the picture and the shot's
// display that showTight reads.
PackedCover::TightLayoutAnswer PackedCover::showPacking(const DodiRerCaptureSet& set, TightState& state,
                                                        const TightInkReading& ink, const TightPacking& packing) {
  const DodiRerTightCoverPlan::Layout& layout = packing.layout;
  const platform::Screen& screen = state.inputs.screen;
  const double width = layout.coverMaxX - layout.coverMinX;

  // Showing.
  DodiRerCoverPanel& cover = needs_.ensurePanel(screen);
  // The bar hangs from the top of the screen, so the bottom edge is the top less the bar's height:
  // a top of 900 and a height of 24 put the frame at y 876.
  const platform::Rect frame =
      platform::Rect::make(layout.coverMinX, screen.frame.maxY() - state.barHeightPt, width, state.barHeightPt);
  // Runs while the panel is still at its old frame, which the bridging copy has to cover; after
  // setFrame that place would be lost.
  needs_.bridgeCopy(cover, screen);
  cover.setFrame(frame, false);
  needs_.placeCover(frame, screen);
  if (DodiRerCoverView* view = needs_.view()) {
    view->setFrame(platform::Rect::make(0, 0, width, state.barHeightPt));
    // The picture is in pixels and the layer in points. At scale 2 a picture 400 pixels wide fills
    // 200 points; a scale left over from another display would draw it at the wrong size.
    view->layer().contentsScale = set.scale;
  }
  setTightImages(packing.cutOut, packing.composed, set.background, packing.cutOutPx, set.glyphs, layout.drawn,
                 state.region, set.scale, state.barHeightPt, screen);
  // The panel asks for a Space repair itself when it comes up from hidden.
  cover.orderFrontRegardless();

  // Remembering.
  needs_.inkReading().accept(ink.inkPeaks, layout.drawn);
  // The layout is put into the record before the record is copied to `tight_`, because
  // repaintTight later redraws from that layout without planning again.
  state.layout = layout;
  state.background = set.background;
  tight_ = state;
  GlyphRowMemory::rememberPackedRow(layout.drawn, screen, true);
  noteTightSpacing(state, ink);
  showTight();
  needs_.refreshOwnCopyPictures();
  needs_.shownOver(CoverRegion{layout.coverMinX, layout.coverMaxX, state.barHeightPt});
  return layout;
}

// The early returns still call syncCopies, so the copies are brought up to date even when there is
// no panel, picture or screen to work with.
void PackedCover::showTight() {
  const platform::ImageRef& tightBright = needs_.pictures.bright();
  DodiRerCoverPanel* panel = needs_.panel();
  if (!panel || !tightBright) return needs_.syncCopies();
  const platform::Rect panelFrame = panel->frame();
  const auto screens = platform::Screens::all();
  const auto on = std::ranges::find_if(
      screens, [&](const platform::Screen& screen) { return screen.frame.intersects(panelFrame); });
  if (on == screens.end()) return needs_.syncCopies();
  if (DodiRerCoverView* view = needs_.view(); view && view->wantsLayer()) {
    if (needs_.fullScreenCoverShown()) {
      // The full-screen bar's picture may be null while its cover is shown; the packed picture
      // then stands in, so the layer is not left empty.
      const platform::ImageRef picture = needs_.fullScreenImage();
      view->layer().contents = picture ? picture : tightBright;
    } else {
      view->layer().contents = needs_.pictures.barPicture(tightBright, *on);
    }
  }
  // The photo is filed only when the ordinary bar is showing and a background exists. During a
  // full-screen cover, a solid-bar suspension or a missing main screen, it would not stand for the
  // bar under this cover.
  if (!needs_.fullScreenCoverShown() && !needs_.suspendedForSolidBar() && !needs_.mainScreenGone() &&
      needs_.pictures.background()) {
    const auto id = needs_.displayID(*on);
    if (!id) return needs_.syncCopies();
    // The photograph must come from the display the panel is on now, or one display's bar would be
    // filed under another's key. The main display must also be known because it is dereferenced
    // for the key; forgetShotMain clears it and so stops the filing.
    if (shot_.screenID == id && shot_.mainID) {
      needs_.keepBarPhoto(BarKey{*id, *shot_.mainID},
                          BarPhoto{needs_.pictures.background(), panelFrame.minX() - on->frame.maxX(),
                                   panelFrame.width(), std::nullopt});
    }
  }
  needs_.syncCopies();
}

void PackedCover::setTightImages(const platform::ImageRef& cutOut, const platform::ImageRef& composed,
                                 const platform::ImageRef& background, const platform::Rect& cropPx,
                                 const platform::ImageRef& glyphs,
                                 const std::vector<DodiRerTightPlan::Placement>& drawn, const platform::Rect& region,
                                 double scale, double barHeightPt, const platform::Screen& screen) {
  const platform::Rect& crop = cropPx;

  // The fade at the foot, left to the bar's own rows below the lowest ink.
  int lowest = -1;
  // The crop is in pixel columns of the composed picture, so it can be used on the glyph
  // photograph only when both have the same width and the crop lies inside them. Otherwise
  // `lowest` stays -1, meaning no ink row was looked up.
  if (glyphs && composed && glyphs->width() == composed->width() && crop.minX() >= 0 &&
      crop.maxX() <= composed->width()) {
    // Uses the stride and not width times four, as rows may carry padding at their end.
    const std::size_t bytes = glyphs->bytesPerRow() * static_cast<std::size_t>(glyphs->height());
    lowest = DodiRerCopyMath::lowestInkRow(glyphs->data(), bytes, glyphs->width(), glyphs->height(),
                                           static_cast<int>(crop.minX()), static_cast<int>(crop.maxX()));
  }
  footFade_ = DodiRerCopyMath::coverFootFade(barHeightPt, scale, static_cast<int>(crop.maxY()), lowest);
  if (DodiRerCoverView* view = needs_.view()) {
    // The view gets no fade while the full-screen picture is up, but `footFade_` keeps the packed
    // picture's own value. The mask is rebuilt only when the wanted value differs from the view's.
    const auto wanted = needs_.fullScreenCoverShown() ? std::nullopt : footFade_;
    if (view->footFade != wanted) {
      view->footFade = wanted;
      view->updateFootMask();
    }
  }
  // Repaints often give the same fade, so only a value different from the last one logged is
  // written.
  if (footFade_ && footFade_ != lastLoggedFootFade_) {
    lastLoggedFootFade_ = footFade_;
    DodiRerDiag::line(
        fmt::format("COVER foot left to the bar: from row {} to {}", footFade_->startRow, footFade_->barRows));
  }

  // Both flags start equal here. A later noteReshot changes `revealed` alone, so `planRevealed`
  // goes on telling how the desktop stood for this photograph.
  shot_.revealed = shot_.planRevealed = DodiRerDesktopReveal::readNow();
  shot_.at = platform::Clock::now();
  shot_.mainID = needs_.barHolderID();
  shot_.screenID = needs_.displayID(screen);
  shot_.screenFrame = screen.frame;
  needs_.supersedeReshoots();
  photo_ = TightPhoto{glyphs, background, region, scale};
  // Promoted only now that the photograph is accepted. A photograph that fails or is refused
  // leaves `ownImagesInPhoto_` describing the picture still on the panel.
  ownImagesInPhoto_ = ownImagesAtShot_;
  needs_.pictures.take(cutOut, composed, background, cropPx, glyphs, drawn, region, scale, barHeightPt, screen,
                       changesAtShot_);
}

// Must run before the capture is asked for. If the count is 5 then and an icon changes during the
// photograph, `barChanges_` becomes 6 while the pictures are still given 5, so the change is not
// taken as already photographed.
void PackedCover::noteOwnImagesForShot() {
  ownImagesAtShot_ = needs_.ownImagesNow();
  changesAtShot_ = barChanges_;
}

// --- Keeping the packed picture current ---

void PackedCover::photographTightPixels(std::function<void(TightLayoutAnswer)> done) {
  const platform::WeakRef<PackedCover> weak(this);
  diagReason_ = "refreshPixels";
  if (!needs_.coverShown() || !tight_) {
    answerLater<TightLayoutAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::barNotOnScreen()));
    return;
  }
  // A copy, because present() updates the record it is given. If it refuses, `tight_` still
  // describes the cover that is up.
  TightState before = *tight_;
  if (!platform::ScreenCapture::preflightAccess()) {
    answerLater<TightLayoutAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::notGranted()));
    return;
  }
  auto excluding = needs_.windowsToExclude();
  noteOwnImagesForShot();
  const platform::Rect region = before.region;
  const platform::Screen screen = before.inputs.screen;
  needs_.capture.set(
      region, screen, std::move(excluding), false,
      [weak, before = std::move(before), done = std::move(done)](DodiRerCapture::SetResult photo) mutable {
        auto* self = weak.get();
        if (!self) return;
        // Stands as the answer when the cover was hidden, forgotten or shown over another region
        // while the photograph was taken; such a photograph no longer fits what is up.
        TightLayoutAnswer answer = std::unexpected(TightCoverGap::barNotOnScreen());
        if (!photo) {
          answer = std::unexpected(TightCoverGap::capture(photo.error()));
        } else if (self->needs_.coverShown() && self->tight_ && self->tight_->region == before.region) {
          // A row shown with unlisted ink adopted must be refreshed the same way, or its own
          // unclaimed ink would now count against it. Unlike a first showing, a refresh also asks
          // for dimmed ink to be refused.
          const bool adopt = !before.unlisted.empty();
          answer = self->present(*photo, before, true, adopt);
        }
        if (done) done(std::move(answer));
      });
}

void PackedCover::photographTightBackdrop(std::function<void(TightDoneAnswer)> done) {
  const platform::WeakRef<PackedCover> weak(this);
  diagReason_ = "refreshBackdrop";
  // The mark is taken and cleared at once, before any refusal, so it applies to exactly one
  // request and cannot leak into a later, ordinary refresh.
  const bool settleShot = settleShotInFlight_;
  settleShotInFlight_ = false;
  if (!needs_.coverShown() || !tight_) {
    answerLater<TightDoneAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::barNotOnScreen()));
    return;
  }
  const platform::Rect region = tight_->region;
  const platform::Screen screen = tight_->inputs.screen;
  if (!platform::ScreenCapture::preflightAccess()) {
    answerLater<TightDoneAnswer>(weak, std::move(done), std::unexpected(TightCoverGap::notGranted()));
    return;
  }
  auto excluding = needs_.windowsToExclude();
  noteOwnImagesForShot();
  needs_.capture.set(
      region, screen, std::move(excluding), false,
      [weak, region, settleShot, done = std::move(done)](DodiRerCapture::SetResult photo) {
        auto* self = weak.get();
        if (!self) return;
        TightDoneAnswer answer = std::unexpected(TightCoverGap::barNotOnScreen());
        if (!photo) {
          answer = std::unexpected(TightCoverGap::capture(photo.error()));
        } else if (self->needs_.coverShown() && self->tight_ && self->tight_->region == region) {
          // Another program's overlay orders one more photograph for when things have settled, and
          // this one is still used. A settle shot never orders another, so an overlay that stays
          // up does not cause a photograph every two seconds.
          if (photo->foreignOverlayWasUp && !settleShot) {
            DodiRerDiag::line("WHY settle shot ordered - overlay from " + photo->foreignOverlayOwner.value_or("?"));
            self->scheduleSettleRefresh();
          }
          // The record is read again: the photograph may have taken a while.
          const TightState now = *self->tight_;
          // Passed as a copy, so the record stays valid through the repaint even if one of the
          // cover's callbacks leads to forget().
          answer = self->repaintTight(*photo, now, settleShot);
        }
        if (done) done(std::move(answer));
      });
}

// Nothing is planned here: the layout is fixed, and the photograph is used only if its ink still
// agrees with it. The refusals all come before setTightImages, so a refused repaint leaves the old
// picture in place.
PackedCover::TightDoneAnswer PackedCover::repaintTight(const DodiRerCaptureSet& set, const TightState& state,
                                                       bool settleShots) {
  const DodiRerTightCoverPlan::Layout& layout = state.layout;
  const double scale = set.scale;
  const platform::Point origin = state.region.origin;
  const std::vector<std::uint8_t> pixels = DodiRerCapture::rgba(set.glyphs);
  const int widthPx = set.glyphs ? set.glyphs->width() : 0;
  const int heightPx = set.glyphs ? set.glyphs->height() : 0;

  // Tested before the icons are looked for, since a solid bar would otherwise be reported as lost
  // ink. The cover is suspended here, and a later photograph that passes the checks below resumes
  // it.
  if (DodiRerGlyphBoxes::barShotIsSolid(pixels)) {
    DodiRerDiag::line("REPAINT skipped - solid bar (full-screen app's bar)");
    needs_.inkReading().learnBar(true);
    needs_.suspendForSolidBar("solid bar");
    return std::unexpected(TightCoverGap::solidBar());
  }

  const DodiRerGlyphBoxes::Photo photo{pixels, widthPx, heightPx, origin, scale};
  std::map<std::string, platform::Rect> boxes;
  const auto found = DodiRerGlyphBoxes::boxes(photo, TightRepaintLogic::searchFrames(layout.drawn));
  for (const auto& box : found) boxes.emplace(box.id, box.rect);  // the first box wins
  // Each drawn icon is compared with the box found for it now. Ink that went missing or moved
  // means the layout no longer matches the bar, and copying from the old source rectangles would
  // cut icons wrongly.
  if (const auto reports = TightRepaintLogic::lostOrMovedInk(layout.drawn, boxes); !reports.empty()) {
    DodiRerDiag::line("REFUSED " + diagReason_ + ": lost ink " + joined(reports, ", ") + " - picture kept");
    if (DodiRerDiag::isOn()) DodiRerDiag::save(set.glyphs, set.background, "repaint-lost-ink");
    return std::unexpected(TightCoverGap::lostInk(reports));
  }
  const auto peaks = TightRepaintLogic::inkPeaks(pixels, widthPx, heightPx, origin.x, scale, found);
  std::set<std::string> drawnIDs;
  for (const auto& placement : layout.drawn) drawnIDs.insert(placement.id);
  if (auto gap = needs_.inkReading().dimmedRefusal(peaks, drawnIDs, state.inputs.screen, settleShots, set))
    return std::unexpected(*gap);
  // Compares the new background with the one in use, so it has to come before setTightImages
  // replaces that one.
  if (auto gap = needs_.inkReading().noBarRefusal(set.background, needs_.pictures.background()))
    return std::unexpected(*gap);

  // The suspension is read before it is lifted; in the other order the bar would not be learnt as
  // ordinary again.
  if (needs_.suspendedForSolidBar()) needs_.inkReading().learnBar(false);
  needs_.resumeAfterSolidBar();

  const auto composed = DodiRerTightCompose::image(set.background, set.glyphs, state.region, scale, layout.drawn);
  if (!composed) return std::unexpected(TightCoverGap::compose(DodiRerTightCompose::text(composed.error())));
  const int planned = static_cast<int>(layout.drawn.size());
  // A picture missing an icon is not shown: with 5 planned and 4 drawn the repaint is refused.
  if (static_cast<int>(composed->drawn.size()) != planned)
    return std::unexpected(TightCoverGap::drewFewer(static_cast<int>(composed->drawn.size()), planned));

  const platform::ImageRef& whole = composed->image;
  const auto crop = whole ? TightRepaintLogic::cropPx(layout.coverMinX, layout.coverMaxX, state.region, scale,
                                                      TightRepaintLogic::bandHeightPt(state.barHeightPt),
                                                      whole->width(), whole->height())
                          : std::nullopt;
  // Without a composed image or a crop that fits, `cut` is null and the next check returns. That
  // check is also what makes it valid to dereference `crop` further down.
  platform::ImageRef cut = crop ? whole->cropped(static_cast<int>(crop->minX()), static_cast<int>(crop->minY()),
                                                 static_cast<int>(crop->width()), static_cast<int>(crop->height()))
                                : nullptr;
  if (!cut || cut->isEmpty()) return std::unexpected(TightCoverGap::compose("the cover rect does not fit the capture"));

  if (DodiRerCoverView* view = needs_.view()) view->layer().contentsScale = scale;
  setTightImages(cut, whole, set.background, *crop, set.glyphs, layout.drawn, state.region, scale, state.barHeightPt,
                 state.inputs.screen);

  needs_.inkReading().accept(peaks, layout.drawn);
  showTight();
  needs_.refreshOwnCopyPictures();
  // Only the background is renewed; region, layout and inputs stay as planned. `tight_` is tested
  // again because the calls above go out to the cover.
  if (tight_) tight_->background = set.background;
  DodiRerDiag::repaint(diagReason_, planned);
  needs_.noteStoreStamp();
  return {};
}

void PackedCover::scheduleSettleRefresh() {
  // Each ask starts the two seconds afresh, so a run of overlays ends in one settle shot after the
  // last.
  if (settleWork_) settleWork_->cancel();
  platform::WeakRef<PackedCover> weak(this);
  settleWork_ = platform::MainQueue::asyncAfter(2.0, [weak] {
    auto* self = weak.get();
    if (!self || !self->needs_.coverShown()) return;
    self->settleWork_.reset();
    // Set before the refresh is asked for, because photographTightBackdrop reads and clears the
    // mark as it starts.
    self->settleShotInFlight_ = true;
    self->needs_.backdropRefreshWanted();
  });
}

// Stops only the waiting work; a photograph already asked for goes on and is judged in its own
// callback.
void PackedCover::cancelSettle() {
  if (settleWork_) settleWork_->cancel();
  settleWork_.reset();
}

// A refresh still being photographed finds `tight_` empty and answers that the bar is not on
// screen. The shot's facts and the foot fade are kept; forgetFootFade drops the latter.
void PackedCover::forget() {
  tight_.reset();
  photo_.reset();
}

// The screen, its frame and `planRevealed` are left alone, since the layout still rests on the
// earlier photograph.
void PackedCover::noteReshot(DisplayID main, bool revealed, platform::Date at) {
  shot_.mainID = main;
  shot_.revealed = revealed;
  shot_.at = at;
}

// The flag is kept by the ink reading, not here, so the test setter below writes to the same
// place.
bool PackedCover::lastPresentSawWidthChange() const { return needs_.inkReading().sawWidthChange(); }

void PackedCover::setLastPresentSawWidthChangeForTesting(bool changed) {
  needs_.inkReading().setSawWidthChangeForTesting(changed);
}
