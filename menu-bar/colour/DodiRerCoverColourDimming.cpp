// The cover's bright and dimmed pictures: which bars the system draws dimmed, the variant a
// bar wants, and the one look per display that learns whether its grey inactive bar darkens
// the cover's photo.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/DodiRerActiveBar.h"
#include "menu-bar/colour/DodiRerBarColourMemoryLogic.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"

#include <algorithm>

namespace {

using platform::ImageRef;

constexpr double kProbeWait = 0.5;
constexpr double kRevealSettle = 0.8;
constexpr double kStripWidthPt = 8;
constexpr double kStripHeightPt = 4;
// A photo whose brightest channel is below this is not judged: greyBarDarkens() asks for red and
// blue to drop by at least 13, and a channel at 10 has no room for that.
constexpr int kDarkFloor = 20;

// Maps a variant to the cover's stored picture. The result may be null, which means that variant
// has not been built. It is a reference into the cover or to `fallback`, so both must outlive its
// use.
const ImageRef& picked(DodiRerBarDimLogic::Variant variant, const DodiRerCoverController& cover,
                       const ImageRef& fallback) {
  using enum DodiRerBarDimLogic::Variant;
  switch (variant) {
    case shownDimRevealed:
      return cover.tightShownDimRevealed;
    case dimRevealed:
      return cover.tightDimRevealed;
    case shownDim:
      return cover.tightShownDim;
    case dim:
      return cover.tightDim;
    case shownRevealed:
      return cover.tightShownRevealed;
    case revealed:
      return cover.tightRevealed;
    case base:
      break;
  }
  return fallback;
}

}  // namespace

// Gathers the facts in order of rank: a running prediction, then the window server's active bar,
// then the screen that holds our buttons. A lower source is asked only when those above it give no
// answer. A single screen is not dimmed.
bool DodiRerCoverController::barIsDimmed(const platform::Screen& screen) const {
  DodiRerBarDimLogic::DimFacts facts;
  facts.screens = platform::Screens::all().size();
  if (facts.screens < 2) return false;
  facts.screen = displayID(screen);
  if (predictedActiveBar)
    facts.prediction = DodiRerBarDimLogic::Prediction{predictedActiveBar->id, predictedActiveBar->until};
  facts.now = platform::Clock::now();
  // The time is compared as well, because an ended prediction stays stored until its follow-up
  // runs: it ends after 1.6 s and is cleared at about 1.65 s.
  const bool predicted = facts.prediction && facts.prediction->until > facts.now;
  if (!predicted) facts.activeBar = DodiRerActiveBar::displayID();
  if (!predicted && !facts.activeBar && activeBarScreen) {
    if (const auto buttons = activeBarScreen()) {
      // The same display object: same number and frame.
      facts.buttonsOnThisScreen = buttons->number == screen.number && buttons->frame == screen.frame;
    }
  }
  return DodiRerBarDimLogic::dimmed(facts);
}

// A display that has not been looked at yet gives false, the same as one found not to darken, so
// its photo stays undarkened until lookIfGreyBarDims() has a verdict.
bool DodiRerCoverController::darkensWhenDimmed(const std::optional<platform::Screen>& screen) const {
  if (currentMode() != BarMode::dark || !screen) return false;
  const auto id = displayID(*screen);
  if (!id) return false;
  const auto verdict = greyBarDims.find(*id);
  return verdict != greyBarDims.end() && verdict->second;
}

// Goes through the wanted variants and takes the first that exists, so a missing one falls back to
// the next and at last to the bright picture. The taller tightShownBright, when there is one,
// stands in for `bright`.
ImageRef DodiRerCoverController::barPicture(const ImageRef& bright, const platform::Screen& on) const {
  const ImageRef& base = tightShownBright ? tightShownBright : bright;
  for (const auto variant : DodiRerBarDimLogic::variantsTried(barIsDimmed(on), revealPictureWanted(on))) {
    if (const ImageRef& picture = picked(variant, *this, base)) return picture;
  }
  return base;
}

void DodiRerCoverController::redrawBrightness() {
  // Comes before the guards, so it also runs when the cover is hidden or has no picture.
  swapCopyBrightness();
  if (!tight || !panel || !panel->isVisible() || fullScreenBar_->coverShown() || !tightBright) return;
  const platform::Rect frame = panel->frame();
  // The first screen that the panel's frame touches decides the variant. A panel that touches none
  // keeps the picture it has.
  for (const auto& screen : platform::Screens::all()) {
    if (!screen.frame.intersects(frame)) continue;
    if (view) view->layer().contents = barPicture(tightBright, screen);
    return;
  }
}

// Compares a small strip of the real bar just left of the panel, taken after a wait, with the left
// end of the photo the cover was built on. The verdict goes into greyBarDims, where
// darkensWhenDimmed() reads it. It must be called while this bar is dimmed, or it returns without
// looking.
void DodiRerCoverController::lookIfGreyBarDims() {
  if (currentMode() != BarMode::dark) return;
  if (!panel || !panel->isVisible() || !tight || mainScreenGone()) return;
  const platform::Screen screen = tight->inputs.screen;
  const auto id = displayID(screen);
  if (!id || !barIsDimmed(screen)) return;
  if (!tightBackground || !tightBright) return;
  if (greyBarDims.contains(*id)) return;
  const platform::Date now = platform::Clock::now();
  // A revealed desktop can darken the bar as well. Within 0.8 s of such a change, or with a photo
  // taken under it, that darkening could be mistaken for the grey bar's.
  if (desktopRevealed || now - revealChangedAt < kRevealSettle || tightShotRevealed) return;
  if (!platform::ScreenCapture::preflightAccess()) return;
  const auto background = DodiRerBarMeasure::midRowMedianRGB(tightBackground);
  if (!background || background->size() < 3 ||
      std::max({(*background)[0], (*background)[1], (*background)[2]}) < kDarkFloor)
    return;
  // The strip must lie on this screen: with the screen starting at 0 and the panel at 5, it would
  // begin at -3, so no look is made.
  if (panel->frame().minX() - kStripWidthPt < screen.frame.minX()) return;

  const ImageRef bright = tightBright;
  const ImageRef photo = tightBackground;
  const DisplayID display = *id;
  // Whether what the photo would judge still stands after a wait.
  const auto stillSo = [bright, screen](const DodiRerCoverController& cover) {
    // Asked both before the strip is photographed and after it arrives. Once the cover has a new
    // bright picture, the photo held here is outdated and its comparison must not be stored.
    return cover.panel && cover.panel->isVisible() && cover.barIsDimmed(screen) && cover.tightBright == bright &&
           !cover.desktopRevealed && platform::Clock::now() - cover.revealChangedAt >= kRevealSettle;
  };
  platform::MainQueue::asyncAfter(
      kProbeWait, [weak = platform::WeakRef<DodiRerCoverController>(this), bright, photo, screen, display, stillSo] {
        DodiRerCoverController* cover = weak.get();
        if (!cover || !stillSo(*cover)) return;
        const auto screens = platform::Screens::all();
        // Screen frames count upwards while the capture rectangle counts down from the first
        // screen's top. With that top at 900, a screen whose upper edge is at 700 has its strip at
        // y = 200.
        const double top = screens.empty() ? screen.frame.maxY() : screens.front().frame.maxY();
        const platform::Rect strip = platform::Rect::make(cover->panel->frame().minX() - kStripWidthPt,
                                                          top - screen.frame.maxY(), kStripWidthPt, kStripHeightPt);
        cover->capture.set(strip, screen, cover->captureExcludingCoverPanels(), false,
                           [weak, bright, photo, display, stillSo](DodiRerCapture::SetResult result) {
                             DodiRerCoverController* cover = weak.get();
                             if (!cover || !result) return;
                             const auto bar = DodiRerBarMeasure::midLeftRGB(result->background);
                             // The crop is limited to the photo's own size, so a photo smaller
                             // than 16 x 8 pixels is not read past its edge.
                             const auto own = DodiRerBarMeasure::midLeftRGB(
                                 photo->cropped(0, 0, std::min(photo->width(), 16), std::min(photo->height(), 8)));
                             if (!bar || !own || bar->size() < 3 || own->size() < 3) return;
                             if (!stillSo(*cover)) return;
                             const bool darkens = DodiRerBarDimLogic::greyBarDarkens(*own, *bar);
                             DodiRerDiag::line("COVER bar on display " + std::to_string(display) +
                                               ", inactive: " + DodiRerBarColourMemoryLogic::text(*bar) +
                                               " beside the cover, " + DodiRerBarColourMemoryLogic::text(*own) +
                                               " in its photo - " + (darkens ? "dims" : "does not dim"));
                             // Stored for either outcome: a false verdict also makes the
                             // contains() check above end later looks at this display.
                             cover->greyBarDims[display] = darkens;
                             if (!darkens) return;
                             // The dimmed pictures were built while the verdict still counted as
                             // false, so they are made again with the bar darkened. The taller one
                             // is dropped rather than rebuilt, and barPicture() then passes over
                             // it.
                             cover->tightDim = DodiRerBarPicture::dimmedGlyphs(bright, photo, true);
                             cover->tightDimBackground = DodiRerBarPicture::darkenedBar(photo);
                             cover->tightShownDim.reset();
                             cover->refreshMirrors();
                           });
      });
}
