// The colour look of the copies: the bar under each picked copy is photographed with our
// panels left out, and the desktop picture alone at the same place. From the bar's, the copy's
// and the main bar's colours it learns whether the system draws its grey bar there and
// corrects a copy that shows another colour than its bar.

#include "menu-bar/colour/BarColourLooks.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/BarColourMemory.h"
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

// State of one pass over the picks, shared by the capture callbacks so that it lives from one shot
// to the next.
struct BarColourLooks::CopyLook {
  std::vector<CopyPick> picks;
  RGB coverColour;
  std::size_t next = 0;
  double top = 0;
};

void BarColourLooks::lookAtCopyColours(std::vector<CopyPick> picks, RGB coverColour) {
  auto look = std::make_shared<CopyLook>();
  look->picks = std::move(picks);
  look->coverColour = std::move(coverColour);
  const auto screens = platform::Screens::all();
  // The first screen's top edge, from which copyLookNext turns bottom-up screen coordinates into
  // the top-down ones of the capture strip.
  look->top = screens.empty() ? 0 : screens.front().frame.maxY();
  copyLookNext(look);
}

// Starts the shot for one pick and returns; the callbacks call it again for the next. Each way out
// of copyBarSeen and copyColoursSeen must therefore lead back here once, or colourCheckInFlight_
// stays set after the last pick.
void BarColourLooks::copyLookNext(const std::shared_ptr<CopyLook>& look) {
  while (look->next < look->picks.size()) {
    // The index moves on before the shot, so a resumed look goes to the following pick and a
    // failed one is not tried twice in the same pass.
    const CopyPick pick = look->picks[look->next++];
    const auto mirror = needs_.copies.find(pick.id);
    if (mirror == needs_.copies.end() || !mirror->second.panel || !mirror->second.panel->isVisible() ||
        !(mirror->second.panel->alphaValue() > 0))
      continue;
    DodiRerCoverPanel* copyPanel = mirror->second.panel.get();
    DodiRerCoverView* copyView = mirror->second.view;
    // At most 24 points at the bar's left end, over its full height. With a top of 1080, a copy
    // whose upper edge is at 1280 gives y = -200, above the first screen.
    const platform::Rect strip = platform::Rect::make(pick.frame.minX(), look->top - pick.frame.maxY(),
                                                      std::min(24.0, pick.frame.width()), pick.frame.height());
    std::vector<std::uint32_t> excluding = needs_.windowsToExclude();
    // The copies lie over the very bars being measured. Left in the photo, a copy would be
    // compared with itself and no mismatch would show.
    for (const auto& [id, each] : needs_.copies) {
      if (each.panel) excluding.push_back(each.panel->windowNumber());
    }
    needs_.capture.set(strip, pick.screen, excluding, false,
                [weak = platform::WeakRef<BarColourLooks>(this), look, pick, strip, copyPanel,
                 copyView](DodiRerCapture::SetResult result) {
                  if (auto* self = weak.get()) self->copyBarSeen(look, pick, strip, copyPanel, copyView, result);
                });
    return;
  }
  colourCheckInFlight_ = false;
}

void BarColourLooks::copyBarSeen(const std::shared_ptr<CopyLook>& look, const CopyPick& pick,
                                 const platform::Rect& strip, const DodiRerCoverPanel* copyPanel,
                                 const DodiRerCoverView* copyView, const DodiRerCapture::SetResult& result) {
  // Without a colour for the bar there is nothing to compare, so the pick is given up and what is
  // known of its display stays as it was.
  const auto bar = result ? DodiRerBarMeasure::midLeftRGB(result->background) : std::nullopt;
  if (!bar) {
    DodiRerDiag::line(onDisplay(pick.id) + " FAILED - no photo of its bar");
    return copyLookNext(look);
  }
  // The panel and view pointers date from before the shot. The view is read only once the copy is
  // found to have the same panel still.
  const auto mirror = needs_.copies.find(pick.id);
  if (mirror == needs_.copies.end() || mirror->second.panel.get() != copyPanel) {
    DodiRerDiag::line(onDisplay(pick.id) + " dropped - that copy was taken down meanwhile");
    return copyLookNext(look);
  }
  // The copy may have been repainted during the shot, so its present contents count before the
  // picture noted when it was picked.
  const platform::ImageRef shownNow = copyView ? copyView->layer().contents : nullptr;
  const auto shown = DodiRerBarMeasure::midLeftRGB(shownNow ? shownNow : pick.shown);
  if (!shown) return copyLookNext(look);
  needs_.capture.desktopOnly(strip, pick.screen,
                      [weak = platform::WeakRef<BarColourLooks>(this), look, pick, bar = *bar,
                       shown = *shown](const platform::ImageRef& desktop) {
                        if (auto* self = weak.get()) self->copyColoursSeen(look, pick, bar, shown, desktop);
                      });
}

// Settles three questions in order: whether the bar is grey (bar against desktop), whether it
// differs from the main bar (bar against reference), and whether the copy is wrong (bar against
// shown). The last one's remedy depends on the second.
void BarColourLooks::copyColoursSeen(const std::shared_ptr<CopyLook>& look, const CopyPick& pick,
                                     const RGB& bar, const RGB& shown, const platform::ImageRef& desktopPhoto) {
  const DisplayID id = pick.id;
  const platform::Date now = platform::Clock::now();
  const auto desktop = DodiRerBarMeasure::midLeftRGB(desktopPhoto);
  const bool wasGrey = barOverWallpaper_.contains(id);
  if (desktop && coloursDiffer(bar, *desktop)) {
    // The 1800 seconds start when the first bar turns grey. A second display turning grey later
    // does not extend them.
    if (barOverWallpaper_.empty()) greyWatchEnds_ = now + 1800;
    auto grey = barOverWallpaper_;
    grey.insert(id);
    setBarOverWallpaper(std::move(grey));
    // Written on each grey sighting, not just the first, so the remembered grey follows the bar's
    // present shade.
    needs_.memory.greySeen()[id] = bar;
    if (!wasGrey) {
      DodiRerDiag::line("MIRROR bar on display " + std::to_string(id) + " is not its desktop picture (bar " +
                        colourText(bar) + ", desktop " + colourText(desktop) +
                        ") - macOS's grey bar, watched until it goes");
    }
  } else if (wasGrey) {
    auto grey = barOverWallpaper_;
    grey.erase(id);
    setBarOverWallpaper(std::move(grey));
    needs_.memory.greySeen().erase(id);
    DodiRerDiag::line("MIRROR bar on display " + std::to_string(id) + " is its desktop picture again (bar " +
                      colourText(bar) + ", desktop " + colourText(desktop) + ")");
  }
  DodiRerDiag::line(onDisplay(id) + ": bar " + colourText(bar) + " copy " + colourText(shown) + " main " +
                    colourText(look->coverColour));
  needs_.memory.lookLanded()[id] = now;
  needs_.memory.updateRememberedFlatColour(id);

  // The main colour: the bar under the cover itself.
  std::optional<platform::Screen> mainScreen;
  const DodiRerCoverPanel* const panel = needs_.coverPanel();
  for (const auto& screen : platform::Screens::all()) {
    if (panel && screen.frame.intersects(panel->frame())) {
      mainScreen = screen;
      break;
    }
  }
  const auto mainID = mainScreen ? needs_.displayID(*mainScreen) : std::nullopt;
  const auto holder = needs_.barHolderID();
  // The kept photo of the main bar under the present holder comes first. The cover's own colour
  // stands in only if the packed photograph was shot on the cover's display; from another display
  // it would describe another bar.
  std::optional<RGB> reference;
  if (holder && mainID) {
    if (const auto photo = needs_.barPhotos.find(BarKey{*mainID, *holder}); photo != needs_.barPhotos.end())
      reference = DodiRerBarMeasure::midRowMedianRGB(photo->second.image);
  }
  if (!reference && mainID && mainID == needs_.packedShotScreen()) reference = look->coverColour;
  // With no reference the bar counts as different from the main one, so the copy is corrected on
  // its own bar and not sent back to the main picture.
  bool offMain = true;
  if (reference) {
    offMain = coloursDiffer(bar, *reference);
    // mainID is set whenever reference is, as both ways of getting a reference require it.
    barColourDiffers_[BarKey{id, *mainID}] = offMain;
    // A bar in the main bar's colours can borrow that bar's photo, but only while the cover sits
    // on the holder and this display has no photo of its own under it.
    if (!offMain && holder && *mainID == *holder && id != *holder && !needs_.barPhotos.contains(BarKey{id, *holder})) {
      if (const auto held = needs_.barPhotos.find(BarKey{*holder, *holder}); held != needs_.barPhotos.end()) {
        needs_.keepBarPhoto(BarKey{id, *holder}, held->second);
        DodiRerDiag::line("MIRROR display " + std::to_string(id) + "'s bar is on display " + std::to_string(*holder) +
                          "'s colours - that bar's photo kept for it");
      }
    }
  }

  if (!coloursDiffer(bar, shown)) {
    copyMismatch_.erase(id);
    return copyLookNext(look);
  }
  copyMismatch_.insert(id);
  const std::string head = "MIRROR colour on display " + std::to_string(id) + ": ";
  // The bar has the main colour and the copy does not, so the copy's own picture is what is out of
  // date; dropping it is enough and no re-shoot is counted.
  if (!offMain) {
    DodiRerDiag::line(head + "bar " + colourText(bar) + " back to the main picture - own copy dropped");
    needs_.dropOwnCopyPicture(id);
    return copyLookNext(look);
  }
  const int n = colourReshoots_.contains(id) ? colourReshoots_[id] : 0;
  const platform::WeakRef<BarColourLooks> weak(this);
  // Passed on as the `done` of the slower remedies, so the next pick waits until this copy has
  // been dealt with.
  const auto goOn = [weak, look] {
    if (auto* self = weak.get()) self->copyLookNext(look);
  };
  switch (DodiRerCoverLooksLogic::copyAction(n)) {
    case DodiRerCoverLooksLogic::CopyAction::lookOrReshoot: {
      colourReshoots_[id] = n + 1;
      // The first try on a flat bar needs just one fast shot of this display. Later tries, and
      // bars that are not flat, go through reshootCopy.
      if (n == 0 && barPhotosAllFlat(id)) {
        DodiRerDiag::line(head + "bar " + colourText(bar) + " copy " + colourText(shown) +
                          " - a flat bar, repainted by a quick look");
        quickColourLook("copy off its bar's colour", std::set<DisplayID>{id}, goOn);
        return;
      }
      DodiRerDiag::line(head + "bar " + colourText(bar) + " copy " + colourText(shown) +
                        " - re-shooting the copy on its own bar");
      const DodiRerCoverPanel* const coverPanel = needs_.coverPanel();
      if (needs_.packedCoverUp() && coverPanel) {
        for (const auto& screen : platform::Screens::all()) {
          if (!screen.frame.intersects(coverPanel->frame())) continue;
          needs_.reshootCopy(pick.screen, screen, goOn);
          return;
        }
      }
      return copyLookNext(look);
    }
    case DodiRerCoverLooksLogic::CopyAction::stop:
      // Holds the count at 3 from here on; lookAfterActivation clears it. The mismatch mark goes
      // too, since nothing more is tried for this copy.
      colourReshoots_[id] = 3;
      DodiRerDiag::line(head + "still bar " + colourText(bar) + " copy " + colourText(shown) + " after 2 re-shoots - stopped");
      copyMismatch_.erase(id);
      return copyLookNext(look);
    case DodiRerCoverLooksLogic::CopyAction::ignore:
      copyMismatch_.erase(id);
      return copyLookNext(look);
  }
}
