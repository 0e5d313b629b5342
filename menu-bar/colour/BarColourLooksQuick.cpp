// Quick colour looks: one fast shot of each bar known to be flat, after the events that make
// the system recolour bars. A bar whose colour is off the picture shown on it gets a fresh flat
// photo, and the cover or that display's copy is repainted from it.

#include "menu-bar/colour/BarColourLooks.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

using DodiRerCoverLooksLogic::colourText;
using DodiRerCoverLooksLogic::coloursDiffer;
using RGB = DodiRerBarMeasure::RGB;

using DodiRerCoverLooksLogic::copyStripColour;

std::string lookHead(std::uint32_t id, const std::string& why) {
  return "QUICK colour look on display " + std::to_string(id) + " (" + why + ")";
}

}  // namespace

// What one look carries from screen to screen while it waits for its shots.
struct BarColourLooks::QuickLook {
  std::string why;
  std::optional<std::set<DisplayID>> only;
  std::function<void()> done;
  // Displays whose shot failed while they were new or still awaiting their first look;
  // quickLookEnd looks at them again.
  std::set<DisplayID> repeat;
  std::vector<platform::Screen> order;
  std::size_t next = 0;
  double top = 0;
  // Read once at the start, so the photos from one look are all filed under the same main display
  // even if the holder changes between shots.
  DisplayID holder = 0;
};

void BarColourLooks::quickColourLooks(const std::vector<double>& after, const std::string& why,
                                      const std::optional<std::set<DisplayID>>& only) {
  for (const auto& item : quickLooks_) item->cancel();
  quickLooks_.clear();
  for (const double delay : after) {
    quickLooks_.push_back(
        platform::MainQueue::asyncAfter(delay, [weak = platform::WeakRef<BarColourLooks>(this), why, only] {
          if (auto* self = weak.get()) self->quickColourLook(why, only, {});
        }));
  }
}

// If the conditions below fail, the order stays empty and the look goes straight to quickLookEnd,
// so `done` still runs and a new display still gets its repeat.
void BarColourLooks::quickColourLook(const std::string& why, const std::optional<std::set<DisplayID>>& only,
                                     std::function<void()> done) {
  auto look = std::make_shared<QuickLook>();
  look->why = why;
  look->only = only;
  look->done = std::move(done);
  const auto screens = platform::Screens::all();
  const auto holder = needs_.barHolderID();
  if (screens.size() >= 2 && needs_.packedCoverUp() && !needs_.suspendedForSolidBar() && holder) {
    look->holder = *holder;
    look->top = screens.front().frame.maxY();
    std::vector<int> ranks;
    // Each screen gets a rank, even one without an ID, because rankedOrder's results are used as
    // indexes into `screens`. quickLookNext passes over those without an ID later.
    for (const auto& screen : screens) {
      const auto id = needs_.displayID(screen);
      ranks.push_back(DodiRerCoverLooksLogic::lookRank(id && DodiRerCapture::appeared(*id, 20),
                                                       id && barOverWallpaper_.contains(*id)));
    }
    for (const std::size_t index : DodiRerCoverLooksLogic::rankedOrder(ranks)) look->order.push_back(screens[index]);
  }
  quickLookNext(look);
}

// Takes one shot at a time: it returns once a capture is started, and the landing callback calls
// it again. Conditions are checked per screen because the cover, copies and full-screen windows
// can change while an earlier shot is awaited.
void BarColourLooks::quickLookNext(const std::shared_ptr<QuickLook>& look) {
  while (look->next < look->order.size()) {
    const platform::Screen screen = look->order[look->next++];
    DodiRerCoverPanel* const panel = needs_.coverPanel();
    if (!panel || !panel->isVisible() || !(panel->alphaValue() > 0)) continue;
    const auto id = needs_.displayID(screen);
    if (!id || (look->only && !look->only->contains(*id))) continue;
    if (needs_.fullScreenWindowFills(*id)) continue;
    // Looks can overlap, for instance a delayed burst and one started by the copies' watch. The
    // mark keeps a second shot of the same bar from starting before the first has landed.
    if (quickShotInFlight_.contains(*id)) {
      DodiRerDiag::line(lookHead(*id, look->why) + ": a shot of it is still in flight - skipped");
      continue;
    }
    const auto barHeight = needs_.barHeightPt(screen.frame.minX(), screen.frame.width());
    if (!barHeight) {
      DodiRerDiag::line("QUICK colour look on display " + std::to_string(*id) + ": no bar height - skipped");
      continue;
    }
    // The repaint is built from the bar's left column alone, which can stand for the whole bar
    // only if that bar is flat.
    if (!barPhotosAllFlat(*id)) {
      DodiRerDiag::line(lookHead(*id, look->why) + ": no flat photo of that bar under this main - left to the photo");
      continue;
    }
    // The target: the cover when this screen meets its panel, else the display's copy.
    QuickTarget target;
    target.cover = screen.frame.intersects(panel->frame());
    if (target.cover) {
      if (!needs_.brightPicture()) continue;
      target.frame = panel->frame();
      target.picture = needs_.colourPicture();
      // The cover's colour is a mid-row median and a copy's comes from copyStripColour.
      // quickShotLanded must read each the same way again, because it tests the two readings for
      // exact equality.
      target.colour = DodiRerBarMeasure::midRowMedianRGB(target.picture);
    } else {
      const auto mirror = needs_.copies.find(*id);
      if (mirror == needs_.copies.end() || !mirror->second.panel || !mirror->second.view) continue;
      auto& copy = *mirror->second.panel;
      if (!copy.isVisible() || !(copy.alphaValue() > 0) || !mirror->second.view->layer().contents) continue;
      target.frame = copy.frame();
      target.picture = mirror->second.view->layer().contents;
      target.colour = copyStripColour(target.picture);
      target.copyPanel = &copy;
    }
    // Flips y from bottom-up to top-down: with a top of 1080, a screen reaching up to 1280 starts
    // at y = -200. The shot spans the screen's whole width, so both ends of the bar can be
    // compared.
    const platform::Rect rect = platform::Rect::make(screen.frame.minX(), look->top - screen.frame.maxY(),
                                                     screen.frame.width(), *barHeight);
    quickShotInFlight_.insert(*id);
    needs_.capture.quick(rect, [weak = platform::WeakRef<BarColourLooks>(this), look, screen, id = *id, rect,
                         barHeight = *barHeight, target](platform::ImageRef picture) {
      auto* self = weak.get();
      if (!self) return;
      // Cleared before the result is handled, so none of quickShotLanded's early returns can leave
      // the display marked as in flight. The look then goes on whatever the result was.
      self->quickShotInFlight_.erase(id);
      self->quickShotLanded(look, screen, id, rect, barHeight, target, picture);
      self->quickLookNext(look);
    });
    return;
  }
  quickLookEnd(look);
}

// Works through the shot in stages: is the bar one colour, what does that teach about grey and
// memory, does it match the target, and is the target still the one noted before the shot. Only
// then is a photo kept and the repaint started. A return here ends this display's turn, not the
// look.
void BarColourLooks::quickShotLanded(const std::shared_ptr<QuickLook>& look, const platform::Screen& screen,
                                     DisplayID id, const platform::Rect& rect, double barHeight,
                                     const QuickTarget& target, const platform::ImageRef& picture) {
  const std::string& why = look->why;
  if (!picture || picture->isEmpty()) {
    DodiRerDiag::line("QUICK colour look on display " + std::to_string(id) + " FAILED - no screenshot");
    // A failed shot is repeated just for a display that is new or has had no look yet; others wait
    // for the next event.
    if (DodiRerCapture::appeared(id, 15) || needs_.memory.awaitingFirstLook(id)) look->repeat.insert(id);
    return;
  }
  const auto ends = DodiRerCoverLooksLogic::barEnds(picture, rect.width());
  if (!ends || !target.colour) return;
  const platform::ImageRef& leftColumn = ends->leftColumn;
  const std::optional<RGB> left = ends->left;
  const std::optional<RGB> right = ends->right;
  // Two different ends mean the bar is not one flat colour at the moment, so nothing is learnt or
  // repainted from this shot.
  if (coloursDiffer(*left, *right)) {
    DodiRerDiag::line(lookHead(id, why) + ": ends " + colourText(left) + " / " + colourText(right) +
                      " differ - left to the photo");
    return;
  }
  const RGB& colour = *left;
  const platform::Date now = platform::Clock::now();
  if (DodiRerCapture::appeared(id, 15)) {
    needs_.memory.rememberConnectColour(colour, screen, id);
    if (const auto rows = needs_.memory.columnRows(leftColumn))
      needs_.memory.rememberDemotedColumn(*rows, colour, screen);
  }
  needs_.memory.lookLanded()[id] = now;
  // May be empty when no flat colour is remembered for this screen; then neither grey test below
  // changes anything.
  const auto flat = needs_.memory.rememberedFlatColour(screen);
  // The way out of grey needs no desktop photo: a bar back at its remembered flat colour has lost
  // the grey. The test below cannot put it back in the same pass, as it requires the colour to
  // differ from that same flat one.
  if (barOverWallpaper_.contains(id) && flat && !coloursDiffer(colour, *flat)) {
    auto grey = barOverWallpaper_;
    grey.erase(id);
    setBarOverWallpaper(std::move(grey));
    needs_.memory.greySeen().erase(id);
    DodiRerDiag::line("MIRROR bar on display " + std::to_string(id) + " is its own flat colour again (" +
                      colourText(colour) + ") - macOS's grey gone (" + why + ")");
  }
  // Being off the flat colour is taken for grey just on a display that appeared lately. For others
  // this look draws no such conclusion; copyColoursSeen decides by comparing the bar with the
  // desktop picture.
  if (!barOverWallpaper_.contains(id) && DodiRerCapture::appeared(id, 90) && flat && coloursDiffer(colour, *flat)) {
    if (barOverWallpaper_.empty()) greyWatchEnds_ = now + 1800;
    auto grey = barOverWallpaper_;
    grey.insert(id);
    setBarOverWallpaper(std::move(grey));
    needs_.memory.greySeen()[id] = colour;
    DodiRerDiag::line(lookHead(id, why) + ": bar " + colourText(colour) + " off its flat " + colourText(flat) +
                      " on a new screen - macOS's grey, watched until it goes");
  }
  needs_.memory.seenWhileDemoted(id, colour, leftColumn, now);
  // Shading: a bar that matches in colour may still be shaded unlike the picture.
  const auto appeared = DodiRerCapture::appearedAt(id);
  const auto repaintedBefore = shadingRepainted_.find(id);
  // A shading repaint is done once per appearance and colour. Without this, a bar whose shading
  // still measured as different afterwards would be repainted on each look. A reconnected display
  // or a new bar colour opens the test again.
  const bool shadingKnown = repaintedBefore != shadingRepainted_.end() &&
                            repaintedBefore->second.appeared == appeared &&
                            !coloursDiffer(repaintedBefore->second.colour, colour);
  bool shaded = false;
  // Shading matters only when the colours agree; if they differ, the bar is repainted anyway.
  if (!shadingKnown && !coloursDiffer(colour, *target.colour)) {
    shaded = needs_.memory.shadingDiffers(leftColumn, barHeight, target.picture, 3, target.frame.height());
  }
  if (!coloursDiffer(colour, *target.colour) && !shaded) {
    DodiRerDiag::line(lookHead(id, why) + ": bar " + colourText(colour) + " matches the picture");
    return;
  }
  if (shaded) DodiRerDiag::line(lookHead(id, why) + ": bar " + colourText(colour) + " shaded unlike the picture");

  // The target may have moved or been repainted while the shot was taken.
  platform::Rect frame = target.frame;
  if (target.cover) {
    const platform::ImageRef now = needs_.colourPicture();
    DodiRerCoverPanel* const panel = needs_.coverPanel();
    // If the cover moved or took another colour, the comparison made above no longer applies to
    // what is on screen, so the result is dropped.
    if (!panel || panel->frame() != target.frame || !needs_.brightPicture() ||
        DodiRerBarMeasure::midRowMedianRGB(now) != target.colour)
      return;
  } else {
    const auto mirror = needs_.copies.find(id);
    const platform::ImageRef shown = mirror != needs_.copies.end() && mirror->second.view && mirror->second.panel
                                         ? mirror->second.view->layer().contents
                                         : nullptr;
    if (!shown || shown->width() < 4 || copyStripColour(shown) != target.colour) {
      // The reason text doubles as the guard against endless repeats: a look started with it does
      // not ask for another. The literal here and the one passed to quickColourLook below must
      // stay the same.
      const bool again = why != "copy changed, look again";
      DodiRerDiag::line(lookHead(id, why) + ": bar " + colourText(colour) + " - the copy changed during the shot" +
                        (again ? ", looking again" : ""));
      if (again) {
        platform::MainQueue::asyncAfter(0.3, [weak = platform::WeakRef<BarColourLooks>(this), id] {
          if (auto* self = weak.get()) self->quickColourLook("copy changed, look again", std::set<DisplayID>{id}, {});
        });
      }
      return;
    }
    // Only the copy's colour was compared, so its frame is read afresh in case the panel moved.
    // `mirror` is valid here because `shown` came from it.
    frame = mirror->second.panel->frame();
  }
  if (shaded) shadingRepainted_[id] = cover::ShadingRepaint{appeared, colour};
  const platform::ImageRef photo = DodiRerCoverLooksLogic::flatPhoto(leftColumn);
  if (!photo) return;
  const BarKey key{id, look->holder};
  // The position is stored from the screen's right edge: on a screen from 0 to 1920, a frame
  // starting at 1400 gives 1400 - 1920 = -520.
  needs_.keepBarPhoto(key,
                      DodiRerBarMeasure::BarPhoto{photo, frame.minX() - screen.frame.maxX(), frame.width(), barHeight});
  // Marks the photo as grey only if a flat colour is remembered and the bar is off it. Otherwise
  // the mark is passed as false, which also replaces an earlier one.
  needs_.noteGreyPhoto(key, flat && coloursDiffer(colour, *flat));
  DodiRerDiag::line(lookHead(id, why) + ": bar " + colourText(colour) + " flat, picture on " +
                    colourText(target.colour) + " - repainted");
  if (target.cover) {
    // The fresh photo has been kept by now, so only the repaint is left out when the cover has no
    // placed frame.
    if (!needs_.coverPlaced()) {
      DodiRerDiag::line("QUICK colour look on display " + std::to_string(id) +
                        ": the cover has no placed frame - left to the photo");
      return;
    }
    needs_.repaintCover(id, look->holder);
    return;
  }
  // Finds the cover's display, the first screen that meets its panel, and notes whether this bar
  // differs from that one. With no photo of the main bar to compare, it counts as different.
  for (const auto& each : platform::Screens::all()) {
    DodiRerCoverPanel* const panel = needs_.coverPanel();
    if (!panel || !each.frame.intersects(panel->frame())) continue;
    if (const auto mainID = needs_.displayID(each)) {
      const auto mainPhoto = needs_.barPhotos.find(BarKey{*mainID, look->holder});
      const auto mainColour = mainPhoto == needs_.barPhotos.end() ? std::nullopt
                                                               : DodiRerBarMeasure::midRowMedianRGB(mainPhoto->second.image);
      barColourDiffers_[BarKey{id, *mainID}] = !mainColour || coloursDiffer(colour, *mainColour);
    }
    break;
  }
  // Comes last because it syncs the copies: the new photo and the difference mark have to be in
  // place by then.
  needs_.dropOwnCopyPicture(id);
}

// Plans at most one repeat. Failed shots come first, after 1.0 second and for those displays
// alone; otherwise new displays are looked at again after 1.5 seconds. A new display thus keeps
// being looked at until it is no longer recent and has had its first look.
void BarColourLooks::quickLookEnd(const std::shared_ptr<QuickLook>& look) {
  std::set<DisplayID> fresh;
  for (const auto& screen : platform::Screens::all()) {
    const auto id = needs_.displayID(screen);
    if (!id) continue;
    const auto at = DodiRerCapture::appearedAt(*id);
    // A display whose appearance is recorded as kDistantPast does not count as recent, whatever
    // appeared() answers.
    const bool recent = at && *at != platform::kDistantPast && DodiRerCapture::appeared(*id, 20);
    if (recent || needs_.memory.awaitingFirstLook(*id)) fresh.insert(*id);
  }
  const bool own = !look->repeat.empty();
  const std::set<DisplayID> repeat = own ? look->repeat : fresh;
  if (!repeat.empty()) {
    if (quickLookRetry_) quickLookRetry_->cancel();
    quickLookRetry_ = platform::MainQueue::asyncAfter(
        own ? 1.0 : 1.5, [weak = platform::WeakRef<BarColourLooks>(this), repeat] {
          if (auto* self = weak.get()) self->quickColourLook("new screen, look again", repeat, {});
        });
  }
  if (look->done) look->done();
}

// Needs a usable photo under the present holder, more than 16 pixels wide. Then the display's
// photos under other mains count too, and one that is not flat makes the answer false; missing or
// narrower ones are passed over.
bool BarColourLooks::barPhotosAllFlat(DisplayID id) const {
  if (const auto holder = needs_.barHolderID()) {
    const auto current = needs_.barPhotos.find(BarKey{id, *holder});
    if (current != needs_.barPhotos.end() && current->second.image && current->second.image->width() > 16) {
      for (const auto& [key, photo] : needs_.barPhotos) {
        if (key.screen != id || !photo.image || photo.image->width() <= 16) continue;
        if (!DodiRerBarMeasure::photoIsFlat(photo.image)) return false;
      }
      return true;
    }
  }
  // With no usable photo under the present holder, a remembered flat colour is enough. That lets a
  // display be looked at before its bar has been photographed under this main.
  for (const auto& screen : platform::Screens::all()) {
    if (needs_.displayID(screen) == id) return needs_.memory.rememberedFlatColour(screen).has_value();
  }
  return false;
}
