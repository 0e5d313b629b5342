// The packed picture's variants: the one a bar wants now (dimmed, on a revealed desktop, or
// bright), and every variant made again when the picture is recoloured onto its bar.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/packed/DodiRerTightCompose.h"

namespace {

using platform::ImageRef;

// Returns a reference to the cover's own picture or to the fallback, so it must not outlive
// either. The picture may be empty; the caller tests it.
const ImageRef& picked(DodiRerBarDimLogic::Variant variant, const DodiRerCoverController& cover,
                       const ImageRef& fallback) {
  using enum DodiRerBarDimLogic::Variant;
  switch (variant) {
    case shownDimRevealed:
      return cover.tightShownDimRevealed;
    case dimRevealed:
      return cover.tightDimRevealed;
    case shownDim:
      return cover.tightShownDim;
    case dim:
      return cover.tightDim;
    case shownRevealed:
      return cover.tightShownRevealed;
    case revealed:
      return cover.tightRevealed;
    case base:
      break;
  }
  return fallback;
}

}  // namespace

// Takes the first variant in the tried order that has a picture, so one that couldn't be made
// gives way to the next.
ImageRef DodiRerCoverController::barPicture(const ImageRef& bright, const platform::Screen& on) const {
  // The picture that reaches below the band goes before the plain one whenever it exists.
  const ImageRef& base = tightShownBright ? tightShownBright : bright;
  for (const auto variant : DodiRerBarDimLogic::variantsTried(brightness_->barIsDimmed(on),
                                                              brightness_->revealPictureWanted(on))) {
    if (const ImageRef& picture = picked(variant, *this, base)) return picture;
  }
  return base;
}

// The plain variants are always made again; the tall ones only when there is a picture of what
// lies below. The shown columns and rows are read and stay as they were.
void DodiRerCoverController::rebaseCoverPicture(const ImageRef& bright, const ImageRef& background,
                                                const ImageRef& below, const std::optional<platform::Screen>& screen) {
  tightBright = bright;
  tightBackground = background;
  const bool dims = brightness_->darkensWhenDimmed(screen);
  tightDim = DodiRerBarPicture::dimmedGlyphs(bright, background, dims);
  tightDimBackground = dims ? DodiRerBarPicture::darkenedBar(background) : nullptr;
  tightRevealed = DodiRerBarPicture::revealedPicture(bright, background);
  // Built from the dimmed picture, so it comes after it and is empty when that is.
  tightDimRevealed = tightDim ? DodiRerBarPicture::revealedPicture(tightDim, background) : nullptr;
  // The tall pictures still show the old colours. Clearing them before the early returns lets
  // barPicture fall back to the new plain ones.
  tightShownBright.reset();
  tightShownDim.reset();
  tightShownRevealed.reset();
  tightShownDimRevealed.reset();
  if (!below) return;
  std::vector<DodiRerTightCompose::ColumnRange> columns;
  // The stored last column is included while the range's end is not: 10 to 19 becomes 10 to 20.
  for (const auto& range : tightShownColumns) columns.push_back({range.first, range.last + 1});
  const ImageRef tall = DodiRerBarPicture::belowBand(bright, below, tightShownRows, columns);
  const ImageRef tallBackground = DodiRerBarPicture::belowBand(background, below, tightShownRows, columns);
  // Without both the picture and its background no tall variant is set, so none is paired with a
  // background of another height.
  if (!tall || !tallBackground) return;
  tightShownBright = tall;
  tightShownDim = DodiRerBarPicture::dimmedGlyphs(tall, tallBackground, dims);
  tightShownRevealed = DodiRerBarPicture::revealedPicture(tall, tallBackground);
  tightShownDimRevealed = tightShownDim ? DodiRerBarPicture::revealedPicture(tightShownDim, tallBackground) : nullptr;
  DodiRerDiag::line("COVER paints below its band again on the new colours (" +
                    std::to_string(tightShownColumns.size()) + " stretch(es), " + std::to_string(tightShownRows) +
                    " rows)");
}
