/*
 * Names the six badge glyphs and, through the RawValues specialisation, ties each to a fixed text.
 */
#pragma once

#include "app/RawValue.h"

namespace usage {

// The glyph drawn with a badge segment.
enum class IconShape { pill, percentOnly, minimalDot, progressBar, battery, gaugeRing };

}  // namespace usage

template <>
struct RawValues<usage::IconShape> {
  // A new shape needs a row here and a larger size.
  static constexpr RawValueTable<usage::IconShape, 6> cases{{
      {usage::IconShape::pill, "pill"},
      {usage::IconShape::percentOnly, "percentOnly"},
      {usage::IconShape::minimalDot, "minimalDot"},
      {usage::IconShape::progressBar, "progressBar"},
      {usage::IconShape::battery, "battery"},
      {usage::IconShape::gaugeRing, "gaugeRing"},
  }};
};
