/*
 * Turns glyph rectangles into a compact row measured from the screen's right edge, converts that
 * row to and from a stored value, and works out which pixel columns a glyph covers. The functions
 * share no state; a row made by one can go through stored and back.
 */
#include "menu-bar/packed/DodiRerGlyphRowLogic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace DodiRerGlyphRowLogic {

namespace {

// A pixel position as an int; values beyond an int saturate.
int saturated(double value) {
  // std::clamp passes NaN through, and converting NaN to int is undefined.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

double halfRounded(double value) { return std::round(value * 2) / 2; }

Row row(const std::vector<platform::Rect>& dests, double screenMaxX) {
  std::vector<std::size_t> order(dests.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, {}, [&](std::size_t k) { return dests[k].minX(); });
  Row out;
  out.reserve(dests.size());
  for (std::size_t k : order) {
    // With a right edge of 1440, a glyph from 1400 to 1420.3 has its middle 29.85 from the edge
    // and is kept as 30 and 20.5.
    out.push_back(Entry{halfRounded(screenMaxX - dests[k].midX()), halfRounded(dests[k].width())});
  }
  return out;
}

platform::Value stored(const Row& row) {
  platform::ValueArray out;
  for (const Entry& each : row) out.emplace_back(platform::ValueArray{each.fromRight, each.width});
  return out;
}

std::optional<Row> row(const platform::Value& value) {
  const auto* list = value.as<platform::ValueArray>();
  if (!list) return std::nullopt;
  Row out;
  for (const platform::Value& each : *list) {
    const auto* pair = each.as<platform::ValueArray>();
    // An element that is no list rejects the whole value, while a list of the wrong length is only
    // skipped. A result can therefore be an empty row rather than none.
    if (!pair) return std::nullopt;
    if (pair->size() != 2) continue;
    const auto fromRight = (*pair)[0].doubleValue();
    const auto width = (*pair)[1].doubleValue();
    if (!fromRight || !width || !std::isfinite(*fromRight) || !std::isfinite(*width)) continue;
    out.push_back(Entry{*fromRight, *width});
  }
  return out;
}

std::optional<ColumnSpan> columnSpan(const platform::Rect& dest, int pad, int limit, double move, double originX,
                                     double scale) {
  const double left = std::floor((dest.minX() - originX) * scale) - pad;
  const double right = std::ceil((dest.maxX() - originX) * scale) + pad;
  const double shift = std::round(move * scale);
  // Needed before the clamping below, where std::max(0.0, NaN) would quietly give 0.
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(shift)) return std::nullopt;
  const int lo = saturated(std::max(0.0, left));
  const int hi = saturated(std::min(static_cast<double>(limit), right));
  if (!(lo < hi)) return std::nullopt;
  // The shift is added to the clipped `lo`, and `to` is not held within the limit, so it can be
  // negative.
  return ColumnSpan{lo, hi, saturated(lo + shift)};
}

}  // namespace DodiRerGlyphRowLogic
