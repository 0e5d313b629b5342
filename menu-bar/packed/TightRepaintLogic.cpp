/*
 * Compares planned icon positions with the ink found in a photograph, measures how strong that ink
 * is, and converts the cover's band from points to a pixel crop. searchFrames and lostOrMovedInk
 * work from the same placements, and the search reaches further (2 pt) than the allowed drift (1
 * pt), so ink can be found and still be reported as moved. No state is kept between calls. Numbers
 * are checked or clamped before they become ints, because converting NaN or an oversized double is
 * undefined.
 */
#include "menu-bar/packed/TightRepaintLogic.h"

#include "menu-bar/cover/CoverBand.h"
#include "menu-bar/packed/DodiRerTightCompose.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace TightRepaintLogic {

namespace {

// Half away from zero; none for a value no int holds.
std::optional<int> roundedPx(double value) {
  // A value just under INT_MAX rounds to INT_MAX at most, so the cast below always fits.
  if (!std::isfinite(value) || std::abs(value) >= static_cast<double>(INT_MAX)) return std::nullopt;
  return static_cast<int>(std::round(value));
}

// A column edge clamped into [0, limit]; NaN counts as the near edge.
int clampedColumn(double value, int limit) {
  // The test is negated because comparisons with NaN are false: written as value <= 0, it would
  // let NaN reach the cast.
  if (!(value > 0)) return 0;
  if (value >= limit) return limit;
  return static_cast<int>(value);
}

std::string span(double left, double right) {
  return DodiRerTightCompose::scaleText(left) + ".." + DodiRerTightCompose::scaleText(right);
}

}  // namespace

std::vector<DodiRerGlyphBoxes::Frame> searchFrames(const std::vector<DodiRerTightPlan::Placement>& drawn) {
  std::vector<DodiRerGlyphBoxes::Frame> frames;
  frames.reserve(drawn.size());
  for (const auto& placement : drawn) {
    // A negative inset widens: a source spanning 100..120 is searched over 98..122, with its
    // height unchanged.
    frames.push_back({placement.id, placement.source.insetBy(-kSearchWideningPt, 0)});
  }
  return frames;
}

std::vector<std::string> lostOrMovedInk(const std::vector<DodiRerTightPlan::Placement>& drawn,
                                        const std::map<std::string, platform::Rect>& boxes) {
  std::vector<std::string> reports;
  for (const auto& placement : drawn) {
    const auto found = boxes.find(placement.id);
    // A bare id in the report means no ink was found, unlike the longer "moved" text. Boxes whose
    // id was not drawn are ignored.
    if (found == boxes.end()) {
      reports.push_back(placement.id);
      continue;
    }
    const platform::Rect& box = found->second;
    const platform::Rect& source = placement.source;
    // Written so that a non-finite edge counts as moved.
    const bool stayed = std::abs(box.minX() - source.minX()) <= kMovedSlackPt &&
                        std::abs(box.maxX() - source.maxX()) <= kMovedSlackPt;
    // Both edges must hold: a source at 100..120 found at 100.8..121.5 is reported, since its
    // right edge is 1.5 pt off.
    if (stayed) continue;
    reports.push_back(placement.id + " moved " + span(source.minX(), source.maxX()) + " -> " +
                      span(box.minX(), box.maxX()));
  }
  return reports;
}

std::vector<DodiRerGlyphBoxes::Peak> inkPeaks(std::span<const std::uint8_t> rgba, int widthPx, int heightPx,
                                              double originX, double scale,
                                              const std::vector<DodiRerGlyphBoxes::Box>& boxes) {
  if (widthPx < 1 || heightPx < 1 || !(scale > 0)) return {};
  // Dividing the byte count avoids a product that could overflow, and drops an incomplete last
  // row. Past this check, every index in the loops below lies inside the buffer.
  if (rgba.size() / 4 / static_cast<std::size_t>(widthPx) < static_cast<std::size_t>(heightPx)) return {};
  std::vector<DodiRerGlyphBoxes::Peak> peaks;
  peaks.reserve(boxes.size());
  for (const auto& box : boxes) {
    // Rounding outward takes in partly covered columns: at scale 2 and origin 0, a box at
    // 10.3..12.2 covers columns 20 to 24, with 25 as the exclusive end.
    const int first = clampedColumn(std::floor((box.rect.minX() - originX) * scale), widthPx);
    const int end = clampedColumn(std::ceil((box.rect.maxX() - originX) * scale), widthPx);
    int peak = 0;
    for (int x = first; x < end && peak < 255; ++x) {
      for (int y = 0; y < heightPx; ++y) {
        // Rows are read as tightly packed, four bytes to a pixel, with alpha last.
        const int alpha = rgba[(static_cast<std::size_t>(y) * widthPx + x) * 4 + 3];
        if (alpha <= peak) continue;
        peak = alpha;
        // This leaves only the current column; the peak test in the outer loop then ends the scan,
        // as no alpha can be higher.
        if (peak == 255) break;
      }
    }
    peaks.push_back({box.id, peak});
  }
  return peaks;
}

double bandHeightPt(double barHeightPt) { return CoverBand::bandPt(barHeightPt).value_or(barHeightPt); }

std::optional<platform::Rect> cropPx(double coverMinX, double coverMaxX, const platform::Rect& regionPt, double scale,
                                     double bandHeightPt, int widthPx, int heightPx) {
  // The offset and the width are rounded separately, so the right edge is their sum, not a rounded
  // edge of its own.
  const auto x = roundedPx((coverMinX - regionPt.minX()) * scale);
  // The band starts at the top of the photographed stretch.
  const std::optional<int> y = 0;
  const auto width = roundedPx((coverMaxX - coverMinX) * scale);
  const auto height = roundedPx(bandHeightPt * scale);
  if (!x || !y || !width || !height) return std::nullopt;
  if (*width <= 0 || *height <= 0 || *x < 0 || *y < 0) return std::nullopt;
  // The sums are made in long long because two large ints could overflow an int.
  if (static_cast<long long>(*x) + *width > widthPx || static_cast<long long>(*y) + *height > heightPx)
    return std::nullopt;
  return platform::Rect::make(*x, *y, *width, *height);
}

bool showsNoBar(const std::optional<DodiRerBarMeasure::RGB>& midRow) {
  // A missing colour answers false here and in showsABar. So does a dark one such as [10, 10, 10],
  // which is neither black enough nor bright enough.
  if (!midRow) return false;
  return std::ranges::all_of(*midRow, [](int channel) { return channel < 3; });
}

bool showsABar(const std::optional<DodiRerBarMeasure::RGB>& midRow) {
  return midRow && std::ranges::any_of(*midRow, [](int channel) { return channel >= 20; });
}

std::string rgbText(const DodiRerBarMeasure::RGB& rgb) {
  std::string out = "[";
  for (std::size_t i = 0; i < rgb.size(); ++i) out += (i ? ", " : "") + std::to_string(rgb[i]);
  return out + "]";
}

}  // namespace TightRepaintLogic
