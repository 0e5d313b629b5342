// The packed picture and every variant the cover and its copies pick from: dimmed, over the
// revealed desktop, continued below the band on taller bars, and the fade at the bar's foot.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/copies/DodiRerCopyMath.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "platform/Clock.h"

#include <fmt/format.h>

#include <cmath>

namespace {

bool sameSize(const platform::ImageRef& a, const platform::ImageRef& b) {
  return a && b && a->width() == b->width() && a->height() == b->height();
}

// This counts any padding at the row ends. A padded picture therefore fails the size checks in the
// copy maths and is treated as having no ink.
std::size_t byteCount(const platform::Image& image) { return image.bytesPerRow() * static_cast<std::size_t>(image.height()); }

// The crop as whole pixels, when it lies within the picture.
std::optional<platform::PixelRect> pixelCrop(const platform::Image& image, const platform::Rect& crop) {
  // Fractions are cut off, not rounded, so 10.7 becomes 10. A crop that sticks out of the picture
  // gives none instead of being trimmed.
  const platform::PixelRect rect{static_cast<int>(crop.minX()), static_cast<int>(crop.minY()),
                                 static_cast<int>(crop.width()), static_cast<int>(crop.height())};
  if (rect.x < 0 || rect.y < 0 || rect.width < 1 || rect.height < 1 || rect.x + rect.width > image.width() ||
      rect.y + rect.height > image.height())
    return std::nullopt;
  return rect;
}

}  // namespace

// Replaces the packed picture and all its variants in one go. The bright picture and the facts
// about the shot are set first; the variants follow in stages, and an early return leaves the
// remaining ones empty. Readers must therefore cope with a missing variant, as sync does when it
// shows the bright picture for a missing dimmed one.
void DodiRerCoverController::setTightImages(const platform::ImageRef& cutOut, const platform::ImageRef& composed,
                                            const platform::ImageRef& background, const platform::Rect& cropPx,
                                            const platform::ImageRef& glyphs,
                                            const std::vector<DodiRerTightPlan::Placement>& drawn,
                                            const platform::Rect& region, double scale, double barHeightPt,
                                            const platform::Screen& screen) {
  const int barRows = DodiRerCopyMath::nearest(scale * barHeightPt);
  platform::Rect crop = cropPx;

  // The fade at the foot, left to the bar's own rows below the lowest ink.
  int lowest = -1;
  // The glyph layer is searched just when its columns line up with the composed picture and the
  // crop lies within them. Otherwise lowest stays -1 and the fade is placed by the bar's height
  // alone.
  if (glyphs && composed && glyphs->width() == composed->width() && crop.minX() >= 0 &&
      crop.maxX() <= composed->width()) {
    lowest = DodiRerCopyMath::lowestInkRow(glyphs->data(), byteCount(*glyphs), glyphs->width(), glyphs->height(),
                                           static_cast<int>(crop.minX()), static_cast<int>(crop.maxX()));
  }
  // This needs the crop before its last row is taken off below. For a bar of 48 rows, a crop
  // trimmed to 47 would count as ending above the bar and get no fade.
  tightFootFade = DodiRerCopyMath::coverFootFade(barHeightPt, scale, static_cast<int>(crop.maxY()), lowest);
  if (view) {
    // While the full-screen cover is up the view gets no fade, but tightFootFade still keeps the
    // value worked out.
    const auto wanted = fullScreenBar_->coverShown() ? std::nullopt : tightFootFade;
    if (view->footFade != wanted) {
      view->footFade = wanted;
      view->updateFootMask();
    }
  }
  // Logged when the fade differs from the last one logged, so a run of equal pictures adds one
  // line.
  if (tightFootFade && tightFootFade != lastLoggedFootFade) {
    lastLoggedFootFade = tightFootFade;
    DodiRerDiag::line(fmt::format("COVER foot left to the bar: from row {} to {}", tightFootFade->startRow,
                                  tightFootFade->barRows));
  }

  // A crop down to the bar's bottom loses its last row, which shows the bar's edge.
  platform::ImageRef shown = cutOut;
  // At least two rows are needed so that one is left after the cut.
  if (static_cast<int>(crop.maxY()) >= barRows && shown && shown->height() >= 2) {
    if (auto cut = shown->cropped(0, 0, shown->width(), shown->height() - 1); cut && !cut->isEmpty()) {
      shown = std::move(cut);
      // The crop shrinks just when the picture really was cut. The two must describe the same
      // rows, because the background is taken by this crop further down.
      crop.size.height -= 1;
    }
  }

  // Every variant of an older picture goes before the new bright one is installed.
  tightBright = shown;
  tightBrightChanges = changesAtShot;
  // Left in place, an old variant would show the former layout whenever one of the early returns
  // below is taken.
  tightDim.reset();
  tightBackground.reset();
  tightDimBackground.reset();
  tightRevealed.reset();
  tightShownRevealed.reset();
  tightDimRevealed.reset();
  tightShownDimRevealed.reset();
  tightShownBright.reset();
  tightShownDim.reset();
  tightShownColumns.clear();
  tightShownRows = 0;
  tightShotRevealed = tightPlanShotRevealed = DodiRerDesktopReveal::readNow();
  tightShotAt = platform::Clock::now();
  tightShotMainID = barHolderID();
  tightShotScreenID = displayID(screen);
  tightShotScreenFrame = screen.frame;
  // The new picture is in place by now, so reshoots begun for an older one are overtaken.
  brightness_->supersedeReshoots();
  tightPhoto = TightPhoto{glyphs, background, region, scale};
  ownImagesInPhoto = ownImagesAtShot;

  // Dimmed and revealed variants, from the background under the crop.
  if (!sameSize(background, composed) || !shown) return;
  const auto rect = pixelCrop(*background, crop);
  if (!rect) return;
  // Cut by the shortened crop, so that it lies under the shown picture row for row.
  tightBackground = background->cropped(rect->x, rect->y, rect->width, rect->height);
  const bool darkBar = brightness_->darkensWhenDimmed(screen);
  tightDim = DodiRerBarPicture::dimmedGlyphs(shown, tightBackground, darkBar);
  // A separate dimmed background exists just for a bar that darkens; for other bars it stays
  // empty.
  if (darkBar) tightDimBackground = DodiRerBarPicture::darkenedBar(tightBackground);
  tightRevealed = DodiRerBarPicture::revealedPicture(shown, tightBackground);
  if (tightDim) tightDimRevealed = DodiRerBarPicture::revealedPicture(tightDim, tightBackground);

  // Below the band: where ink reaches down, and wherever a glyph drawn from it now stands.
  if (!sameSize(glyphs, composed)) return;
  std::vector<DodiRerCopyMath::PlacedColumns> columns;
  columns.reserve(drawn.size());
  for (const auto& placement : drawn) {
    // Places in points become columns of the photo. With the region starting at 900 and scale 2, a
    // glyph from 910 to 922 covers columns 20 to 44.
    columns.push_back({DodiRerCopyMath::nearest((placement.source.minX() - region.minX()) * scale),
                       DodiRerCopyMath::nearest((placement.source.maxX() - region.minX()) * scale),
                       DodiRerCopyMath::nearest((placement.dest.minX() - region.minX()) * scale)});
  }
  const auto stretches = DodiRerCopyMath::belowBandStretches(glyphs->data(), byteCount(*glyphs), glyphs->width(),
                                                             glyphs->height(), crop, barRows, columns);
  if (stretches.empty()) return;
  // The bar's last row is left out here too, matching the rows that were searched for ink. Picture
  // and background are extended with the same stretches, so that the dimmed and revealed versions
  // can be made from them as a pair.
  const auto extended = DodiRerTightCompose::extendedBelowBand(composed, crop, barRows - 1, stretches);
  const auto extendedBackground = DodiRerTightCompose::extendedBelowBand(background, crop, barRows - 1, stretches);
  // Without both of them none of the taller variants is set, and the copies make do with the plain
  // picture.
  if (!extended || !extendedBackground) return;
  tightShownBright = extended;
  tightShownDim = DodiRerBarPicture::dimmedGlyphs(extended, extendedBackground, darkBar);
  tightShownRevealed = DodiRerBarPicture::revealedPicture(extended, extendedBackground);
  if (tightShownDim) tightShownDimRevealed = DodiRerBarPicture::revealedPicture(tightShownDim, extendedBackground);
  const int shift = static_cast<int>(crop.minX());
  std::string listed;
  for (const auto& stretch : stretches) {
    // Columns are stored counted from the crop's left edge, with the last one included. A stretch
    // from 108 up to but not including 122 in a crop at 100 becomes 8 to 21.
    tightShownColumns.push_back({stretch.first - shift, stretch.end - shift - 1});
    // The log gives the same stretches in points on the display, with the end not included.
    listed += fmt::format("{}{:.1f}..{:.1f}", listed.empty() ? "" : ", ", stretch.first / scale + region.minX(),
                          stretch.end / scale + region.minX());
  }
  tightShownRows = extended->height();
  DodiRerDiag::line(fmt::format("COVER paints below its band in {} stretch(es): {} pt, down to {} px",
                                stretches.size(), listed, barRows - 1));
}
