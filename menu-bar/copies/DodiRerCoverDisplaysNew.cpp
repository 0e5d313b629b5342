// New displays and stand-in copies: when each display was first seen, the hold on a new display
// (under test switches only), stand-in copies of the cover on bars that have no copy yet, the
// new main display's bar taken as the active one, and the bridge copy the cover leaves behind.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/copies/DodiRerDisplayChangeMath.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Controller = DodiRerCoverController;
using platform::Rect;

// Both holds apply only under their test switches, and an hour stands in for no end.
constexpr double kHoldForever = 3600;
constexpr double kLateCopyHold = 2;
// Lets the recheck fall just after the hold has run out instead of on its edge.
constexpr double kRecheckSlack = 0.05;
constexpr double kPredictedBarSeconds = 4;
// Slightly later than the prediction's end, because the check gives up without a new timer if it
// finds the prediction still running.
constexpr double kPredictedBarCheck = 4.05;
constexpr double kJustAppeared = 3;
constexpr double kMainWidenPt = 12;

std::string photoKeys(const std::map<Controller::BarKey, Controller::BarPhoto>& photos) {
  std::vector<Controller::BarKey> keys;
  for (const auto& [key, photo] : photos) keys.push_back(key);
  return Controller::BarKey::listed(keys);
}

}  // namespace

// Brings the first-seen table up to date for every attached display, whichever id is asked about,
// and only then answers. The bar holder and a display that is not attached are not held.
bool DodiRerCoverController::holdsNewScreen(DisplayID id) {
  std::vector<DisplayID> present;
  for (const auto& screen : platform::Screens::all()) {
    if (const auto each = displayID(screen)) present.push_back(*each);
  }
  const platform::Date now = platform::Clock::now();
  // Displays present at the very first call are filed under the distant past. Otherwise all of
  // them would look newly attached at the start.
  if (!screenFirstSeenStarted) {
    screenFirstSeenStarted = true;
    for (const DisplayID each : present) screenFirstSeen[each] = platform::kDistantPast;
  }
  // A display that goes away loses its entry, so it counts as new when it returns.
  std::erase_if(screenFirstSeen, [&](const auto& entry) { return std::ranges::find(present, entry.first) == present.end(); });
  // Leaves existing entries alone, so the time of the first sight is not renewed by later calls.
  for (const DisplayID each : present) screenFirstSeen.try_emplace(each, now);

  const auto seen = screenFirstSeen.find(id);
  if (barHolderID() == id || seen == screenFirstSeen.end()) return false;
  // If both switches are set, the long hold wins; with neither, the hold is zero.
  const double hold =
      DodiRerDiag::testSkips("holdforever") ? kHoldForever : DodiRerDiag::testSkips("latecopy") ? kLateCopyHold : 0;
  const double remaining = DodiRerDisplayChangeMath::holdRemaining(hold, now, seen->second);
  if (remaining <= 0) return false;
  // One timer serves all held displays. When it fires, the calls it makes ask again and set a new
  // one for a display whose hold is still running.
  if (newScreenRecheck) return true;
  DodiRerDiag::line(fmt::format("MIRROR display {} just appeared - nothing of ours on its bar for {:.1f} s (macOS "
                                "clears its grey first)",
                                id, remaining));
  newScreenRecheck = platform::MainQueue::asyncAfter(
      remaining + kRecheckSlack, [weak = platform::WeakRef<DodiRerCoverController>(this)] {
        auto* self = weak.get();
        if (!self) return;
        // Must be cleared before the two calls below, or they could not set the next timer.
        self->newScreenRecheck.reset();
        self->syncMirrors();
        self->standInOnScreensWithoutCopy();
      });
  return true;
}

void DodiRerCoverController::standInOnScreensWithoutCopy() {
  if (!tight || solidBarPause_->suspendedForSolidBar() || fullScreenBar_->coverShown() || !panel ||
      !panel->isVisible() || !placedScreen) {
    return;
  }
  const auto holder = barHolderID();
  if (!holder) return;
  const Rect coverFrame = panel->frame();
  for (const auto& screen : platform::Screens::all()) {
    const auto id = displayID(screen);
    if (!id || *id == placedScreen->id) continue;
    if (const auto copy = mirrors.find(*id);
        copy != mirrors.end() && copy->second.panel && copy->second.panel->isVisible())
      continue;
    if (fullScreenWindowFills(*id)) continue;
    // Looks for the bar's colours from the closest source to the loosest: this bar's photo under
    // the present holder, a remembered start colour, the holder's own bar, then any photo of the
    // holder's bar. If all fail, standIn logs it and leaves the display alone.
    std::optional<BarPhoto> photo;
    if (const auto own = lastBarPhotos.find(BarKey{*id, *holder}); own != lastBarPhotos.end()) photo = own->second;
    if (!photo) {
      if (const auto colour = rememberedStartColour(screen)) {
        // The remembered colour is first turned into a demoted photo; a flat one in that colour is
        // the fallback.
        photo = rememberedDemotedPhoto(*colour, screen, coverFrame);
        if (!photo) photo = DodiRerBarMeasure::flatBarPhoto(*colour, screen.frame, coverFrame);
      }
    }
    if (!photo) {
      if (const auto held = lastBarPhotos.find(BarKey{*holder, *holder}); held != lastBarPhotos.end())
        photo = held->second;
    }
    if (!photo) {
      const auto any = std::ranges::find_if(lastBarPhotos, [&](const auto& entry) { return entry.first.screen == *holder; });
      if (any != lastBarPhotos.end()) photo = any->second;
    }
    standIn(*id, photo, *id == *holder ? "the new main display" : "display");
  }
}

void DodiRerCoverController::standInOnNewMain(DisplayID id) {
  std::optional<DisplayID> active;
  if (activeBarScreen) {
    if (const auto screen = activeBarScreen()) active = displayID(*screen);
  }
  // The active display was read before this, so the log line and the last test speak of the bar
  // the buttons were on before the prediction.
  brightness_->predictActiveBar(id, platform::Clock::now() + kPredictedBarSeconds);
  DodiRerDiag::line("COVER display " + std::to_string(id) +
                    " is the new main - its bar is the active one for 4 s wherever our buttons go (they are on " +
                    (active ? std::to_string(*active) : std::string("?")) + ")");
  platform::MainQueue::asyncAfter(kPredictedBarCheck, [weak = platform::WeakRef<DodiRerCoverController>(this), id] {
    auto* self = weak.get();
    if (!self) return;
    const auto& predicted = self->brightness_->predictedActiveBar();
    // A newer prediction for another display makes this timer void.
    if (!predicted || predicted->id != id) return;
    // A prediction renewed for the same display ends later, and the timer set with it will clear
    // it.
    if (platform::Clock::now() < predicted->until) return;
    self->brightness_->forgetPrediction();
    self->redrawBrightness();
  });
  // Only a photo of this bar taken while it was itself the main one will do here. Without one,
  // standIn makes no copy.
  std::optional<BarPhoto> photo;
  if (const auto own = lastBarPhotos.find(BarKey{id, id}); own != lastBarPhotos.end()) photo = own->second;
  standIn(id, photo, "the new main display");
  // Needed when the buttons' bar is another one or unknown.
  if (!active || *active != id) redrawBrightness();
}

// Repaints the cover's picture onto the colours of the bar's photo, at the place matching the
// cover's, and shows it as a copy that takes no clicks. The opposite brightness goes through the
// same steps, so that both can be kept as a pair.
void DodiRerCoverController::standIn(DisplayID id, const std::optional<BarPhoto>& photo, const std::string& what) {
  if (DodiRerDiag::testSkips("nomirror") || holdsNewScreen(id)) return;
  platform::Date newest = platform::kDistantPast;
  for (const auto& [each, seen] : screenFirstSeen) {
    if (seen != platform::kDistantPast) newest = std::max(newest, seen);
  }
  if (newest != platform::kDistantPast && platform::Clock::now() - newest < kJustAppeared &&
      (DodiRerDiag::testSkips("freeze3") || DodiRerDiag::testSkips("globalhide3")))
    return;

  const auto screen = screenWithID(id);
  const auto coverScreen = placedScreen ? screenWithID(placedScreen->id) : std::nullopt;
  const std::string named = what + " " + std::to_string(id);
  if (!tightBright || !panel || !placedScreen || !screen || !coverScreen || !photo) {
    DodiRerDiag::line("MIRROR no stand-in on " + named + " - no photo of that bar's colours (photos " +
                      photoKeys(lastBarPhotos) + ")");
    return;
  }
  const double lift = DodiRerDisplayChangeMath::standInLift(barHeightPt(coverScreen->frame.minX(), coverScreen->frame.width()),
                                                            barHeightPt(screen->frame.minX(), screen->frame.width()));
  // Keeps the distance from the right and top edges. If the cover's display ends at 1440 and this
  // one at 3360, the frame moves 1920 to the right; the lift accounts for bars of different
  // heights.
  const Rect planned = panel->frame().offsetBy(screen->frame.maxX() - coverScreen->frame.maxX(),
                                               screen->frame.maxY() - coverScreen->frame.maxY() + lift);
  // Where the menus end: the copy's own left edge, or just past where the application that still
  // owns the bar was seen to end its menus.
  double menusEnd = std::max(planned.minX(), screen->frame.minX());
  // The offset counts from the display's left edge: 300 on a display that starts at 1440 gives
  // 1748. A bar with a notch keeps the edge set above.
  if (const auto offset = screen->notchRightEdge ? std::nullopt : menusEnds_->sameOwnerOffset())
    menusEnd = *offset + screen->frame.minX() + 8;
  const bool dimmed = barIsDimmed(*screen);
  const platform::ImageRef picture = dimmed && tightDim ? tightDim : tightBright;

  // The repaint, below-band continuation and notch trim of one brightness.
  const auto finished = [&](const platform::ImageRef& source) -> std::optional<Repainted> {
    // Called with the same planned frame for both brightnesses; a null result means that this
    // brightness has no usable picture.
    auto result = repainted(source, planned, *screen, *photo, menusEnd, std::nullopt);
    if (!result) return std::nullopt;
    if (auto below = belowBandCopy(result->image, source, result->frame, *screen, result->composed, photo->image))
      result->image = below->image;
    const auto notchEdge = screen->notchRightEdge;
    // Cuts only when the notch edge lies strictly inside the frame.
    if (notchEdge && result->frame.minX() < *notchEdge && result->frame.maxX() > *notchEdge &&
        result->frame.width() > 0) {
      // Turns points into pixels. For 1000 pixels over 500 points from 700 and an edge at 800, 200
      // pixels go; the remaining 800 cover 800 to 1200, still at 2 pixels per point.
      const auto cut = static_cast<int>(DodiRerDisplayChangeMath::nearest(
          result->image->width() * (*notchEdge - result->frame.minX()) / result->frame.width()));
      // Rounding can give no pixels or the whole width; then picture and frame both stay as they
      // are, so they keep matching.
      if (cut > 0 && cut < result->image->width()) {
        result->image = result->image->cropped(cut, 0, result->image->width() - cut, result->image->height());
        result->frame = Rect::make(*notchEdge, result->frame.minY(), result->frame.maxX() - *notchEdge,
                                   result->frame.height());
      }
    }
    if (tight) {
      // Only the bar holder's display may have its picture widened, by up to 12 points.
      const double widenUpTo = barHolderID() == id ? kMainWidenPt : 0;
      if (auto relaid = relaidOntoOwnRow(result->image, result->frame, tight->layout.coverMaxX, tight->layout.drawn,
                                         *screen, false, widenUpTo)) {
        result->image = relaid->image;
        // The origin stays, so the added width goes to the right.
        result->frame.size.width += relaid->widenedPt;
      }
    }
    return result;
  };
  auto made = finished(picture);
  if (!made) {
    DodiRerDiag::line("MIRROR no stand-in on " + named + " - the picture did not fit");
    return;
  }
  const platform::ImageRef other = dimmed ? tightBright : tightDim;
  // On a dimmed bar without a dim picture, the bright one is already shown and also comes up as
  // the other, so it is not made twice.
  const std::optional<Repainted> second = other && other != picture ? finished(other) : std::nullopt;
  keepCopyVariants(id, made->image, second ? second->image : nullptr, dimmed);
  Mirror& copy = showCopyPicture(id, *screen, made->frame, made->image,
                                 made->image->width() / std::max(1.0, made->frame.width()));
  matchColour(*copy.panel, *screen);
  mirrorPlanned[id] = Placement{planned, screen->frame};
  // Click spans of an earlier copy do not belong to this picture.
  mirrorGlyphSpans.erase(id);
  DodiRerDiag::line("MIRROR stand-in on " + named + " (the cover's picture) at " + frameText(made->frame) +
                    "  dimmed " + (dimmed ? "true" : "false") + "  onto " + colourText(made->bar));
}

// Must run while the cover is still at its old place, because the display it leaves is found from
// the panel's present frame.
void DodiRerCoverController::bridgeCopyBeforeCoverLeaves(DodiRerCoverPanel& coverPanel,
                                                         const platform::Screen& screen) {
  if (!coverPanel.isVisible() || coverPanel.alphaValue() <= 0) return;
  // A view is known only for the controller's own panel; for another panel no bridge is made.
  DodiRerCoverView* coverView = &coverPanel == panel.get() ? view : nullptr;
  if (!coverView || !coverView->wantsLayer() || !coverView->layer().contents) return;
  const Rect frame = coverPanel.frame();
  const auto screens = platform::Screens::all();
  const auto left = std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.frame.intersects(frame); });
  if (left == screens.end()) return;
  const auto id = displayID(*left);
  // If the cover stays on the same display, it leaves no gap to fill.
  if (!id || displayID(screen) == id) return;
  if (const auto copy = mirrors.find(*id);
      copy != mirrors.end() && copy->second.panel && copy->second.panel->isVisible())
    return;
  // Frame, picture and scale are taken over unchanged, so the copy looks the same as the cover did
  // in that spot.
  showCopyPicture(*id, *left, frame, coverView->layer().contents, coverView->layer().contentsScale);
  DodiRerDiag::line("MIRROR bridge copy on display " + std::to_string(*id) +
                    " - the cover's picture there until that bar's own copy lands");
}

DodiRerCoverController::Mirror& DodiRerCoverController::showCopyPicture(DisplayID id, const platform::Screen& screen,
                                                                       const Rect& frame,
                                                                       const platform::ImageRef& image,
                                                                       double contentsScale) {
  // Reuses the display's panel if there is one, else makes a new entry. The returned reference is
  // to the entry in the map.
  auto found = mirrors.find(id);
  if (found == mirrors.end() || !found->second.panel) found = mirrors.insert_or_assign(id, makeMirror()).first;
  Mirror& copy = found->second;
  copy.panel->setFrame(frame, false);
  mirrorPlaced[id] = Placement{frame, screen.frame};
  if (copy.view) {
    copy.view->setFrame(Rect::make(0, 0, frame.width(), frame.height()));
    copy.view->setWantsLayer(true);
    copy.view->layer().contentsScale = contentsScale;
    copy.view->layer().contents = image;
  }
  // Also brings back a copy that a hold had made transparent.
  copy.panel->setAlphaValue(1);
  // Clicks pass through until a full sync sets this anew from the cover's own state.
  copy.panel->setIgnoresMouseEvents(true);
  copy.panel->orderFrontRegardless();
  return copy;
}

void DodiRerCoverController::keepCopyVariants(DisplayID id, const platform::ImageRef& shown,
                                              const platform::ImageRef& other, bool dimmed) {
  // Without an equally large counterpart an older pair is dropped too, since it would belong to an
  // earlier picture. The shown picture must not be null when there is another.
  if (!other || other->width() != shown->width() || other->height() != shown->height()) {
    mirrorVariants.erase(id);
    return;
  }
  // Bright comes first and dim second, in the same order as the full sync files them.
  mirrorVariants[id] = dimmed ? MirrorVariants{other, shown} : MirrorVariants{shown, other};
}

// Only removes entries and adds none; new displays are entered by holdsNewScreen. A display that
// was pruned here and comes back gets a fresh arrival time there.
void DodiRerCoverController::pruneScreenFirstSeen() {
  std::set<DisplayID> attached;
  for (const auto& screen : platform::Screens::all()) {
    if (const auto id = displayID(screen)) attached.insert(*id);
  }
  std::erase_if(screenFirstSeen, [&](const auto& entry) { return !attached.contains(entry.first); });
}
