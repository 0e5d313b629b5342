// The packed picture and every variant the cover and its copies pick from: dimmed, over the
// revealed desktop, continued below the band on taller bars; the one a bar wants now, and every
// variant made again when the picture is recoloured onto its bar.

#include "menu-bar/packed/PackedPictures.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/copies/DodiRerCopyMath.h"
#include "menu-bar/packed/DodiRerTightCompose.h"

#include <fmt/format.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

using platform::ImageRef;

// False when either picture is missing, so callers also use it as their null check.
bool sameSize(const platform::ImageRef& a, const platform::ImageRef& b) {
  return a && b && a->width() == b->width() && a->height() == b->height();
}

// Counts whole rows as stored, so any padding at the end of a row is included.
std::size_t byteCount(const platform::Image& image) { return image.bytesPerRow() * static_cast<std::size_t>(image.height()); }

// The same picture, or one the same to the byte: size, scale, colour space and pixels.
bool sameBytes(const platform::ImageRef& a, const platform::ImageRef& b) {
  // Also true when both are null, so two records that lack the same picture can still match.
  if (a == b) return true;
  if (!a || !b || a->width() != b->width() || a->height() != b->height() || a->scale() != b->scale() ||
      a->colorSpace() != b->colorSpace())
    return false;
  return std::memcmp(a->data(), b->data(), byteCount(*a)) == 0;
}

// The crop as whole pixels, when it lies within the picture.
std::optional<platform::PixelRect> pixelCrop(const platform::Image& image, const platform::Rect& crop) {
  // Fractions are cut off towards zero, so a crop starting at 10.7 begins at pixel 10. The bounds
  // are checked on the cut values.
  const platform::PixelRect rect{static_cast<int>(crop.minX()), static_cast<int>(crop.minY()),
                                 static_cast<int>(crop.width()), static_cast<int>(crop.height())};
  if (rect.x < 0 || rect.y < 0 || rect.width < 1 || rect.height < 1 || rect.x + rect.width > image.width() ||
      rect.y + rect.height > image.height())
    return std::nullopt;
  return rect;
}

const ImageRef& picked(DodiRerBarDimLogic::Variant variant, const PackedPictures& pictures, const ImageRef& fallback) {
  using enum DodiRerBarDimLogic::Variant;
  // May hand back an empty picture when that variant was not made; the caller then tries its next
  // choice.
  switch (variant) {
    case shownDimRevealed:
      return pictures.shownDimRevealed();
    case dimRevealed:
      return pictures.dimRevealed();
    case shownDim:
      return pictures.shownDim();
    case dim:
      return pictures.dim();
    case shownRevealed:
      return pictures.shownRevealed();
    case revealed:
      return pictures.revealed();
    case base:
      break;
  }
  return fallback;
}

}  // namespace

PackedPictures::PackedPictures(Needs needs) : needs_(std::move(needs)) {}

bool PackedPictures::Taken::sameAs(const Taken& other) const {
  // Compares everything the variants are made from. The below-band note is left out because it is
  // a result, still empty in the record being compared.
  return sameBytes(cutOut, other.cutOut) && sameBytes(composed, other.composed) &&
         sameBytes(background, other.background) && sameBytes(glyphs, other.glyphs) && cropPx == other.cropPx &&
         region == other.region && scale == other.scale && barHeightPt == other.barHeightPt &&
         darkBar == other.darkBar && drawn == other.drawn;
}

void PackedPictures::take(const ImageRef& cutOut, const ImageRef& composed, const ImageRef& background,
                          const platform::Rect& cropPx, const ImageRef& glyphs,
                          const std::vector<DodiRerTightPlan::Placement>& drawn, const platform::Rect& region,
                          double scale, double barHeightPt, const platform::Screen& screen, int changesAtShot) {
  // Set before the comparison, so the count is brought up to date even when the picture turns out
  // to be the same.
  brightChanges_ = changesAtShot;
  // Whether the bar darkens is asked each time and kept in the record, so a changed answer makes
  // the variants again even from identical pixels.
  Taken now{cutOut, composed, background, glyphs, cropPx, region, scale, barHeightPt, needs_.darkensWhenDimmed(screen),
            drawn, {}};
  if (taken_ && taken_->sameAs(now)) {
    // The variants stay as they are, but the line about painting below the band is logged again,
    // so each taken photograph has it.
    if (!taken_->belowBandNote.empty()) DodiRerDiag::line(taken_->belowBandNote);
    return;
  }
  // No record stands while the variants are being made. The new one is stored only afterwards, so
  // it never vouches for a half-made set.
  taken_.reset();
  makeVariants(cutOut, composed, background, cropPx, glyphs, drawn, region, scale, barHeightPt, now.darkBar);
  now.belowBandNote = belowBandNote_;
  taken_ = std::move(now);
}

// Builds in stages and returns as soon as an input is missing. Whatever was not reached stays
// empty, and barPicture falls back to what exists.
void PackedPictures::makeVariants(const ImageRef& cutOut, const ImageRef& composed, const ImageRef& background,
                                  const platform::Rect& cropPx, const ImageRef& glyphs,
                                  const std::vector<DodiRerTightPlan::Placement>& drawn, const platform::Rect& region,
                                  double scale, double barHeightPt, bool darkBar) {
  // Cleared first, so that an early return leaves no note from an earlier picture.
  belowBandNote_.clear();
  const int barRows = DodiRerCopyMath::nearest(scale * barHeightPt);
  platform::Rect crop = cropPx;

  // A crop down to the bar's bottom loses its last row, which shows the bar's edge.
  platform::ImageRef shown = cutOut;
  // Picture and crop must lose the row together, or the background cut below would not match the
  // icons in size. With 24 pt at scale 2 the bar has 48 rows, and a crop ending at 48 then ends at
  // 47. The caller's crop is untouched.
  if (static_cast<int>(crop.maxY()) >= barRows && shown && shown->height() >= 2) {
    if (auto cut = shown->cropped(0, 0, shown->width(), shown->height() - 1); cut && !cut->isEmpty()) {
      shown = std::move(cut);
      crop.size.height -= 1;
    }
  }

  // Every variant of an older picture goes before the new bright one is installed.
  set_ = Set{};
  set_.bright = shown;

  // Dimmed and revealed variants, from the background under the crop.
  if (!sameSize(background, composed) || !shown) return;
  // The crop is counted in the composed picture's pixels, so it fits the background only when both
  // have the same size, as tested just before.
  const auto rect = pixelCrop(*background, crop);
  if (!rect) return;
  set_.background = background->cropped(rect->x, rect->y, rect->width, rect->height);
  set_.dim = DodiRerBarPicture::dimmedGlyphs(shown, set_.background, darkBar);
  if (darkBar) set_.dimBackground = DodiRerBarPicture::darkenedBar(set_.background);
  set_.revealed = DodiRerBarPicture::revealedPicture(shown, set_.background);
  if (set_.dim) set_.dimRevealed = DodiRerBarPicture::revealedPicture(set_.dim, set_.background);

  // Below the band: where ink reaches down, and wherever a glyph drawn from it now stands.
  if (!sameSize(glyphs, composed)) return;
  // From here on only the taller variants are at stake; returning leaves the ones made above in
  // use.
  std::vector<DodiRerCopyMath::PlacedColumns> columns;
  columns.reserve(drawn.size());
  for (const auto& placement : drawn) {
    // Points to pixel columns counted from the region's left edge. With the region at 100 and
    // scale 2, a source 120..136 becomes 40..72 and a destination at 110 becomes 20.
    columns.push_back({DodiRerCopyMath::nearest((placement.source.minX() - region.minX()) * scale),
                       DodiRerCopyMath::nearest((placement.source.maxX() - region.minX()) * scale),
                       DodiRerCopyMath::nearest((placement.dest.minX() - region.minX()) * scale)});
  }
  const auto stretches = DodiRerCopyMath::belowBandStretches(glyphs->data(), byteCount(*glyphs), glyphs->width(),
                                                             glyphs->height(), crop, barRows, columns);
  if (stretches.empty()) return;
  // Starts at barRows - 1 for the same reason as the crop above: the bar's last row shows its
  // edge.
  const auto extended = DodiRerTightCompose::extendedBelowBand(composed, crop, barRows - 1, stretches);
  const auto extendedBackground = DodiRerTightCompose::extendedBelowBand(background, crop, barRows - 1, stretches);
  // Picture and background are needed as a pair to dim and reveal, so if either is missing no tall
  // variant is set.
  if (!extended || !extendedBackground) return;
  set_.shownBright = extended;
  set_.shownDim = DodiRerBarPicture::dimmedGlyphs(extended, extendedBackground, darkBar);
  set_.shownRevealed = DodiRerBarPicture::revealedPicture(extended, extendedBackground);
  if (set_.shownDim) set_.shownDimRevealed = DodiRerBarPicture::revealedPicture(set_.shownDim, extendedBackground);
  const int shift = static_cast<int>(crop.minX());
  std::string listed;
  for (const auto& stretch : stretches) {
    // Stretches end one past their last column and count from the whole picture; the stored ranges
    // include their last column and count from the crop. With the crop at 40, a stretch 60..80 is
    // stored as 20..39.
    set_.shownColumns.push_back({stretch.first - shift, stretch.end - shift - 1});
    listed += fmt::format("{}{:.1f}..{:.1f}", listed.empty() ? "" : ", ", stretch.first / scale + region.minX(),
                          stretch.end / scale + region.minX());
  }
  // Rows and columns are kept because rebaseCoverPicture builds the tall picture again from them
  // without the glyphs.
  set_.shownRows = extended->height();
  belowBandNote_ = fmt::format("COVER paints below its band in {} stretch(es): {} pt, down to {} px", stretches.size(),
                               listed, barRows - 1);
  DodiRerDiag::line(belowBandNote_);
}

void PackedPictures::rebaseCoverPicture(const ImageRef& bright, const ImageRef& background, const ImageRef& below,
                                        const std::optional<platform::Screen>& screen) {
  // The set is about to differ from what the last taken photograph gave. With the record left in
  // place, taking that same photograph again would be skipped and the recoloured pictures would
  // stay.
  taken_.reset();
  set_.bright = bright;
  set_.background = background;
  const bool dims = needs_.darkensWhenDimmed(screen);
  set_.dim = DodiRerBarPicture::dimmedGlyphs(bright, background, dims);
  set_.dimBackground = dims ? DodiRerBarPicture::darkenedBar(background) : nullptr;
  set_.revealed = DodiRerBarPicture::revealedPicture(bright, background);
  set_.dimRevealed = set_.dim ? DodiRerBarPicture::revealedPicture(set_.dim, background) : nullptr;
  // Dropped before the early returns below, so a tall picture in the old colours cannot be chosen
  // over the new ones.
  set_.shownBright.reset();
  set_.shownDim.reset();
  set_.shownRevealed.reset();
  set_.shownDimRevealed.reset();
  if (!below) return;
  std::vector<DodiRerTightCompose::ColumnRange> columns;
  // Back to ranges that end one past the last column: a stored 20..39 becomes 20..40.
  for (const auto& range : set_.shownColumns) columns.push_back({range.first, range.last + 1});
  const ImageRef tall = DodiRerBarPicture::belowBand(bright, below, set_.shownRows, columns);
  const ImageRef tallBackground = DodiRerBarPicture::belowBand(background, below, set_.shownRows, columns);
  if (!tall || !tallBackground) return;
  set_.shownBright = tall;
  set_.shownDim = DodiRerBarPicture::dimmedGlyphs(tall, tallBackground, dims);
  set_.shownRevealed = DodiRerBarPicture::revealedPicture(tall, tallBackground);
  set_.shownDimRevealed = set_.shownDim ? DodiRerBarPicture::revealedPicture(set_.shownDim, tallBackground) : nullptr;
  DodiRerDiag::line("COVER paints below its band again on the new colours (" +
                    std::to_string(set_.shownColumns.size()) + " stretch(es), " + std::to_string(set_.shownRows) +
                    " rows)");
}

void PackedPictures::dimOnDarkenedBar(const ImageRef& bright, const ImageRef& photo) {
  // The dimmed picture is replaced outside take, so the record must go, or an identical photograph
  // would not restore the set.
  taken_.reset();
  set_.dim = DodiRerBarPicture::dimmedGlyphs(bright, photo, true);
  set_.dimBackground = DodiRerBarPicture::darkenedBar(photo);
  // The tall dimmed picture was made before this change and no longer matches the new one, so it
  // is dropped and not offered by barPicture.
  set_.shownDim.reset();
}

ImageRef PackedPictures::barPicture(const ImageRef& bright, const platform::Screen& on) const {
  // The bright picture to fall back on: the one continued below the band if there is one, else the
  // caller's.
  const ImageRef& base = set_.shownBright ? set_.shownBright : bright;
  for (const auto variant : DodiRerBarDimLogic::variantsTried(needs_.barIsDimmed(on), needs_.revealPictureWanted(on))) {
    // The first variant in the list that exists wins, so one that could not be made is passed over
    // without a gap on the bar.
    if (const ImageRef& picture = picked(variant, *this, base)) return picture;
  }
  return base;
}
