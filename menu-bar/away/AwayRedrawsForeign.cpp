// Other applications' icons that changed while our icons stand on another display's bar: the
// same stretch of that bar is photographed (or, while that bar is hidden, one of its hidden
// bar windows the system is seen to keep current), the packed layout is fitted to it, and the
// changed icons are copied into the packed photo, which is presented as a new picture.

#include "menu-bar/away/AwayRedraws.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/away/DodiRerForeignRedraw.h"
#include "menu-bar/away/DodiRerOwnRedrawMath.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/capture/DodiRerCaptureSet.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

using Redraws = AwayRedraws;
using Redraw = cover::ForeignAwayRedraw;

// Fits the packed layout to a photo of the other bar and copies the changed icons from it into the
// packed photo. The photo arrives in a callback; if the capture reports that the bar window is not
// listed, a second asynchronous step looks for a usable hidden bar window, and both routes end in
// redrawForeignFromPhoto. Since the cover can change meanwhile, each route resolves the weak
// reference again and compares the picture with what it was at the start. The baselines in
// hiddenLooks carry over from one hidden look to the next, and a direct photo discards them.
constexpr int kInkDelta = 16;
// The limit, in points, handed to both the fit and the search for the icons that failed it, so the
// ids logged as unfit are judged by the same bound. At scale 2 it is 16 pixels.
constexpr double kMaxShiftPt = 8;
constexpr double kLeastShiftPt = 0.01;

std::vector<std::string> sorted(const std::set<std::string>& ids) { return {ids.begin(), ids.end()}; }

std::string listed(const std::set<std::string>& ids) { return PrintedPayload::names(sorted(ids)); }

Redraw answer(Redraw::Kind kind, std::set<std::string> ids = {},
              std::optional<DodiRerTightCoverPlan::Layout> layout = std::nullopt) {
  return Redraw{kind, std::move(layout), std::move(ids)};
}

// Answers come on a later turn, as a photograph's would, and never once the redraws are gone.
void answerLater(const platform::WeakRef<Redraws>& weak, const std::function<void(Redraw)>& done, Redraw redraw) {
  // The callback and the answer are held by value, because the caller's references may be gone by
  // then. The lambda is mutable so that the answer can be moved out.
  platform::MainQueue::async([weak, done, redraw = std::move(redraw)]() mutable {
    if (weak.get() && done) done(std::move(redraw));
  });
}

int rounded(double value) {
  // Values that lround or int could not hold become 0 instead of an undefined result.
  if (!std::isfinite(value) || std::abs(value) > 1e7) return 0;
  return static_cast<int>(std::lround(value));
}

// The ink columns of the photo's top rows, as tall as the bar.
std::vector<bool> inkColumns(const DodiRerForeignRedraw::Pixels& photo, double barHeightPt, double scale) {
  // A 24 point bar at scale 2 gives 48 rows, cut to the photo's height if that is less. Ink below
  // the bar does not count.
  const int rows = std::clamp(rounded(barHeightPt * scale), 0, photo.height);
  return DodiRerGlyphBoxes::solidInkColumns(photo.rgba, photo.width, rows, kInkDelta);
}

DodiRerForeignRedraw::Pixels pixelsOf(const platform::ImageRef& image) {
  // No image gives empty pixels of zero size, which redrawForeignFromPhoto turns into a refusal
  // when the other bar's photo is missing.
  if (!image) return {};
  return {DodiRerCapture::rgba(image), image->width(), image->height()};
}

}  // namespace

// Every answer before the capture starts goes through answerLater, so a caller is never called
// back from inside this call on those paths.
void AwayRedraws::photographForeignWhileAway(const std::set<std::string>& ids, const std::set<std::string>& templateIDs,
                                             std::function<void(cover::ForeignAwayRedraw)> done) {
  const platform::WeakRef<Redraws> weak(this);
  // Captures by reference and is therefore valid only until this method returns. The capture
  // callbacks use finish instead.
  const auto refuse = [&](const std::string& reason) {
    DodiRerDiag::line("AWAYDRAW " + listed(ids) + " not redrawn - " + reason +
                      "; the picture up stays until our icons come back");
    answerLater(weak, done, answer(Redraw::Kind::refused));
  };

  const auto& tight = needs_.packed;
  const auto& tightPhoto = needs_.packedPhoto;
  const auto mainScreen = needs_.coverScreen();
  const auto other = needs_.activeBarScreen();
  const auto otherID = other ? needs_.displayID(*other) : std::nullopt;
  // Equal screen numbers mean our icons are on the covered bar itself, where this kind of redraw
  // does not apply.
  if (!needs_.shownRegion || !tight || !tightPhoto || !(tightPhoto->region == tight->region) || !mainScreen ||
      !other || !otherID || other->number == mainScreen->number) {
    return refuse("no picture up on the main bar, or our icons are not on another screen's bar");
  }
  if (!platform::ScreenCapture::preflightAccess()) return refuse("no screen recording grant");

  // Only icons that the packed picture draws can be replaced in it; the other ids drop out here
  // but are still reported in the answer.
  std::set<std::string> wanted;
  for (const auto& placement : tight->layout.drawn) {
    if (ids.contains(placement.id)) wanted.insert(placement.id);
  }
  // The two bars are lined up by their right edges. With right edges at 1512 and 3432, dx is 1920
  // and a region starting at 1100 is looked for at 3020.
  const double dx = other->frame.maxX() - mainScreen->frame.maxX();
  const auto screens = platform::Screens::all();
  // Screen frames count upwards, while the stretch counts downwards from the top of the first
  // screen. With that top at 982 and the other screen's at 1080, the stretch starts at -98.
  const double top = screens.empty() ? mainScreen->frame.maxY() : screens.front().frame.maxY();
  const platform::Rect stretch = platform::Rect::make(tight->region.minX() + dx, top - other->frame.maxY(),
                                                      tight->region.width(), tight->region.height());
  // Happens when the other screen is narrower than the covered stretch needs. Half a point is
  // allowed for rounding.
  if (stretch.minX() < other->frame.minX() - 0.5) return refuse("the main bar's stretch is wider than that bar");

  const DisplayID awayID = *otherID;
  const platform::Screen away = *other;
  // Copied, as are the screen and the glyphs, because the callbacks run after the references above
  // may have come to show something else.
  const DodiRerTightCoverPlan::Layout layout = tight->layout;
  const platform::ImageRef glyphsAtStart = tightPhoto->glyphs;

  // Must come before the test for an empty wanted set, which is also true when no ids were given.
  // This route only takes baselines, so that a later look has something to compare with.
  if (ids.empty()) {
    hiddenBarPick(stretch, away, awayID, layout, dx, {}, [weak, ids, done](HiddenBarLook look) {
      auto* self = weak.get();
      if (!self) return;
      // The epoch is the one read before the windows were photographed, not the current one.
      self->needs_.hiddenLooks.keep(look.epoch, look.baselines);
      if (done) done(answer(Redraw::Kind::nothingToDraw, ids));
    });
    return;
  }
  if (wanted.empty()) {
    DodiRerDiag::line("AWAYDRAW " + listed(ids) + " not drawn by the picture up - nothing to redraw");
    // All ids are returned as settled, since the picture up shows none of them.
    return answerLater(weak, done, answer(Redraw::Kind::nothingToDraw, ids));
  }

  // Whether what the photo was taken for still holds once it is back.
  const auto stillValid = [layout, glyphsAtStart, awayID](const Redraws& self) {
    const auto now = self.needs_.activeBarScreen();
    const auto& shot = self.needs_.packed;
    const auto& shotPhoto = self.needs_.packedPhoto;
    // All of it must hold: a new layout or photo would make the captured positions wrong, and if
    // our icons moved to another screen the photo shows the wrong bar.
    return self.needs_.shownRegion && shot && shot->layout == layout && shotPhoto &&
           shotPhoto->glyphs == glyphsAtStart && now && now->number == awayID;
  };
  const auto dropped = [awayID](const std::string& label) {
    DodiRerDiag::line("AWAYDRAW photo of display " + std::to_string(awayID) + label +
                      " dropped - the picture or our icons' screen changed during the shot");
  };

  std::vector<std::uint32_t> excluding = needs_.windowsToExclude();
  needs_.nameShot("foreignRedrawAway");
  DodiRerCapture& capture = needs_.capture;
  capture.set(stretch, away, excluding, false,
              [weak, ids, wanted, templateIDs, stretch, away, awayID, layout, dx, stillValid, dropped,
               done](DodiRerCapture::SetResult photo) {
                auto* self = weak.get();
                // When the redraws are gone nothing is answered, not even a refusal.
                if (!self) return;
                // Kept by value: the hidden-bar look outlives this call.
                const auto finish = [done](Redraw redraw) {
                  if (done) done(std::move(redraw));
                };
                if (!photo) {
                  DodiRerDiag::line("AWAYDRAW photo of display " + std::to_string(awayID) +
                                    " FAILED: " + photo.error().printed());
                  // Only an unlisted bar window leads on to the hidden bars. Any other failure is
                  // reported as worth another try.
                  if (photo.error().kind != CaptureGap::Kind::barWindowNotListed) {
                    return finish(answer(Redraw::Kind::tryAgain));
                  }
                  // That bar is hidden: its hidden bar windows may still be current.
                  self->hiddenBarPick(
                      stretch, away, awayID, layout, dx, wanted,
                      [weak, ids, wanted, templateIDs, stretch, away, awayID, dx, stillValid, dropped,
                       finish](HiddenBarLook look) {
                        // Resolved once more, because the hidden look is a further wait during
                        // which the redraws can go away.
                        auto* self = weak.get();
                        if (!self) return;
                        // Kept whatever the pick turned out to be. An unproven look is useful
                        // precisely because its baselines let the next one detect a change.
                        self->needs_.hiddenLooks.keep(look.epoch, look.baselines);
                        if (look.pick.kind == cover::HiddenBarPick::Kind::noShot) {
                          return finish(answer(Redraw::Kind::tryAgain));
                        }
                        // Differs from tryAgain: photographs were made, but no window could be
                        // shown to be current, so the caller is asked to look again later.
                        if (look.pick.kind == cover::HiddenBarPick::Kind::unproven) {
                          return finish(answer(Redraw::Kind::lookAgainLater));
                        }
                        const std::string label = " (hidden bar window " + std::to_string(look.pick.window) + ")";
                        if (!stillValid(*self)) {
                          dropped(label);
                          return finish(answer(Redraw::Kind::tryAgain));
                        }
                        // The pick may cover fewer ids than wanted, so its own ids are passed as
                        // the ones to redraw. The direct photo below passes the wanted set for
                        // both.
                        finish(self->redrawForeignFromPhoto(look.pick.image, look.pick.scale, stretch, away, awayID,
                                                            dx, ids, wanted, look.pick.ids, templateIDs, label));
                      });
                  return;
                }
                // A direct photo: the hidden bars are looked at afresh from now on.
                self->needs_.hiddenLooks.forget();
                // The earlier looks are already forgotten at this point, so a photo that gets
                // dropped here still clears them.
                if (!stillValid(*self)) {
                  dropped("");
                  return finish(answer(Redraw::Kind::tryAgain));
                }
                finish(self->redrawForeignFromPhoto(photo->glyphs, photo->scale, stretch, away, awayID, dx, ids,
                                                    wanted, wanted, templateIDs, ""));
              });
}

// The stretch and dx must come from the same calculation, because the layout moved by dx is
// compared with photo columns counted from stretch.minX(). Up to the presentation only local
// copies are edited, so a refusal leaves the packed photo and request as they were.
cover::ForeignAwayRedraw AwayRedraws::redrawForeignFromPhoto(
    const platform::ImageRef& photo, double scale, const platform::Rect& stretch, const platform::Screen& away,
    DisplayID awayID, double dx, const std::set<std::string>& ids, const std::set<std::string>& wanted,
    const std::set<std::string>& redrawIDs, const std::set<std::string>& templateIDs, const std::string& label) {
  const auto refuse = [&ids](const std::string& reason) {
    DodiRerDiag::line("AWAYDRAW " + listed(ids) + " not redrawn - " + reason +
                      "; the picture up stays until our icons come back");
    return answer(Redraw::Kind::refused);
  };
  const auto& tight = needs_.packed;
  const auto& tightPhoto = needs_.packedPhoto;
  if (!tight || !tightPhoto) return refuse("no picture up on the main bar, or our icons are not on another screen's bar");
  // The other bar may have another height than the covered one. The packed bar's height stands in
  // only when it cannot be told.
  const double barH = needs_.barHeightPt(away.frame.minX(), away.frame.width()).value_or(tight->barHeightPt);
  const DodiRerForeignRedraw::Pixels awayPixels = pixelsOf(photo);
  if (!DodiRerOwnRedrawMath::wellFormed(awayPixels) || !(scale > 0)) {
    return refuse(DodiRerForeignRedraw::Refusal::noPhoto().description());
  }
  const auto columns = inkColumns(awayPixels, barH, scale);
  const auto drawn = tight->layout.drawn;
  const auto moved = DodiRerAwayLogic::movedRight(drawn, dx);
  const auto fit =
      DodiRerTightPlan::realigned(moved, columns, stretch.minX(), scale, kMaxShiftPt, std::optional(wanted));
  if (!fit) {
    // Run only to name the icons without a shift in the log line; the refusal is already decided.
    // The shifts are matched to the moved placements by index.
    const auto shifts = DodiRerTightPlan::fitShifts(moved, columns, stretch.minX(), scale, kMaxShiftPt);
    std::vector<std::string> unfit;
    for (std::size_t i = 0; i < moved.size() && i < shifts.size(); ++i) {
      if (!shifts[i]) unfit.push_back(moved[i].id);
    }
    return refuse("display " + std::to_string(awayID) + "'s photo does not match the main bar's layout (no fit: " +
                  PrintedPayload::names(unfit) + ")");
  }

  std::vector<DodiRerForeignRedraw::Glyph> glyphs;
  // Pairs each icon's place in the packed photo with its place in the other bar's photo. The first
  // stays in main bar coordinates, the second comes from the fit and is already moved by dx. Icons
  // the fit left out are not passed on.
  for (const auto& placement : drawn) {
    const auto realigned = std::find_if(fit->placements.begin(), fit->placements.end(),
                                        [&placement](const auto& each) { return each.id == placement.id; });
    if (realigned == fit->placements.end()) continue;
    const bool resized = std::find(fit->resized.begin(), fit->resized.end(), placement.id) != fit->resized.end();
    glyphs.push_back({placement.id, placement.source, realigned->source, resized});
  }
  const DodiRerForeignRedraw::Pixels mainPixels = pixelsOf(tightPhoto->glyphs);
  // Half the difference in bar height, in pixels of the packed photo, which is the offset between
  // two vertically centred icons. Heights of 37 and 24 at scale 2 give 13; a taller other bar
  // gives a negative number.
  const int fallbackRows = rounded((tight->barHeightPt - barH) * 0.5 * tightPhoto->scale);
  const auto outcome = DodiRerForeignRedraw::redraw(mainPixels, tightPhoto->scale, tight->region.minX(), awayPixels,
                                                    scale, stretch.minX(), glyphs, redrawIDs, templateIDs, fallbackRows);
  // The outcome has two layers: an error is a refusal, while a success without a value means that
  // there was nothing to change and settles all ids.
  if (!outcome) return refuse(outcome.error().description());
  if (!*outcome) return answer(Redraw::Kind::nothingToDraw, ids);
  const DodiRerForeignRedraw::Outcome& result = **outcome;

  const auto space = tightPhoto->glyphs && tightPhoto->glyphs->colorSpace() != platform::ColorSpace::none
                         ? tightPhoto->glyphs->colorSpace()
                         : platform::ColorSpace::displayP3;
  const platform::ImageRef editedImage = DodiRerOwnRedrawMath::image(result.pixels, tightPhoto->scale, space);
  if (!editedImage) return refuse("new photo not made");

  cover::TightState state = *tight;
  for (auto& item : state.inputs.items) item.key.reset();
  std::set<std::string> changed;
  std::string changesText;
  for (const auto& change : result.changes) {
    changed.insert(change.id);
    changesText += (changesText.empty() ? "" : ", ") + fmt::format("{} {:.1f} -> {:.1f} pt (left moved {:.1f})",
                                                                   change.id, change.wasPt, change.nowPt,
                                                                   change.leftShiftPt);
    // Written as a negated comparison so that a NaN is skipped too. Such a change still counts as
    // redrawn; only the frames stay as they are.
    if (!(std::abs(change.leftShiftPt) >= kLeastShiftPt)) continue;
    const auto item = std::find_if(state.inputs.items.begin(), state.inputs.items.end(),
                                   [&change](const TightBarItem& each) { return each.id == change.id; });
    if (item == state.inputs.items.end()) continue;
    const platform::Rect was = item->frame;
    // The right edge stays put. A frame at 1000 of width 30 with a shift of -4 becomes 996 and 34,
    // ending at 1030 both times.
    item->frame = platform::Rect::make(was.minX() + change.leftShiftPt, was.minY(), was.width() - change.leftShiftPt,
                                       was.height());
    // Needs the left edge from before the change, as the item's frame has just been replaced.
    // Changes add up: a later one starts from frames that earlier ones have already moved.
    DodiRerAwayLogic::shiftLeftOf(state.inputs, state.unlisted, change.id, was.minX(), change.leftShiftPt);
  }

  DodiRerCaptureSet set;
  // Only the glyphs are new. Region, scale and background stay those of the packed photo, so
  // positions in it keep their meaning.
  set.background = tightPhoto->background;
  set.glyphs = editedImage;
  set.rectPt = tightPhoto->region;
  set.scale = tightPhoto->scale;
  set.notes = {"other apps' icons " + listed(changed) + " redrawn from display " + std::to_string(awayID)};
  // Our own icons were not touched, so the next picture holds the same images of them as this one.
  // Nothing needs taking back if the presentation refuses.
  needs_.noteOwnImagesAtShot(needs_.ownImagesInPhoto);
  needs_.nameShot("foreignIconRedraw");
  const auto shown = needs_.present(set, state, false, !state.unlisted.empty());
  if (!shown) return refuse("the picture refused: " + shown.error().printed());

  DodiRerDiag::line("AWAYDRAW redrawn from display " + std::to_string(awayID) + label +
                    " while our icons are on its bar: " + changesText + "  rows +" +
                    std::to_string(result.rowOffsetPx) + " px" +
                    (result.retinted ? "  recoloured to the main bar" : "") + "  matched: moved " +
                    PrintedPayload::names(fit->moved) + " resized " + PrintedPayload::names(fit->resized));
  if (DodiRerDiag::isOn()) DodiRerDiag::save(editedImage, photo, "awaydraw");
  // Wanted icons that the photo could not supply are left out, so the caller can tell they are
  // still old. With ids a, b, c, wanted a, b and only a redrawn, the answer holds a and c.
  std::set<std::string> handled = ids;
  for (const auto& id : wanted) {
    if (!redrawIDs.contains(id)) handled.erase(id);
  }
  return answer(Redraw::Kind::drawn, handled, *shown);
}
