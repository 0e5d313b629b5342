/*
 * Works out where a copy lies, how many picture rows it needs, which rows fade at its foot, which
 * columns are painted below the band and where the menus end. The functions keep no state and do
 * not call the platform, so the same input gives the same result. Pixel buffers are four bytes a
 * pixel with alpha last and no padding between rows. Bad buffers and cases without an answer come
 * back as -1, an empty list or none, which callers must check.
 */
#include "menu-bar/copies/DodiRerCopyMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace DodiRerCopyMath {

int nearest(double x) {
  // NaN, infinities and values too large for an int become 0, since converting them would be
  // undefined. 2.5 gives 3 and -2.5 gives -3.
  if (!std::isfinite(x) || std::abs(x) >= static_cast<double>(INT_MAX)) return 0;
  return static_cast<int>(std::lround(x));
}

Offset plannedOffset(const platform::Rect& coverScreen, const platform::Rect& copyScreen,
                     std::optional<double> coverBarPt, std::optional<double> copyBarPt) {
  // With y up, half the difference in bar heights brings the centres together. For a cover bar of
  // 37 and a copy bar of 24 the copy moves up by 6.5.
  const double extra = coverBarPt && copyBarPt ? (*coverBarPt - *copyBarPt) * 0.5 : 0;
  return {copyScreen.maxX() - coverScreen.maxX(), copyScreen.maxY() - coverScreen.maxY() + extra};
}

std::optional<DodiRerGlyphBoxes::FootFade> coverFootFade(double barHeightPt, double scale, int cropMaxY,
                                                         int lowestInkRow) {
  const int barRows = nearest(scale * barHeightPt);
  if (cropMaxY < barRows) return std::nullopt;
  // The fade starts 11 pt below the bar's middle, or just under the lowest ink if that is further
  // down. A 24 pt bar at scale 2 has 48 rows and starts at 46, which is just allowed; ink in row
  // 46 pushes the start to 47 and there is no fade.
  const int start = std::max(nearest((barHeightPt * 0.5 + 11) * scale), lowestInkRow + 1);
  if (barRows - 2 < start) return std::nullopt;
  return DodiRerGlyphBoxes::FootFade{start, barRows, scale};
}

int lowestInkRow(const std::uint8_t* pixels, std::size_t bytes, int width, int height, int minX, int maxX) {
  if (!pixels || width <= 0 || height <= 0 ||
      bytes != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return -1;
  const int from = std::max(minX, 0);
  const int to = std::min(maxX, width);
  // The search runs from the bottom up, so the first hit is the answer. A column range that is
  // empty after clamping gives -1.
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width * 4;
    for (int x = from; x < to; ++x) {
      if (row[x * 4 + 3] > 1) return y;
    }
  }
  return -1;
}

std::vector<DodiRerTightCompose::ColumnRange> belowBandStretches(const std::uint8_t* glyphs, std::size_t bytes,
                                                                 int width, int height, const platform::Rect& cropPx,
                                                                 int barRows, const std::vector<PlacedColumns>& placed) {
  std::vector<DodiRerTightCompose::ColumnRange> stretches;
  if (!glyphs || width <= 0 || height <= 0 ||
      bytes != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return stretches;
  const int cropMinX = static_cast<int>(cropPx.minX());
  const int cropMaxX = static_cast<int>(cropPx.maxX());
  const int firstRow = static_cast<int>(cropPx.maxY());
  // The bar's last row is left out, and the rows start right below the crop.
  const int endRow = std::min(height, barRows - 1);
  std::vector<bool> ink(static_cast<std::size_t>(width), false);
  if (firstRow >= 0 && firstRow < endRow) {
    for (int y = firstRow; y < endRow; ++y) {
      const std::uint8_t* row = glyphs + static_cast<std::size_t>(y) * width * 4;
      for (int x = 0; x < width; ++x) {
        if (row[x * 4 + 3] > 24) ink[static_cast<std::size_t>(x)] = true;
      }
    }
  }
  // Marks start from the ink but are kept apart from it. Moved glyphs are judged by the ink at
  // their source alone, so one glyph's new place cannot make another count as inked.
  std::vector<bool> marks = ink;
  for (const auto& each : placed) {
    const int from = std::max(each.sourceStart, 0);
    const int to = std::min(each.sourceEnd, width);
    bool inked = false;
    for (int x = from; x < to && !inked; ++x) inked = ink[static_cast<std::size_t>(x)];
    if (!inked) continue;
    const int destFrom = std::max(each.destStart, 0);
    // The destination is as wide as the source: 40 to 52 moved to 100 marks 100 to 112.
    const int destTo = std::min(each.destStart + each.sourceEnd - each.sourceStart, width);
    for (int x = destFrom; x < destTo; ++x) marks[static_cast<std::size_t>(x)] = true;
  }
  const int start = std::max(cropMinX, 0);
  const int end = std::min(width, cropMaxX);
  int x = start;
  while (x < end) {
    if (!marks[static_cast<std::size_t>(x)]) {
      ++x;
      continue;
    }
    const int k = x;
    while (x < end && marks[static_cast<std::size_t>(x)]) ++x;
    // Each run grows by 2 on both sides but stays within the crop. Marks in 10 to 19 give 8 to 22;
    // a next run starting at 24 also begins at 22 and is joined to it.
    DodiRerTightCompose::ColumnRange run{std::max(start, k - 2), std::min(x + 2, end)};
    if (!stretches.empty() && stretches.back().end >= run.first) {
      stretches.back().end = std::max(stretches.back().end, run.end);
    } else {
      stretches.push_back(run);
    }
  }
  if (!placed.empty()) {
    const int firstDest = std::ranges::min(placed, {}, &PlacedColumns::destStart).destStart;
    // This also applies when no column was marked, so the result can be the whole crop although
    // the list was empty before.
    if (cropMinX < firstDest - 2) {
      int upper = cropMaxX;
      std::vector<DodiRerTightCompose::ColumnRange> after;
      for (const auto& each : stretches) {
        if (each.first <= cropMaxX) {
          upper = std::max(upper, each.end);
        } else {
          after.push_back(each);
        }
      }
      stretches = {{cropMinX, upper}};
      stretches.insert(stretches.end(), after.begin(), after.end());
    }
  }
  return stretches;
}

int rowsToBarBottom(int shownWidth, double barPt, double topGap, double plannedWidth) {
  // The result is the height in points from the copy's top to the bar's bottom, turned into pixels
  // by the picture's own scale. 1000 columns over 500 pt, with a 37 pt bar and a gap of 2, give 70
  // rows. The lower limit of 1 avoids dividing by zero.
  return nearest(shownWidth * (barPt - topGap) / std::max(1.0, plannedWidth));
}

double snappedPixelsPerPoint(double k) {
  // 2.015 becomes 2, while 2.03 is left as it is.
  const double whole = std::round(k);
  // A hair over 0.02 from floating-point noise still snaps.
  return std::abs(k - whole) <= 0.02 + 1e-9 ? whole : k;
}

double menusEnd(const MenusEndInputs& in) {
  double end = in.raw - 10;
  if (in.seen > 0 && in.seenScreenMinX) {
    // With a raw end of 1940 the start is 1930. An end seen at 487 on a display at 0, carried to
    // one at 1440, gives 1935, and the larger value wins.
    const double carried = std::min(in.seen - *in.seenScreenMinX + in.screenMinX + 8, in.raw);
    end = std::max(end, carried);
  }
  // A settling copy can just move the end to the left, and it must start inside this display.
  if (in.settlingCopyMinX && *in.settlingCopyMinX > in.screenMinX && *in.settlingCopyMinX < end)
    end = *in.settlingCopyMinX;
  return end;
}

}  // namespace DodiRerCopyMath
