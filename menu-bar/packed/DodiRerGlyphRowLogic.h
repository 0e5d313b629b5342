#pragma once

#include "platform/Geometry.h"
#include "platform/Value.h"

#include <optional>
#include <vector>

// Where the packed cover's glyphs stand on a screen, as remembered per screen: one pair
// [from the right edge to the glyph's middle, width] per glyph in points, rounded to halves
// so that a remembered row does not change with every photograph. Keeps no state.
namespace DodiRerGlyphRowLogic {

struct Entry {
  double fromRight = 0;
  double width = 0;
  friend bool operator==(const Entry&, const Entry&) = default;
};
using Row = std::vector<Entry>;

// To the nearest half, halves away from zero (123.25 gives 123.5, 123.24 gives 123.0).
[[nodiscard]] double halfRounded(double value);
// The row of glyphs drawn at `dests` on a screen whose right edge is `screenMaxX`, ordered by
// their left edges (equal edges keep their order).
[[nodiscard]] Row row(const std::vector<platform::Rect>& dests, double screenMaxX);
[[nodiscard]] platform::Value stored(const Row& row);
// A stored row; none when it is no list of number pairs. Pairs that are not two finite
// numbers are left out.
[[nodiscard]] std::optional<Row> row(const platform::Value& value);

// The pixel columns a glyph drawn at `dest` takes in a picture whose left edge is `originX`
// (points) at `scale` pixels a point, widened by `pad` pixels and kept within 0...`limit`,
// and where they go when the glyph moves by `move` points; none when nothing is left.
struct ColumnSpan {
  int lo = 0;
  int hi = 0;
  int to = 0;
  friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};
[[nodiscard]] std::optional<ColumnSpan> columnSpan(const platform::Rect& dest, int pad, int limit, double move,
                                                   double originX, double scale);

}  // namespace DodiRerGlyphRowLogic
