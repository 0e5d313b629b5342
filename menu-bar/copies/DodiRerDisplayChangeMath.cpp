/*
 * Turns display, bar and picture measurements into shifts, row counts, bounds and lifts. The
 * functions share no state and need no call order; photoRows and reflowExtraPx use nearest to
 * reach whole pixels. A missing optional leads to a neutral result, such as none, zero, all rows
 * or the given left bound, not to an error.
 */
#include "menu-bar/copies/DodiRerDisplayChangeMath.h"

#include <algorithm>
#include <cmath>

namespace DodiRerDisplayChangeMath {

// NaN and the infinities become 0, because rounding them to an integer gives no meaningful value.
long long nearest(double x) { return std::isfinite(x) ? std::llround(x) : 0; }

platform::Rect shiftedWithScreen(const platform::Rect& placed, const platform::Rect& recordedScreen,
                                 const platform::Rect& currentScreen) {
  return placed.offsetBy(currentScreen.maxX() - recordedScreen.maxX(), currentScreen.maxY() - recordedScreen.maxY());
}

std::optional<double> survivorBandHeight(std::optional<double> barHeightPt) {
  if (!barHeightPt) return std::nullopt;
  if (std::abs(*barHeightPt - 33) <= 0.5) return 25.0;
  if (std::abs(*barHeightPt - 39) <= 0.5) return 29.0;
  return barHeightPt;
}

PhotoRows photoRows(int photoWidthPx, int photoHeightPx, double photoWidthPt, std::optional<double> photoHeightPt,
                    int pictureHeightPx, double pictureScale) {
  PhotoRows rows{std::nullopt, photoHeightPx};
  // A photo narrower than 17 pixels is too narrow to tell its height from its width.
  if (photoHeightPt) {
    rows.measuredPt = photoHeightPt;
  } else if (photoWidthPx >= 17) {
    rows.measuredPt = photoHeightPx * photoWidthPt / photoWidthPx;
  }
  if (!rows.measuredPt || pictureScale <= 0) return rows;
  const double pictureHeightPt = pictureHeightPx / pictureScale;
  const double m = *rows.measuredPt;
  // The half point of slack ignores rounding differences. An 80-row photo measuring 40 pt against
  // a 60-pixel picture at scale 2 (30 pt) keeps 80 * 30 / 40 = 60 rows.
  if (m > 0.5 + pictureHeightPt) {
    const long long keep = nearest(photoHeightPx * pictureHeightPt / m);
    if (keep >= 1 && keep < photoHeightPx) rows.keptRows = static_cast<int>(keep);
  }
  return rows;
}

MenusEnd menusEnd(const MenusEndInputs& in) {
  // The recorded offset wins over the provider's answer, and a notched bar uses neither.
  if (!in.notched && in.sameOwnerOffset) {
    return {std::min(in.displayMinX + *in.sameOwnerOffset + 8, in.leftPt), true};
  }
  if (!in.notched && in.providerEnd && *in.providerEnd > 0) {
    const double x = *in.providerEnd;
    for (const auto& [minX, maxX] : in.displaySpans) {
      // The comparisons are strict, so a point on the border of two displays belongs to neither.
      // With a span from 1440 to 3360, an answer of 1740 and displayMinX 0, the end is 300 + 8 =
      // 308.
      if (minX < x && x < maxX) return {std::min(x - minX + in.displayMinX + 8, in.leftPt), false};
    }
  }
  return {in.leftPt, false};
}

double holdRemaining(double holdLength, double now, double firstSeen) { return holdLength - (now - firstSeen); }

int reflowExtraPx(int pictureWidthPx, double frameWidth, double frameMaxX, double displayMaxX) {
  if (!(frameMaxX < displayMaxX - 1)) return 0;
  const long long extra = nearest(pictureWidthPx / std::max(1.0, frameWidth) * (displayMaxX - frameMaxX));
  // The cap is applied before narrowing, so a huge product cannot overflow the int.
  return extra >= 1 ? static_cast<int>(std::min<long long>(extra, 1 << 20)) : 0;
}

double standInLift(std::optional<double> coverBarHeight, std::optional<double> barHeight) {
  if (!coverBarHeight || !barHeight) return 0;
  return (*coverBarHeight - *barHeight) * 0.5;
}

}  // namespace DodiRerDisplayChangeMath
