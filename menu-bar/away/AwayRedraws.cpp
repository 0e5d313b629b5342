// Redraws inside the packed picture while our icons stand on another display's bar, where the
// covered bar cannot be photographed again: one of our own icons is redrawn into the photo
// behind the picture from its images, and the edited photo is presented as a new picture.

#include "menu-bar/away/AwayRedraws.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/away/DodiRerForeignRedraw.h"
#include "menu-bar/away/DodiRerOwnRedrawMath.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/capture/DodiRerCaptureSet.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

using Pixels = DodiRerOwnRedrawMath::Pixels;

// Replaces one of our own icons in a copy of the packed photo and presents the result. The old
// image is searched for in the photo near the place the layout expects, and the place found
// decides where the new pixels go. The layout is then moved by the same whole-pixel shift, so that
// picture and layout agree. All edits are made on copies of what needs_ refers to. The new icon
// images are announced before the presentation and taken back when it refuses.
int rounded(double value) {
  // The guard comes before lround, which has no defined result for a NaN, an infinity or a value
  // beyond long. Such input becomes 0, while 12.5 becomes 13.
  if (!std::isfinite(value) || std::abs(value) > 1e7) return 0;
  return static_cast<int>(std::lround(value));
}

Pixels pixelsOf(const DodiRerBarPicture::DrawnPixels& drawn) { return Pixels{drawn.pixels, drawn.w, drawn.h}; }

}  // namespace

// Needs holds references as well as callbacks, so whatever they refer to must outlive this object.
AwayRedraws::AwayRedraws(Needs needs) : needs_(std::move(needs)) {}

AwayRedraws::~AwayRedraws() = default;

// An empty result has two meanings: a refusal, which is logged, or an icon whose pixels and width
// did not change, which is not.
std::optional<DodiRerTightCoverPlan::Layout> AwayRedraws::redrawOwnIcon(
    const std::string& id, const platform::StatusButton* key, const platform::Icon& was, const platform::Icon& now,
    double nowLength, std::optional<platform::AppearanceName> appearance, const std::vector<std::string>& templateIDs) {
  // The bar draws our icons in its own appearance; the simulated drawing has no other.
  (void)appearance;
  const auto refuse = [&id](const std::string& reason) -> std::optional<DodiRerTightCoverPlan::Layout> {
    DodiRerDiag::line("OWNDRAW " + id + " not redrawn - " + reason + "; the picture up stays until our icons come back");
    return std::nullopt;
  };

  const auto& tight = needs_.packed;
  const auto& tightPhoto = needs_.packedPhoto;
  const TightBarItem* item = nullptr;
  if (tight) {
    for (const auto& each : tight->inputs.items) {
      if (each.id == id && each.isOwn) {
        item = &each;
        break;
      }
    }
  }
  // Columns are counted from region.minX(), so a photo of another region than the request's would
  // put the icon at the wrong pixels.
  if (!needs_.shownRegion || !tight || !tightPhoto || !(tightPhoto->region == tight->region) || !item) {
    return refuse("no photo behind the picture up");
  }
  const cover::TightPhoto photoShot = *tightPhoto;
  const double scale = photoShot.scale;
  const platform::Rect region = photoShot.region;
  const Pixels photo{DodiRerCapture::rgba(photoShot.glyphs), photoShot.glyphs ? photoShot.glyphs->width() : 0,
                     photoShot.glyphs ? photoShot.glyphs->height() : 0};
  if (!DodiRerOwnRedrawMath::wellFormed(photo) || !(scale > 0)) return refuse("photo unreadable");
  const int W = photo.width;
  const int H = photo.height;

  std::optional<DodiRerBarPicture::Tint> tint;
  // A template image has no colour of its own, so the tint is read from the columns of our
  // template icons in the photo. With the region at 1000, an item at 1010 and scale 2, reading
  // starts at column 20.
  if (was.isTemplate || now.isTemplate) {
    std::vector<DodiRerForeignRedraw::ColumnRange> ranges;
    for (const auto& each : tight->inputs.items) {
      if (std::find(templateIDs.begin(), templateIDs.end(), each.id) == templateIDs.end()) continue;
      ranges.push_back({std::max(0, rounded((each.frame.minX() - region.minX()) * scale)),
                        std::min(W, rounded((each.frame.maxX() - region.minX()) * scale))});
    }
    const auto read = DodiRerForeignRedraw::templateTint(photo, ranges);
    if (!read) return refuse("no template icon of ours in the photo to read the bar's colour from");
    // Already straight channels: the photo's premultiplied pixel divided by its alpha once.
    tint = DodiRerBarPicture::Tint{read->r, read->g, read->b, read->a};
  }

  // Drawn in the photo's space, so that the icons' pixels compare with the photo's.
  const auto space = photoShot.glyphs->colorSpace() == platform::ColorSpace::none ? platform::ColorSpace::displayP3
                                                                                  : photoShot.glyphs->colorSpace();
  const auto oldDrawn = DodiRerBarPicture::barDrawn(was, scale, space, tint);
  const auto newDrawn = DodiRerBarPicture::barDrawn(now, scale, space, tint);
  if (!oldDrawn || !newDrawn || !std::isfinite(nowLength) || !std::isfinite(item->frame.width()) ||
      !std::isfinite(item->frame.minX())) {
    return refuse("image not drawable");
  }
  const Pixels oldPixels = pixelsOf(*oldDrawn);
  const Pixels newPixels = pixelsOf(*newDrawn);
  // Half a point is the tolerance for the width: 24 against 24.4 with equal pixels counts as
  // unchanged.
  if (oldPixels == newPixels && std::abs(nowLength - item->frame.width()) < 0.5) return std::nullopt;

  const int L = rounded((item->frame.minX() - region.minX()) * scale);
  const int Rt = rounded((item->frame.maxX() - region.minX()) * scale);
  // The image is taken to sit centred in its item. An item over columns 100 to 148 with a 36 pixel
  // image has a slack of 6, so the old image is expected at column 106.
  const int slack = (Rt - L - oldPixels.width) / 2;
  const int expected = L + slack;
  if (W < oldPixels.width || H < oldPixels.height) return refuse("old image does not fit the photo");
  const auto found = DodiRerOwnRedrawMath::findOld(photo, oldPixels, expected);
  if (!found) return refuse("old image does not fit the photo");
  // A score above 24 is too poor a match: splicing there could overwrite other pixels than the old
  // icon's.
  if (found->score > 24) {
    return refuse(fmt::format("old image found only at score {:.1f} (x {}, expected {})", found->score, found->x,
                              expected));
  }

  DodiRerOwnRedrawMath::Splice splice;
  // Positive when the icon narrows: 24 to 20 points at scale 2 gives 8. A wider icon gives a
  // negative shift and grows to the left.
  splice.shift = rounded((item->frame.width() - nowLength) * scale);
  // Measured from where the old image was found, not from L, so a photo slightly off the layout is
  // still edited in the right place.
  splice.itemLeft = found->x - slack;
  splice.itemRight = splice.itemLeft + (Rt - L);
  splice.newLeft = splice.itemLeft + splice.shift;
  // Centres the new image in what is left of the item. With edges 100 and 148, a shift of 8 and a
  // 30 pixel image, newLeft is 108 and nowX is 113.
  splice.nowX = splice.newLeft + (splice.itemRight - splice.newLeft - newPixels.width) / 2;
  splice.nowY = found->y + (oldPixels.height - newPixels.height) / 2;
  const Pixels editedPixels{DodiRerOwnRedrawMath::edited(photo, splice, newPixels), W, H};
  const platform::ImageRef editedImage = DodiRerOwnRedrawMath::image(editedPixels, scale, space);
  if (!editedImage) return refuse("new photo not made");

  // Taken back from the rounded pixels, so the layout moves exactly as far as the photo did: 3.7
  // points at scale 2 become 7 pixels, which is 3.5 points.
  const double shiftPt = splice.shift / scale;
  // The item pointer leads into the cover's live request, so the log line after the presentation
  // uses this copy.
  const double oldWidth = item->frame.width();
  cover::TightState state = *tight;
  const double itemMinX = item->frame.minX();
  DodiRerAwayLogic::shiftLeftOf(state.inputs, state.unlisted, id, itemMinX, shiftPt);
  for (auto& each : state.inputs.items) {
    if (each.id != id) continue;
    // Its right edge stays where the bar puts it.
    each.frame = platform::Rect::make(each.frame.maxX() - nowLength, each.frame.minY(), nowLength, each.frame.height());
    each.isOwn = true;
  }

  DodiRerCaptureSet set;
  set.background = photoShot.background;
  set.glyphs = editedImage;
  set.rectPt = photoShot.region;
  set.scale = scale;
  set.notes = {"own icon " + id + " redrawn"};

  ButtonImages atShot = needs_.ownImagesInPhoto;
  // From the next picture on, this button's image in the photo is the new one. This has to be
  // noted before presenting.
  atShot[key] = now;
  needs_.noteOwnImagesAtShot(atShot);
  needs_.nameShot("ownIconRedraw");
  const auto shown = needs_.present(set, state, false, !state.unlisted.empty());
  if (!shown) {
    // The old photo stays up, so the old images are noted again. Otherwise a later redraw would
    // search that photo for an image it does not hold.
    needs_.noteOwnImagesAtShot(needs_.ownImagesInPhoto);
    return refuse("the picture refused: " + shown.error().printed());
  }
  DodiRerDiag::line(fmt::format("OWNDRAW {} redrawn while our icons are on another screen's bar: old found at x {} y {} "
                                "score {:.1f} (expected x {}), {:.1f} -> {:.1f} pt wide, items left of it moved {:.1f} pt",
                                id, found->x, found->y, found->score, expected, oldWidth, nowLength, shiftPt));
  return *shown;
}
