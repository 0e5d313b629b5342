#pragma once

#include "menu-bar/packed/DodiRerGlyphBoxes.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Small pixel helpers shared by the ink analysis files.
namespace DodiRerInkScan {

constexpr std::uint8_t kInkAlpha = 2;

// Clamped so outside coordinates never overflow the integer conversion.
inline long long clampedInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<long long>(std::clamp(v, -1e12, 1e12));
}
inline long long roundedPx(double v) { return clampedInt(std::round(v)); }
inline long long floorPx(double v) { return clampedInt(std::floor(v)); }
inline long long ceilPx(double v) { return clampedInt(std::ceil(v)); }

inline std::uint8_t alphaAt(const DodiRerGlyphBoxes::Photo& p, long long x, long long y) {
  return p.pixels[static_cast<std::size_t>((y * p.widthPx + x) * 4 + 3)];
}

// One flag per column: does any row hold ink there.
std::vector<std::uint8_t> inkColumns(const DodiRerGlyphBoxes::Photo& photo);

struct RowSpan {
  long long top = 0;
  long long bottom = 0;
};
// Top and bottom ink rows over the full height within columns [c0, c1), clamped to the photo.
std::optional<RowSpan> inkRows(const DodiRerGlyphBoxes::Photo& photo, long long c0, long long c1);

}  // namespace DodiRerInkScan
