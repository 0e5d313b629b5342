// The colour look of the copies: the bar under each picked copy is photographed with our
// panels left out, and the desktop picture alone at the same place. From the bar's, the copy's
// and the main bar's colours it learns whether the system draws its grey bar there and
// corrects a copy that shows another colour than its bar.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "platform/Clock.h"

namespace {

using DodiRerCoverLooksLogic::colourText;
using DodiRerCoverLooksLogic::coloursDiffer;
using RGB = DodiRerBarMeasure::RGB;

std::string onDisplay(std::uint32_t id) { return "MIRROR colour look on display " + std::to_string(id); }

}  // namespace

// State of one pass over the picked copies, shared by the asynchronous steps and kept alive by
// their callbacks. `next` is the index of the pick to take next; `top` turns bottom-up screen
// coordinates into top-down capture ones.
struct DodiRerCoverController::CopyLook {
  std::vector<CopyPick> picks;
  RGB coverColour;
  std::size_t next = 0;
  double top = 0;
};

// Starts a pass and returns before the photos are in. An empty list of picks goes straight through
// copyLookNext, which then just clears colourCheckInFlight.
void DodiRerCoverController::lookAtCopyColours(std::vector<CopyPick> picks, RGB coverColour) {
  auto look = std::make_shared<CopyLook>();
  look->picks = std::move(picks);
  look->coverColour = std::move(coverColour);
  const auto screens = platform::Screens::all();
  look->top = screens.empty() ? 0 : screens.front().frame.maxY();
  copyLookNext(look);
}

// Takes the picks strictly one after another: it asks for one photo and returns, and every outcome
// of copyBarSeen and copyColoursSeen must come back here, directly or through `goOn`. A new path
// that forgets to do so ends the pass early and leaves colourCheckInFlight set. `next` moves on
// before the capture, so coming back never repeats a pick.
void DodiRerCoverController::copyLookNext(const std::shared_ptr<CopyLook>& look) {
  while (look->next < look->picks.size()) {
    const CopyPick pick = look->picks[look->next++];
    const auto mirror = mirrors.find(pick.id);
    // A copy that shows nothing has no colour to compare. This also passes over copies that
    // holdCopyForFirstPhoto keeps at alpha 0.
    if (mirror == mirrors.end() || !mirror->second.panel || !mirror->second.panel->isVisible() ||
        !(mirror->second.panel->alphaValue() > 0))
      continue;
    DodiRerCoverPanel* copyPanel = mirror->second.panel.get();
    DodiRerCoverView* copyView = mirror->second.view;
    // The y axis is flipped here: with `top` at 1080, a bar whose upper edge is at 900 starts at
    // capture y 180. At most 24 pt from the bar's left end are photographed.
    const platform::Rect strip = platform::Rect::make(pick.frame.minX(), look->top - pick.frame.maxY(),
                                                      std::min(24.0, pick.frame.width()), pick.frame.height());
    std::vector<std::uint32_t> excluding = captureExcludingCoverPanels();
    // Every copy's panel is left out, not just this one's, in addition to the windows
    // captureExcludingCoverPanels gives.
    for (const auto& [id, each] : mirrors) {
      if (each.panel) excluding.push_back(each.panel->windowNumber());
    }
    capture.set(strip, pick.screen, excluding, false,
                [weak = platform::WeakRef<DodiRerCoverController>(this), look, pick, strip, copyPanel,
                 copyView](DodiRerCapture::SetResult result) {
                  if (auto* self = weak.get()) self->copyBarSeen(look, pick, strip, copyPanel, copyView, result);
                });
    return;
  }
  colourCheckInFlight = false;
}

// Second step for one pick: reads the bar's colour from the photo, then the colour the copy shows,
// and asks for the desktop picture of the same strip. When either colour can't be read the pick is
// given up and the pass goes on.
void DodiRerCoverController::copyBarSeen(const std::shared_ptr<CopyLook>& look, const CopyPick& pick,
                                         const platform::Rect& strip, const DodiRerCoverPanel* copyPanel,
                                         const DodiRerCoverView* copyView, const DodiRerCapture::SetResult& result) {
  const auto bar = result ? DodiRerBarMeasure::midLeftRGB(result->background) : std::nullopt;
  if (!bar) {
    DodiRerDiag::line(onDisplay(pick.id) + " FAILED - no photo of its bar");
    return copyLookNext(look);
  }
  const auto mirror = mirrors.find(pick.id);
  // The copy may have been replaced while the photo was taken. The panel pointer from before the
  // photo is only compared, and copyView is read only after this check has passed.
  if (mirror == mirrors.end() || mirror->second.panel.get() != copyPanel) {
    DodiRerDiag::line(onDisplay(pick.id) + " dropped - that copy was taken down meanwhile");
    return copyLookNext(look);
  }
  // What the layer holds now comes first, because the copy may have been repainted since it was
  // picked; the picture noted in the pick is the fallback.
  const platform::ImageRef shownNow = copyView ? copyView->layer().contents : nullptr;
  const auto shown = DodiRerBarMeasure::midLeftRGB(shownNow ? shownNow : pick.shown);
  if (!shown) return copyLookNext(look);
  capture.desktopOnly(strip, pick.screen,
                      [weak = platform::WeakRef<DodiRerCoverController>(this), look, pick, bar = *bar,
                       shown = *shown](const platform::ImageRef& desktop) {
                        if (auto* self = weak.get()) self->copyColoursSeen(look, pick, bar, shown, desktop);
                      });
}

// Last step for one pick, in three stages whose order matters: first the grey bar is noted or
// cleared, then this bar is compared with the main one, and last the copy is compared with its own
// bar. The last stage uses `offMain` from the second to choose between dropping the copy's own
// picture and correcting it.
void DodiRerCoverController::copyColoursSeen(const std::shared_ptr<CopyLook>& look, const CopyPick& pick,
                                             const RGB& bar, const RGB& shown, const platform::ImageRef& desktopPhoto) {
  const DisplayID id = pick.id;
  const platform::Date now = platform::Clock::now();
  const auto desktop = DodiRerBarMeasure::midLeftRGB(desktopPhoto);
  const bool wasGrey = barOverWallpaper.contains(id);
  if (desktop && coloursDiffer(bar, *desktop)) {
    // The 30 minutes of grey watching start when the first display turns grey. Further displays,
    // or the same one seen grey again, do not prolong them.
    if (barOverWallpaper.empty()) greyWatchEnds = now + 1800;
    auto grey = barOverWallpaper;
    grey.insert(id);
    setBarOverWallpaper(std::move(grey));
    greySeen()[id] = bar;
    if (!wasGrey) {
      DodiRerDiag::line("MIRROR bar on display " + std::to_string(id) + " is not its desktop picture (bar " +
                        colourText(bar) + ", desktop " + colourText(desktop) +
                        ") - macOS's grey bar, watched until it goes");
    }
  } else if (wasGrey) {
    auto grey = barOverWallpaper;
    grey.erase(id);
    setBarOverWallpaper(std::move(grey));
    greySeen().erase(id);
    DodiRerDiag::line("MIRROR bar on display " + std::to_string(id) + " is its desktop picture again (bar " +
                      colourText(bar) + ", desktop " + colourText(desktop) + ")");
  }
  DodiRerDiag::line(onDisplay(id) + ": bar " + colourText(bar) + " copy " + colourText(shown) + " main " +
                    colourText(look->coverColour));
  // The time is noted for every look that gets this far, whether or not the copy matched.
  lookLanded()[id] = now;
  updateRememberedFlatColour(id);

  // The main colour: the bar under the cover itself.
  std::optional<platform::Screen> mainScreen;
  // The main screen is the first one the cover's own panel touches; without a panel there is none,
  // and the comparison with the main bar is skipped.
  for (const auto& screen : platform::Screens::all()) {
    if (panel && screen.frame.intersects(panel->frame())) {
      mainScreen = screen;
      break;
    }
  }
  const auto mainID = mainScreen ? displayID(*mainScreen) : std::nullopt;
  const auto holder = barHolderID();
  std::optional<RGB> reference;
  // The main bar's last photo under the present holder is the preferred reference, since photos
  // are kept per pair of display and holder.
  if (holder && mainID) {
    if (const auto photo = lastBarPhotos.find(BarKey{*mainID, *holder}); photo != lastBarPhotos.end())
      reference = DodiRerBarMeasure::midRowMedianRGB(photo->second.image);
  }
  // The cover colour handed in at the start stands in only if the tight shot was taken on this
  // same main screen; otherwise it would describe another display's bar.
  if (!reference && mainID && mainID == tightShotScreenID) reference = look->coverColour;
  // Without a reference the bar counts as different from the main one, so a copy's own picture is
  // not dropped for lack of evidence.
  bool offMain = true;
  if (reference) {
    offMain = coloursDiffer(bar, *reference);
    barColourDiffers[BarKey{id, *mainID}] = offMain;
    // When the main display is also the holder and this bar has its colours, the holder's photo is
    // filed for this display too. A photo already filed under that pair is kept.
    if (!offMain && holder && *mainID == *holder && id != *holder && !lastBarPhotos.contains(BarKey{id, *holder})) {
      if (const auto held = lastBarPhotos.find(BarKey{*holder, *holder}); held != lastBarPhotos.end()) {
        lastBarPhotos[BarKey{id, *holder}] = held->second;
        DodiRerDiag::line("MIRROR display " + std::to_string(id) + "'s bar is on display " + std::to_string(*holder) +
                          "'s colours - that bar's photo kept for it");
      }
    }
  }

  if (!coloursDiffer(bar, shown)) {
    copyMismatch.erase(id);
    return copyLookNext(look);
  }
  copyMismatch.insert(id);
  const std::string head = "MIRROR colour on display " + std::to_string(id) + ": ";
  // The bar looks like the main one but the copy doesn't, so the copy's own picture is what is
  // off. Removing it before syncMirrors lets the copies be brought up to date without it.
  if (!offMain) {
    DodiRerDiag::line(head + "bar " + colourText(bar) + " back to the main picture - own copy dropped");
    ownMirrorPictures.erase(id);
    syncMirrors();
    return copyLookNext(look);
  }
  // Corrections already tried for this display. The count outlives the pass, which keeps a copy
  // that never matches from being corrected without end.
  const int n = colourReshoots.contains(id) ? colourReshoots[id] : 0;
  const platform::WeakRef<DodiRerCoverController> weak(this);
  const auto goOn = [weak, look] {
    if (auto* self = weak.get()) self->copyLookNext(look);
  };
  // Traced for a copy that stays off: counts 0 and 1 each lead to a correction and become 1 and 2,
  // count 2 logs the stop and becomes 3, and from 3 on the mismatch mark is just cleared in
  // silence.
  switch (DodiRerCoverLooksLogic::copyAction(n)) {
    case DodiRerCoverLooksLogic::CopyAction::lookOrReshoot: {
      // Counted before anything is tried, so an attempt that finds no tight shot or no screen
      // under the panel is used up as well.
      colourReshoots[id] = n + 1;
      // The quick repaint is tried only on the first attempt; a flat bar that is still off at the
      // second one gets a re-shoot.
      if (n == 0 && barPhotosAllFlat(id)) {
        DodiRerDiag::line(head + "bar " + colourText(bar) + " copy " + colourText(shown) +
                          " - a flat bar, repainted by a quick look");
        quickColourLook("copy off its bar's colour", std::set<DisplayID>{id}, goOn);
        return;
      }
      DodiRerDiag::line(head + "bar " + colourText(bar) + " copy " + colourText(shown) +
                        " - re-shooting the copy on its own bar");
      if (tight && panel) {
        for (const auto& screen : platform::Screens::all()) {
          if (!screen.frame.intersects(panel->frame())) continue;
          // Each re-shoot gets a new generation number, raised before the call that receives it.
          // `goOn` is handed along so that the pass resumes when the shoot reports back.
          ++ownMirrorGeneration;
          shootOwnMirror(pick.screen, screen, *tight, ownMirrorGeneration, 0, goOn);
          return;
        }
      }
      return copyLookNext(look);
    }
    case DodiRerCoverLooksLogic::CopyAction::stop:
      colourReshoots[id] = 3;
      DodiRerDiag::line(head + "still bar " + colourText(bar) + " copy " + colourText(shown) + " after 2 re-shoots - stopped");
      copyMismatch.erase(id);
      return copyLookNext(look);
    case DodiRerCoverLooksLogic::CopyAction::ignore:
      copyMismatch.erase(id);
      return copyLookNext(look);
  }
}
