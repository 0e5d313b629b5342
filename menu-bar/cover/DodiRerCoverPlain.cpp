// The plain cover: deciding the stretch, putting the panel up over it, re-planning and taking
// it down.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/CoverBand.h"
#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/LogText.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/full-screen/ScreenFillerWatch.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/FolderWatch.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

namespace {

// The system's mouse-in-rectangle test for an unflipped rectangle.
bool mouseInRect(platform::Point p, const platform::Rect& rect) {
  // With y growing upwards, the top edge counts as inside and the bottom edge does not: for a
  // rectangle from 0 to 24, y = 24 hits and y = 0 misses.
  return p.x >= rect.minX() && p.x < rect.maxX() && p.y > rect.minY() && p.y <= rect.maxY();
}

}  // namespace

// Every check that can refuse comes before the first change to the panel, so a refusal leaves an
// earlier cover and its remembered region as they were. replan relies on this to keep the old
// picture up.
CoverShowResult DodiRerCoverController::show(const CoverPlanInputs& inputs) {
  const platform::Screen& screen = inputs.screen;
  // The bar counts as present when it takes at least one point off the top of the visible frame.
  // Written as a negated test so that a NaN difference is refused too.
  if (!(screen.frame.maxY() - screen.visibleFrame.maxY() >= 1)) {
    return CoverShowResult::refused(CoverRefusal::barNotOnScreen());
  }
  const auto height = BarLookup::barHeightPt(screen);
  if (!height) return CoverShowResult::refused(CoverRefusal::barNotOnScreen());
  const auto band = CoverBand::bandPt(*height);
  if (!band) return CoverShowResult::refused(CoverRefusal::fill(CoverFillGap::barHeightNotMeasured(*height)));
  // Must come before the fill is asked for a picture, since the mode selects its colour table and
  // is part of its cache key.
  fill_.setMode(currentMode());
  const double scale = screen.backingScaleFactor;
  if (!CoverBand::isTwoX(scale)) return CoverShowResult::refused(CoverRefusal::fill(CoverFillGap::notTwoX(scale)));
  if (fill_.mode() == BarMode::light && CoverBand::darkOnly(*height)) {
    return CoverShowResult::refused(CoverRefusal::fill(CoverFillGap::lightModeNotMeasuredAtBarHeight(*height)));
  }
  // The fill makes these two checks as well; making them here reports them ahead of any refusal
  // from working out the region.
  if (platform::Workspace::accessibilityDisplayShouldReduceTransparency()) {
    return CoverShowResult::refused(CoverRefusal::fill(CoverFillGap::reducedTransparency()));
  }
  if (platform::Workspace::accessibilityDisplayShouldIncreaseContrast()) {
    return CoverShowResult::refused(CoverRefusal::fill(CoverFillGap::increasedContrast()));
  }
  const auto region = CoverBand::region(inputs, *band);
  if (!region) return CoverShowResult::refused(region.error());
  const auto outcome = fill_.image(*region, screen);
  if (const auto* gap = outcome.asGap()) return CoverShowResult::refused(CoverRefusal::fill(*gap));
  const platform::ImageRef picture = *outcome.asPicture();

  // Nothing changed on screen up to here.
  if (packed_->state() && hooks.onTakedown) hooks.onTakedown();
  shield_->hide();
  DodiRerCoverPanel& cover = ensurePanel(screen);
  const double width = region->maxX - region->minX;
  // Screen y grows upwards, so the band hangs from the top edge: with a top of 900 and a band of
  // 25, the panel spans 875 to 900.
  const platform::Rect frame = platform::Rect::make(region->minX, screen.frame.maxY() - *band, width, *band);
  cover.setFrame(frame, false);
  placeCover(frame, screen);
  if (view_) {
    view_->setFrame(platform::Rect::make(0, 0, width, *band));
    // Set on each show because the panel is reused and may have been built for a screen with
    // another scale.
    view_->layer().contentsScale = scale;
  }
  packed_->forgetFootFade();
  if (view_) {
    // A reused view may still carry a fade from its last use; the mask is rebuilt only if there
    // was one to remove.
    const bool hadFootFade = view_->footFade.has_value();
    view_->footFade.reset();
    if (hadFootFade) view_->updateFootMask();
    view_->layer().contents = picture;
  }
  solidBarPause_->resumeAfterSolidBar();
  // The panel asks for a Space repair itself when it comes up from hidden.
  cover.orderFrontRegardless();
  copyWindows_->hide();
  shield_->markNotShowing();
  // From here the cover counts as shown: replan and coverMouseUp do nothing useful without this
  // region, and hidePrimaryPanel clears it.
  shownRegion_ = *region;
  lastInputs_ = inputs;
  packed_->forget();
  watches_->stopBatteryWatch();
  watches_->noteStoreStamp();
  watches_->startStoreWatch();
  return CoverShowResult::shown(*region);
}

CoverShowResult DodiRerCoverController::replan(const CoverPlanInputs& inputs, bool keepCurrentOnRefusal) {
  // A replan never puts up a cover that is not already showing.
  if (!shownRegion_) return CoverShowResult::refused(CoverRefusal::barNotOnScreen());
  // Drops the finished picture but not the fill's memo of the wallpaper band, so an unchanged
  // photograph is not decoded again.
  fill_.clearCache();
  const CoverShowResult result = show(inputs);
  const CoverRefusal* refusal = result.asRefused();
  if (!refusal) return result;
  // Tested before keepCurrentOnRefusal, so a missing bar never leads to a full hide here,
  // whichever way the caller set the flag.
  if (refusal->kind == CoverRefusal::Kind::barNotOnScreen) {
    // The bar comes back with the desktop; keep the cover to show it again then.
    solidBarPause_->suspendForSolidBar("bar left the screen");
    return result;
  }
  if (!keepCurrentOnRefusal) hide();
  return result;
}

// The full takedown: it also ends a solid-bar pause and hides the shield, which hidePrimaryPanel
// leaves to its callers. The default caller location ends up in the log line.
void DodiRerCoverController::hide(std::source_location caller) {
  solidBarPause_->resumeAfterSolidBar();
  hidePrimaryPanel("hide from " + LogText::callerSite(caller));
  shield_->hide();
}

void DodiRerCoverController::hidePrimaryPanelPreservingOverflowShield(std::source_location caller) {
  hidePrimaryPanel("hidePrimary from " + LogText::callerSite(caller));
}

// Safe to reach with no panel built. The panel is ordered out but kept, so the next show reuses it
// through ensurePanel.
void DodiRerCoverController::hidePrimaryPanel(const std::string& site) {
  // Read before anything is torn down, as the log line has to describe the state being left.
  const bool wasVisible = panel_ && panel_->isVisible();
  DodiRerDiag::line("TAKEDOWN " + site + "  wasVisible " + (wasVisible ? "true" : "false") + "  tight " +
                    (packed_->state() ? "true" : "false"));
  ++takedowns_;
  // Runs while the shown region, the last inputs and the packed state are still in place; they are
  // cleared further down.
  if (hooks.onTakedown) hooks.onTakedown();
  if (panel_) panel_->orderOut();
  away_->takeDown();
  copyWindows_->hide();
  displays_->endMainScreenGone();
  shownRegion_.reset();
  lastInputs_.reset();
  packed_->forget();
  copyPhotos_->forgetAll();
  copyPhotos_->startNewGeneration();
  watches_->stop();
}

// Builds the panel and its view on first use; later calls only match the colour to the screen. The
// one-point sizes are placeholders that show replaces with the real frame.
DodiRerCoverPanel& DodiRerCoverController::ensurePanel(const platform::Screen& screen) {
  if (panel_) {
    BarLookup::matchColour(*panel_, screen);
    return *panel_;
  }
  auto made =
      std::make_unique<DodiRerCoverPanel>(platform::Rect::make(0, 0, 1, 1), platform::WindowStyle::nonactivatingPanel);
  made->setOpaque(false);
  made->setBackgroundColor(platform::DynamicColor(platform::Color::clear()));
  BarLookup::matchColour(*made, screen);
  made->setLevel(cover::kBarPanelLevel);
  made->setIgnoresMouseEvents(false);
  // The cover has to stay up while other applications are active.
  made->setHidesOnDeactivate(false);
  made->setBecomesKeyOnlyIfNeeded(true);
  made->setHasShadow(false);
  made->setCollectionBehavior(cover::kBarPanelCollection);

  auto content = std::make_unique<DodiRerCoverView>(platform::Rect::make(0, 0, 1, 1));
  content->setWantsLayer(true);
  // Keeps the picture unstretched against the top edge, where its first pixel row belongs.
  content->layer().contentsGravity = platform::ContentsGravity::top;
  content->layer().contentsScale = screen.backingScaleFactor;
  content->setToolTip(cover::kBarPanelToolTip);
  // The view's callbacks hold the controller weakly, so a click arriving after it is gone is
  // ignored.
  platform::WeakRef<DodiRerCoverController> weak(this);
  content->onMouseDown = [weak](platform::Point point, bool rightClick) {
    if (auto* self = weak.get()) self->coverMouseDown(point, rightClick);
  };
  content->onMouseUp = [weak](platform::Point point, bool rightClick) {
    if (auto* self = weak.get()) self->coverMouseUp(point, rightClick);
  };
  // The panel owns the view from here; view_ is a plain pointer that is valid as long as panel_
  // holds this panel.
  DodiRerCoverView& contentView = static_cast<DodiRerCoverView&>(made->setContentView(std::move(content)));

  fillers_->start();
  panel_ = std::move(made);
  view_ = &contentView;
  watches_->installModeObserver();
  return *panel_;
}

void DodiRerCoverController::coverMouseDown(platform::Point point, bool rightClick) {
  colourLooks_->lookAfterClickWithGreyUp();
  clickShift_ = {};
  // A press on a drawn glyph goes to that glyph alone; the general click hook runs only when none
  // is found at this x.
  if (const auto id = drawnGlyph(point.x)) {
    if (hooks.onTightClicked) hooks.onTightClicked(*id, rightClick);
    return;
  }
  if (hooks.onClicked) hooks.onClicked();
}

void DodiRerCoverController::coverMouseUp(platform::Point point, bool rightClick) {
  if (!shownRegion_ || !packed_->state() || !hooks.onTightReleased) return;
  std::optional<std::string> id;
  // The point is compared with the panel's frame, so it is in screen coordinates. A release
  // outside the panel is still reported, with no id, so the owner learns that the press ended.
  if (panel_ && mouseInRect(point, panel_->frame())) id = drawnGlyph(point.x);
  hooks.onTightReleased(id, rightClick);
}
