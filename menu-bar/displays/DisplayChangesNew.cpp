// New displays and stand-in copies: when each display was first seen, the hold on a new display
// (under test switches only), stand-in copies of the cover on bars that have no copy yet and the
// new main display's bar taken as the active one.

#include "menu-bar/displays/DisplayChanges.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/copies/DodiRerDisplayChangeMath.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Window.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

using DisplayID = DisplayChanges::DisplayID;
using BarPhoto = DisplayChanges::BarPhoto;
using platform::Rect;

// The first four are seconds, the last is points. The two holds apply only under their test
// switches; without a switch holdsNewScreen starts from a hold of 0.
constexpr double kHoldForever = 3600;
constexpr double kLateCopyHold = 2;
// Added to the timer so that the recheck runs just after the hold has ended. Waking slightly early
// would find the display still held and only start another timer.
constexpr double kRecheckSlack = 0.05;
constexpr double kJustAppeared = 3;
constexpr double kMainWidenPt = 12;

std::string photoKeys(const std::map<cover::BarKey, BarPhoto>& photos) {
  std::vector<cover::BarKey> keys;
  for (const auto& [key, photo] : photos) keys.push_back(key);
  return cover::BarKey::listed(keys);
}

}  // namespace

DisplayChanges::DisplayChanges(Needs needs) : needs_(std::move(needs)) {}

// The run loop keeps scheduled work alive; none may outlive us.
DisplayChanges::~DisplayChanges() {
  if (newScreenRecheck_) newScreenRecheck_->cancel();
}

// Every call first brings the first-seen dates up to date for all attached displays and only then
// answers for `id`, so the map stays current even when nothing is held.
bool DisplayChanges::holdsNewScreen(DisplayID id) {
  std::vector<DisplayID> present;
  for (const auto& screen : platform::Screens::all()) {
    if (const auto each = needs_.displayID(screen)) present.push_back(*each);
  }
  const platform::Date now = platform::Clock::now();
  // Displays there at the first call get the distant past and so never count as new. A flag marks
  // that call, not an empty map: the map can empty later, and a display attached after that must
  // get a real date.
  if (!screenFirstSeenStarted_) {
    screenFirstSeenStarted_ = true;
    for (const DisplayID each : present) screenFirstSeen_[each] = platform::kDistantPast;
  }
  // Dropping absent displays before adding present ones gives a display that left and came back a
  // fresh date, provided a call ran while it was away. try_emplace leaves the date of a display
  // that stayed.
  std::erase_if(screenFirstSeen_,
                [&](const auto& entry) { return std::ranges::find(present, entry.first) == present.end(); });
  for (const DisplayID each : present) screenFirstSeen_.try_emplace(each, now);

  const auto seen = screenFirstSeen_.find(id);
  // The display that holds the bar is never held back, and neither is an id that is not attached,
  // as it has no date.
  if (needs_.barHolderID() == id || seen == screenFirstSeen_.end()) return false;
  // With both switches set, "holdforever" wins.
  const double hold =
      DodiRerDiag::testSkips("holdforever") ? kHoldForever : DodiRerDiag::testSkips("latecopy") ? kLateCopyHold : 0;
  const double remaining = DodiRerDisplayChangeMath::holdRemaining(hold, now, seen->second);
  if (remaining <= 0) return false;
  // One timer serves all held displays. A second one is answered true without its own timer,
  // because the recheck walks every screen again.
  if (newScreenRecheck_) return true;
  DodiRerDiag::line(fmt::format("MIRROR display {} just appeared - nothing of ours on its bar for {:.1f} s (macOS "
                                "clears its grey first)",
                                id, remaining));
  newScreenRecheck_ = platform::MainQueue::asyncAfter(
      remaining + kRecheckSlack, [weak = platform::WeakRef<DisplayChanges>(this)] {
        auto* self = weak.get();
        if (!self) return;
        // Cleared before the calls below, because they can come back to holdsNewScreen through
        // standIn. With the old item still set, a display that is still held would get no further
        // recheck.
        self->newScreenRecheck_.reset();
        self->needs_.syncCopies();
        self->standInOnScreensWithoutCopy();
      });
  return true;
}

void DisplayChanges::standInOnScreensWithoutCopy() {
  const auto& panel = needs_.coverPanel;
  const auto& placedScreen = needs_.placedScreen;
  if (!needs_.packed.state() || needs_.suspendedForSolidBar() || needs_.fullScreenCoverShown() || !panel ||
      !panel->isVisible() || !placedScreen)
    return;
  // Bar photos are kept per display and per main display, so without a known main no key can be
  // formed.
  const auto holder = needs_.barHolderID();
  if (!holder) return;
  const Rect coverFrame = panel->frame();
  const auto& photos = needs_.barPhotos;
  for (const auto& screen : platform::Screens::all()) {
    const auto id = needs_.displayID(screen);
    // The cover's own display is passed over, since the cover itself hides that bar.
    if (!id || *id == placedScreen->id) continue;
    if (const auto copy = needs_.copies.windows().find(*id);
        copy != needs_.copies.windows().end() && copy->second.panel && copy->second.panel->isVisible())
      continue;
    if (needs_.fullScreenWindowFills(*id)) continue;
    // The closest match is tried first. With display 2 as main and a bare bar on display 3, that
    // is the photo {3, 2}, then one made from the colour remembered for 3, then {2, 2}, then the
    // first photo of display 2 under any main. If all fail, standIn gets none, logs it and leaves
    // the bar alone.
    std::optional<BarPhoto> photo;
    if (const auto own = photos.find(cover::BarKey{*id, *holder}); own != photos.end()) photo = own->second;
    if (!photo) {
      if (const auto colour = needs_.rememberedStartColour(screen)) {
        photo = needs_.rememberedDemotedPhoto(*colour, screen, coverFrame);
        if (!photo) photo = DodiRerBarMeasure::flatBarPhoto(*colour, screen.frame, coverFrame);
      }
    }
    if (!photo) {
      if (const auto held = photos.find(cover::BarKey{*holder, *holder}); held != photos.end())
        photo = held->second;
    }
    if (!photo) {
      const auto any = std::ranges::find_if(photos, [&](const auto& entry) { return entry.first.screen == *holder; });
      if (any != photos.end()) photo = any->second;
    }
    standIn(*id, photo, *id == *holder ? "the new main display" : "display");
  }
}

void DisplayChanges::standInOnNewMain(DisplayID id) {
  // Read before the prediction below, so that the log and the test at the end speak of the display
  // the buttons were on until now.
  std::optional<DisplayID> active;
  if (const auto screen = needs_.activeBarScreen()) active = needs_.displayID(*screen);
  needs_.predictActiveBar(id);
  DodiRerDiag::line("COVER display " + std::to_string(id) +
                    " is the new main - its bar is the active one for 4 s wherever our buttons go (they are on " +
                    (active ? std::to_string(*active) : std::string("?")) + ")");
  // Only a photo of this bar taken while it was main will do here; unlike
  // standInOnScreensWithoutCopy there is no fallback to other colours.
  std::optional<BarPhoto> photo;
  if (const auto own = needs_.barPhotos.find(cover::BarKey{id, id}); own != needs_.barPhotos.end()) photo = own->second;
  standIn(id, photo, "the new main display");
  if (!active || *active != id) needs_.redrawBrightness();
}

void DisplayChanges::standIn(DisplayID id, const std::optional<BarPhoto>& photo, const std::string& what) {
  if (DodiRerDiag::testSkips("nomirror") || holdsNewScreen(id)) return;
  platform::Date newest = platform::kDistantPast;
  for (const auto& [each, seen] : screenFirstSeen_) {
    if (seen != platform::kDistantPast) newest = std::max(newest, seen);
  }
  if (newest != platform::kDistantPast && platform::Clock::now() - newest < kJustAppeared &&
      (DodiRerDiag::testSkips("freeze3") || DodiRerDiag::testSkips("globalhide3")))
    return;

  const auto& panel = needs_.coverPanel;
  const auto& placedScreen = needs_.placedScreen;
  const platform::ImageRef& tightBright = needs_.pictures.bright();
  const platform::ImageRef& tightDim = needs_.pictures.dim();
  const auto screen = needs_.screenWithID(id);
  const auto coverScreen = placedScreen ? needs_.screenWithID(placedScreen->id) : std::nullopt;
  const std::string named = what + " " + std::to_string(id);
  if (!tightBright || !panel || !placedScreen || !screen || !coverScreen || !photo) {
    DodiRerDiag::line("MIRROR no stand-in on " + named + " - no photo of that bar's colours (photos " +
                      photoKeys(needs_.barPhotos) + ")");
    return;
  }
  // The shift below lines up the top edges of the two displays; the lift allows for their bars
  // being of different height.
  const double lift =
      DodiRerDisplayChangeMath::standInLift(needs_.barHeightPt(coverScreen->frame.minX(), coverScreen->frame.width()),
                                            needs_.barHeightPt(screen->frame.minX(), screen->frame.width()));
  // The copy keeps the cover's distance from the right edge. A cover ending at x 1400 on a display
  // ending at 1440 lands with its right end at 3320 on one ending at 3360, 40 pt in on both.
  const Rect planned = panel->frame().offsetBy(screen->frame.maxX() - coverScreen->frame.maxX(),
                                               screen->frame.maxY() - coverScreen->frame.maxY() + lift);
  // Where the menus end: the copy's own left edge, or just past where the application that still
  // owns the bar was seen to end its menus.
  double menusEnd = std::max(planned.minX(), screen->frame.minX());
  // The offset counts from the display's left edge: 600 on a display starting at x 1440 gives 600
  // + 1440 + 8 = 2048. Displays with a notch keep the copy's own left edge.
  if (const auto offset = screen->notchRightEdge ? std::nullopt : needs_.menusEnds.sameOwnerOffset())
    menusEnd = *offset + screen->frame.minX() + 8;
  const bool dimmed = needs_.barIsDimmed(*screen);
  const platform::ImageRef picture = dimmed && tightDim ? tightDim : tightBright;

  // The repaint, below-band continuation and notch trim of one brightness.
  const auto finished = [&](const platform::ImageRef& source) -> std::optional<Repainted> {
    // Only a failed repaint gives up. Each later step is optional and leaves the result as it was
    // when it has nothing to offer.
    auto result = repainted(source, planned, *screen, *photo, menusEnd, std::nullopt);
    if (!result) return std::nullopt;
    if (auto below = belowBandCopy(result->image, source, result->frame, *screen, result->composed, photo->image))
      result->image = below->image;
    if (const auto cut = DodiRerBarPicture::cutAtNotch(result->image, result->frame, screen->notchRightEdge)) {
      result->image = cut->image;
      result->frame = cut->frame;
    }
    if (const auto& tight = needs_.packed.state()) {
      // Only the copy on the display holding the bar may grow, by at most 12 pt.
      const double widenUpTo = needs_.barHolderID() == id ? kMainWidenPt : 0;
      if (auto relaid = needs_.relaidOntoOwnRow(result->image, result->frame, tight->layout.coverMaxX,
                                                tight->layout.drawn, *screen, false, widenUpTo)) {
        result->image = relaid->image;
        // The frame grows with the picture, because the scale handed to showPicture is picture
        // width over frame width.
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
  // With the bar dimmed but no dim picture, `picture` and `other` are both the bright one, and a
  // second pass would only repeat the first.
  const std::optional<Repainted> second = other && other != picture ? finished(other) : std::nullopt;
  keepCopyVariants(id, made->image, second ? second->image : nullptr, dimmed);
  // The scale is pixels per point: 612 pixels over 306 pt give 2. The floor of 1.0 keeps a frame
  // without width from dividing by zero.
  const cover::Mirror& copy = needs_.copies.showPicture(id, *screen, made->frame, made->image,
                                                        made->image->width() / std::max(1.0, made->frame.width()));
  needs_.matchColour(*copy.panel, *screen);
  // The planned frame is recorded as it was before trimming and widening, together with its
  // display's frame, so that pinToBar can shift it when that display moves.
  needs_.copies.notePlanned(id, cover::Placement{planned, screen->frame});
  needs_.copies.forgetGlyphSpans(id);
  DodiRerDiag::line("MIRROR stand-in on " + named + " (the cover's picture) at " + needs_.frameText(made->frame) +
                    "  dimmed " + (dimmed ? "true" : "false") + "  onto " +
                    DodiRerCoverLooksLogic::colourText(made->bar));
}

void DisplayChanges::keepCopyVariants(DisplayID id, const platform::ImageRef& shown, const platform::ImageRef& other,
                                      bool dimmed) {
  // The two passes can be trimmed or widened differently. Variants of unequal size could not stand
  // in for each other in one frame, so older ones are dropped too.
  if (!other || other->width() != shown->width() || other->height() != shown->height()) {
    needs_.copies.forgetVariants(id);
    return;
  }
  // The bright picture goes first and the dim one second, whichever is on show.
  needs_.copies.keepVariants(id, dimmed ? cover::MirrorVariants{other, shown} : cover::MirrorVariants{shown, other});
}

// Unlike holdsNewScreen this only removes: a display not yet dated stays undated.
void DisplayChanges::pruneScreenFirstSeen() {
  std::set<DisplayID> attached;
  for (const auto& screen : platform::Screens::all()) {
    if (const auto id = needs_.displayID(screen)) attached.insert(*id);
  }
  std::erase_if(screenFirstSeen_, [&](const auto& entry) { return !attached.contains(entry.first); });
}
