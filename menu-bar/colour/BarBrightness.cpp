// Which bars the system draws dimmed, the variant a bar wants, and the one look per display
// that learns whether its grey inactive bar darkens the cover's photo.

#include "menu-bar/colour/BarBrightness.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/colour/DodiRerActiveBar.h"
#include "menu-bar/colour/DodiRerBarColourMemoryLogic.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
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
constexpr int kDarkFloor = 20;

}  // namespace

BarBrightness::BarBrightness(Needs needs) : needs_(std::move(needs)) {}

// Tests for a null panel first. Callers rely on this before they dereference coverPanel()
// themselves.
bool BarBrightness::coverVisible() const {
  const DodiRerCoverPanel* panel = needs_.coverPanel();
  return panel && panel->isVisible();
}

// Gathers the facts and leaves the verdict to DodiRerBarDimLogic. Each source is asked only when
// the better one has no answer: a live prediction, then the window server, then the screen holding
// our buttons. A lone display is never dimmed, as no other bar can be active.
bool BarBrightness::barIsDimmed(const platform::Screen& screen) const {
  DodiRerBarDimLogic::DimFacts facts;
  facts.screens = platform::Screens::all().size();
  if (facts.screens < 2) return false;
  facts.screen = needs_.displayID(screen);
  if (predictedActiveBar_)
    facts.prediction = DodiRerBarDimLogic::Prediction{predictedActiveBar_->id, predictedActiveBar_->until};
  // An expired prediction is still passed on in the facts, so the time goes with it; here it only
  // stops counting as a reason to skip the other sources.
  facts.now = platform::Clock::now();
  const bool predicted = facts.prediction && facts.prediction->until > facts.now;
  if (!predicted) facts.activeBar = DodiRerActiveBar::displayID();
  if (!predicted && !facts.activeBar) {
    if (const auto buttons = needs_.activeBarScreen()) {
      // The same display object: same number and frame.
      facts.buttonsOnThisScreen = buttons->number == screen.number && buttons->frame == screen.frame;
    }
  }
  return DodiRerBarDimLogic::dimmed(facts);
}

// A display that has not been looked at yet answers false, just like one whose grey was found not
// to darken. On a bar that is not dark the learned verdict is ignored, not erased.
bool BarBrightness::darkensWhenDimmed(const std::optional<platform::Screen>& screen) const {
  if (!needs_.darkBar() || !screen) return false;
  const auto id = needs_.displayID(*screen);
  if (!id) return false;
  const auto verdict = greyBarDims_.find(*id);
  return verdict != greyBarDims_.end() && verdict->second;
}

// A picture already photographed under the revealed desktop has that effect in it, so it needs no
// variant. An effect not yet learned for this key counts as none.
bool BarBrightness::revealPictureWanted(const platform::Screen& screen) const {
  if (!desktopRevealed_ || needs_.shotRevealed()) return false;
  const auto found = revealDarkens_.find(revealKey(screen));
  return found != revealDarkens_.end() && found->second;
}

void BarBrightness::redrawBrightness() {
  // The copies are swapped before the checks, so they follow the change even when the cover is
  // hidden or has no packed picture.
  needs_.swapCopyBrightness();
  if (!needs_.packedScreen() || !coverVisible() || needs_.fullScreenCoverShown() || !needs_.brightPicture()) return;
  const platform::Rect frame = needs_.coverPanel()->frame();
  for (const auto& screen : platform::Screens::all()) {
    // The first screen touching the cover's frame decides the picture, and the loop stops there.
    if (!screen.frame.intersects(frame)) continue;
    needs_.showPictureFor(screen);
    return;
  }
}

// Runs through the cheap conditions first, waits, takes the photograph and stores the verdict in
// greyBarDims_. A look that is abandoned on the way stores nothing, so a later call can try again.
void BarBrightness::lookIfGreyBarDims() {
  if (!needs_.darkBar()) return;
  const auto packed = needs_.packedScreen();
  if (!coverVisible() || !packed || needs_.mainScreenGone()) return;
  const platform::Screen screen = *packed;
  const auto id = needs_.displayID(screen);
  if (!id || !barIsDimmed(screen)) return;
  const ImageRef bright = needs_.brightPicture();
  const ImageRef photo = needs_.backgroundPicture();
  if (!photo || !bright) return;
  // One verdict per display, whichever way it went; a stored false stops further looks as well.
  if (greyBarDims_.contains(*id)) return;
  const platform::Date now = platform::Clock::now();
  // Both the bar and the photo must show the ordinary desktop, and a reveal that changed less than
  // 0.8 s ago may still be animating.
  if (desktopRevealed_ || now - revealChangedAt_ < kRevealSettle || needs_.shotRevealed()) return;
  if (!platform::ScreenCapture::preflightAccess()) return;
  // When even the brightest channel is below 20, a darker grey could hardly be told from the
  // photo, so nothing is learned from it.
  const auto background = DodiRerBarMeasure::midRowMedianRGB(photo);
  if (!background || background->size() < 3 ||
      std::max({(*background)[0], (*background)[1], (*background)[2]}) < kDarkFloor)
    return;
  // The sample lies directly left of the cover. With the cover at 1205 on a screen starting at
  // 1200 there is no room for its 8 points.
  if (needs_.coverPanel()->frame().minX() - kStripWidthPt < screen.frame.minX()) return;

  const DisplayID display = *id;
  // Whether what the photo would judge still stands after a wait.
  const auto stillSo = [bright, screen](const BarBrightness& brightness) {
    // Checked after the wait and again after the capture, as either may outlast a click, a new
    // picture or a reveal. The picture comparison ties the verdict to the photo it is judged
    // against.
    return brightness.coverVisible() && brightness.barIsDimmed(screen) &&
           brightness.needs_.brightPicture() == bright && !brightness.desktopRevealed_ &&
           platform::Clock::now() - brightness.revealChangedAt_ >= kRevealSettle;
  };
  platform::MainQueue::asyncAfter(
      kProbeWait, [weak = platform::WeakRef<BarBrightness>(this), bright, photo, screen, display, stillSo] {
        BarBrightness* brightness = weak.get();
        if (!brightness || !stillSo(*brightness)) return;
        const auto screens = platform::Screens::all();
        // Capture rectangles count y downwards from the first screen's top edge, while screen
        // frames count it upwards. With that edge at 1080, a screen whose top is at 900 has its
        // strip at y 180.
        const double top = screens.empty() ? screen.frame.maxY() : screens.front().frame.maxY();
        const platform::Rect strip =
            platform::Rect::make(brightness->needs_.coverPanel()->frame().minX() - kStripWidthPt,
                                 top - screen.frame.maxY(), kStripWidthPt, kStripHeightPt);
        brightness->needs_.capture.set(
            strip, screen, brightness->needs_.windowsToExclude(), false,
            [weak, bright, photo, display, stillSo](DodiRerCapture::SetResult result) {
              // The capture answers later, so the object is looked up afresh instead of being kept
              // alive by the callback.
              BarBrightness* brightness = weak.get();
              if (!brightness || !result) return;
              const auto bar = DodiRerBarMeasure::midLeftRGB(result->background);
              // The cover's own side of the comparison is the top left 16 by 8 pixels of its
              // photo, cut down when the picture is smaller.
              const auto own = DodiRerBarMeasure::midLeftRGB(
                  photo->cropped(0, 0, std::min(photo->width(), 16), std::min(photo->height(), 8)));
              if (!bar || !own || bar->size() < 3 || own->size() < 3) return;
              if (!stillSo(*brightness)) return;
              const bool darkens = DodiRerBarDimLogic::greyBarDarkens(*own, *bar);
              DodiRerDiag::line("COVER bar on display " + std::to_string(display) + ", inactive: " +
                                DodiRerBarColourMemoryLogic::text(*bar) + " beside the cover, " +
                                DodiRerBarColourMemoryLogic::text(*own) + " in its photo - " +
                                (darkens ? "dims" : "does not dim"));
              // Stored before the cover is asked for the dimmed picture, so darkensWhenDimmed
              // already answers true during that call.
              brightness->greyBarDims_[display] = darkens;
              if (!darkens) return;
              brightness->needs_.dimOnDarkenedBar(bright, photo);
            });
      });
}

// The colour is measured anew on each call, so the key can change with the background picture.
// Without a picture the grey test gets no colour.
std::string BarBrightness::revealKey(const platform::Screen& screen) const {
  std::optional<std::vector<int>> colour;
  if (const ImageRef background = needs_.backgroundPicture())
    colour = DodiRerBarMeasure::midRowMedianRGB(background);
  return DodiRerBarDimLogic::revealKey(needs_.displayID(screen), needs_.darkBar(), needs_.onMacOSGrey(screen, colour));
}
