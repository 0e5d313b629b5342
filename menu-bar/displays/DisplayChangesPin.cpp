// Putting the cover, the shield and the copies back on their bars after the displays changed,
// and the state in which the copies carry the hiding while the cover's display lost the bar.

#include "menu-bar/displays/DisplayChanges.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/copies/DodiRerDisplayChangeMath.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Clock.h"
#include "platform/LayerTransaction.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using DisplayID = DisplayChanges::DisplayID;
using platform::Rect;

// Both are seconds. The first sets how long after a take-over the cover's colours may be looked at
// again, the second how long the copies' colours are watched once it ends.
constexpr double kLookAgainAfterPin = 6;
constexpr double kCopyColourWatchSeconds = 20;

std::string idsText(const std::vector<DisplayID>& ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + std::to_string(ids[i]);
  return text + "]";
}

// Each display's frame now; of two screens with one id the first listed wins.
std::map<DisplayID, Rect> currentFrames(
    const std::function<std::optional<DisplayID>(const platform::Screen&)>& displayID) {
  std::map<DisplayID, Rect> frames;
  for (const auto& screen : platform::Screens::all()) {
    if (const auto id = displayID(screen)) frames.try_emplace(*id, screen.frame);
  }
  return frames;
}

// Moves the window to `frame` when it stands elsewhere; answers whether it moved.
bool putBack(platform::Window& window, const Rect& frame) {
  // The frames are compared exactly, and the answer lets callers log real moves only.
  if (window.frame() == frame) return false;
  window.setFrame(frame, false);
  return true;
}

}  // namespace

// The size is kept for pictureFitsItsBar, which later tells whether the picture still suits the
// display.
void DisplayChanges::coverPlaced(platform::Size screenSize) {
  placedScreenSize_ = screenSize;
  endMainScreenGone();
}

void DisplayChanges::endMainScreenGone() {
  // Returning here makes the log line and the colour watch happen once per take-over, though
  // coverPlaced calls this at each placement.
  if (!mainScreenGone_) return;
  mainScreenGone_ = false;
  // Undoes what the take-over in pinToBar did to the panel. Clicks still pass through while the
  // cover is suspended for a solid bar, unless the full-screen cover is shown.
  if (const auto& panel = needs_.coverPanel) {
    panel->setAlphaValue(1);
    panel->setIgnoresMouseEvents(needs_.suspendedForSolidBar() && !needs_.fullScreenCoverShown());
  }
  DodiRerDiag::line("MIRROR cover back on a bar after its screen went - watching the copies' colour");
  needs_.watchCopyColours(kCopyColourWatchSeconds);
}

bool DisplayChanges::pictureFitsItsBar(DisplayID screen) const {
  // Before the first placement there is nothing to compare with, so the answer is no, as it is for
  // a display that is not attached.
  if (!placedScreenSize_) return false;
  for (const auto& each : platform::Screens::all()) {
    if (needs_.displayID(each) != screen) continue;
    // Only the size counts. A display that merely changed position still fits, and pinToBar shifts
    // the cover along with it.
    return each.frame.size.width == placedScreenSize_->width && each.frame.size.height == placedScreenSize_->height;
  }
  return false;
}

void DisplayChanges::pinToBar() {
  using DodiRerDisplayChangeMath::shiftedWithScreen;
  const auto frames = currentFrames(needs_.displayID);
  CopyWindows& copies = needs_.copies;
  const auto& mirrors = copies.windows();
  const auto& mirrorPlaced = copies.placed();
  const auto& mirrorPlanned = copies.planned();
  const auto& panel = needs_.coverPanel;
  const auto& placedFrame = needs_.placedFrame;
  const auto& placedScreen = needs_.placedScreen;
  const auto& frameText = needs_.frameText;

  // Copies: back onto their displays, or down with a display that is gone.
  std::vector<DisplayID> gone;
  // Copies that are hidden or have no recorded placement are left alone, as there is nothing to
  // shift them from.
  for (const auto& [id, mirror] : mirrors) {
    if (!mirror.panel || !mirror.panel->isVisible()) continue;
    const auto placed = mirrorPlaced.find(id);
    if (placed == mirrorPlaced.end()) continue;
    const auto now = frames.find(id);
    if (now == frames.end()) {
      // Collected here and dropped after the loop, because dropping a window changes the map being
      // walked.
      gone.push_back(id);
      continue;
    }
    const Rect moved = shiftedWithScreen(placed->second.frame, placed->second.screen, now->second);
    // The display's present frame is stored with the shifted one, so the next pin measures from
    // here. Storing only the moved frame would apply the same shift again.
    copies.notePlaced(id, cover::Placement{moved, now->second});
    if (auto planned = mirrorPlanned.find(id); planned != mirrorPlanned.end()) {
      copies.notePlanned(id, cover::Placement{shiftedWithScreen(planned->second.frame, planned->second.screen,
                                                                now->second),
                                              now->second});
    }
    const Rect was = mirror.panel->frame();
    if (putBack(*mirror.panel, moved)) {
      DodiRerDiag::line("PIN copy on display " + std::to_string(id) + " moved to " + frameText(was) +
                        " - put back on its bar at " + frameText(moved));
    }
  }
  for (const DisplayID id : gone) {
    DodiRerDiag::line("PIN copy for display " + std::to_string(id) + " - its screen is gone, taken down");
    if (const auto copy = mirrors.find(id); copy != mirrors.end() && copy->second.panel) {
      copy->second.panel->setAlphaValue(0);
      copy->second.panel->orderOut();
    }
    // Only these three: the stand-in and the next sync rewrite the copy's other records.
    copies.dropWindow(id);
    needs_.stopCopyReveal(id);
  }
  { platform::LayerTransaction flush; }

  const std::optional<DisplayID> main = needs_.barHolderID();

  // The shield, on the display that holds the bar.
  OverflowShield& shield = needs_.shield;
  if (shield.panel() && shield.panel()->isVisible() && shield.placedFrame() && shield.placedScreen()) {
    // A copy, not a reference, since notePlaced below replaces the record it is read from.
    const cover::PlacedScreen was = *shield.placedScreen();
    const auto now = frames.find(was.id);
    // The shield follows its display only while that display holds the bar, or while no holder is
    // known. Otherwise it is hidden, not moved to the new main.
    if ((!main || *main == was.id) && now != frames.end()) {
      shield.notePlaced(shiftedWithScreen(*shield.placedFrame(), was.frame, now->second),
                        cover::PlacedScreen{was.id, now->second});
      putBack(*shield.panel(), *shield.placedFrame());
    } else {
      needs_.hideShield();
    }
  }

  if (!panel || !panel->isVisible() || !placedFrame) {
    std::string state = panel ? "visible " + std::string(panel->isVisible() ? "true" : "false") + " alpha " +
                                    needs_.decimalText(panel->alphaValue())
                              : "none";
    DodiRerDiag::line("PIN cover not pinned - panel " + state + "  placed " +
                      (placedFrame ? frameText(*placedFrame) : "none") + "  screen gone " +
                      (mainScreenGone_ ? "true" : "false"));
  } else if (!placedScreen) {
    // Without a known display there is no shift to work out, so the panel simply returns to its
    // last placed frame.
    const Rect was = panel->frame();
    if (putBack(*panel, *placedFrame))
      DodiRerDiag::line("PIN cover moved by macOS to " + frameText(was) + " - put back on the bar");
  } else {
    const DisplayID coverID = placedScreen->id;
    // An unknown main counts as the cover's own, so a brief lack of an answer does not start a
    // take-over.
    const bool holdsBar = !main || *main == coverID;
    const auto coverNow = frames.find(coverID);
    const bool coverPresent = coverNow != frames.end();
    bool done = false;
    if (coverPresent) {
      // placedFrame refers to the cover's own record, so the lines below already read the moved
      // position.
      needs_.movePlacement(shiftedWithScreen(*placedFrame, placedScreen->frame, coverNow->second),
                           cover::PlacedScreen{coverID, coverNow->second});
      const Rect was = panel->frame();
      if (putBack(*panel, *placedFrame)) {
        DodiRerDiag::line("PIN cover moved by macOS to " + frameText(was) + " - put back on the bar at " +
                          frameText(*placedFrame));
        platform::LayerTransaction flush;
      }
      if (holdsBar) {
        coverShownOnItsBar(coverID);
        // Set even when coverShownOnItsBar leaves the picture alone because the size changed: a
        // cover whose display holds the bar never hands over.
        done = true;
      }
    }
    std::vector<DisplayID> survivors;
    for (const auto& [id, mirror] : mirrors) {
      if (frames.contains(id) && mirror.panel && mirror.panel->isVisible()) survivors.push_back(id);
    }
    // Past `done`, holdsBar can be true only with the cover's display absent and no main known. If
    // no copy survives either, nothing could carry the hiding and the state stays as it was.
    if (!done && !mainScreenGone_ && !(holdsBar && survivors.empty())) {
      // The take-over, once per loss of the bar.
      mainScreenGone_ = true;
      // A cover that still fits keeps showing on its own bar, though another display is now main.
      const bool fits = coverPresent && pictureFitsItsBar(coverID);
      DodiRerDiag::line("PIN cover's screen " + std::to_string(coverID) + " " +
                        (holdsBar ? "is gone" : "no longer holds the bar") + " - the copy on display " +
                        idsText(survivors) + " stays until the re-plan" +
                        (fits ? "; the cover stays up on its own bar" : ""));
      if (!fits) {
        // Made transparent, not ordered out, because endMainScreenGone brings it back by alpha
        // alone.
        panel->setAlphaValue(0);
        if (coverPresent && main) copyOnResizedCoverScreen(coverID, *main);
      }
      panel->setIgnoresMouseEvents(true);
      for (const DisplayID id : survivors) {
        if (auto found = mirrors.find(id); found != mirrors.end() && found->second.panel)
          found->second.panel->setIgnoresMouseEvents(true);
      }
      const bool copyOnMain = main && std::ranges::find(survivors, *main) != survivors.end();
      // The copy on the new main is repainted from a photo already held if possible; only when
      // that fails is the bar photographed, starting at attempt 0.
      if (copyOnMain && !repaintCopyOnNewBar(*main, !coverPresent)) photographSurvivorBar(*main, 0);
      if (fits) {
        // Display 1 keeps its cover while display 2 becomes main: a picture shot under main 1 has
        // the colours of a bar that was main, so it is repainted first, then shown, then
        // photographed anew. A picture already shot under main 2 is just shown.
        const auto& shotMain = needs_.packed.shot().mainID;
        if (needs_.packed.state() && main && shotMain && *shotMain != *main) {
          if (!holdsBar) needs_.noteDemoted(coverID);
          repaintCoverOnItsBar(coverID, *main, false, !holdsBar);
          needs_.showPacked();
          needs_.reshootCoverColours(coverID, *main, 0, platform::Clock::now() + kLookAgainAfterPin);
        } else {
          needs_.showPacked();
        }
        // The call at the end would also fill this bare bar, but this one marks it as the active
        // one as well. That call then passes over the copy made here.
        if (main && *main != coverID && !copyOnMain) standInOnNewMain(*main);
      }
    }
  }

  standInOnScreensWithoutCopy();
  platform::LayerTransaction flush;
}

void DisplayChanges::coverShownOnItsBar(DisplayID screen) {
  const std::optional<DisplayID> holder = needs_.barHolderID();
  const auto& tightShotMainID = needs_.packed.shot().mainID;
  // Compares the main display at the time of the photograph with the present one, not with the
  // cover's own. With either unknown, the picture is taken as it is.
  const bool shotElsewhere = needs_.packed.state() && holder && tightShotMainID && *tightShotMainID != *holder;
  // The usual pin, with no take-over and an unchanged main, ends here without repainting.
  if (!mainScreenGone_ && !shotElsewhere) return;
  // A running take-over is left in force here; coverPlaced ends it once the cover has been placed
  // for the new size.
  if (!pictureFitsItsBar(screen)) {
    DodiRerDiag::line("PIN cover's screen " + std::to_string(screen) +
                      " changed size since the plan - left as it is for the re-plan");
    return;
  }
  std::string text = "PIN cover's screen " + std::to_string(screen) + " ";
  if (holder && *holder == screen) {
    text += "holds the bar again";
  } else {
    text += "has our buttons, display " + (holder ? std::to_string(*holder) : std::string("?")) + " main";
  }
  if (mainScreenGone_) text += " - shown again";
  if (shotElsewhere)
    text += " - its picture was shot while display " + std::to_string(*tightShotMainID) + " was main";
  DodiRerDiag::line(text);
  if (shotElsewhere) {
    // Repainted before endMainScreenGone makes the panel opaque, so the colours from the earlier
    // main do not come into view. shotElsewhere already implies a known holder.
    repaintCoverOnItsBar(screen, *holder, false, false);
    endMainScreenGone();
    needs_.showPacked();
    needs_.reshootCoverColours(screen, *holder, 0, std::nullopt);
  } else {
    endMainScreenGone();
    needs_.showPacked();
  }
}
