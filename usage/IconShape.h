#pragma once

#include "app/RawValue.h"

// The glyph drawn with a badge segment.
enum class IconShape { pill, percentOnly, minimalDot, progressBar, battery, gaugeRing };

template <>
struct RawValues<IconShape> {
  static constexpr RawValueTable<IconShape, 6> cases{{
      {IconShape::pill, "pill"},
      {IconShape::percentOnly, "percentOnly"},
      {IconShape::minimalDot, "minimalDot"},
      {IconShape::progressBar, "progressBar"},
      {IconShape::battery, "battery"},
      {IconShape::gaugeRing, "gaugeRing"},
  }};
};
