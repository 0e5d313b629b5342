#pragma once

#include "app/RawValue.h"

// How a badge segment is coloured: plain, by how much is used, or in the user's colour.
enum class BadgeColorMode { monochrome, threshold, custom };

template <>
struct RawValues<BadgeColorMode> {
  static constexpr RawValueTable<BadgeColorMode, 3> cases{{
      {BadgeColorMode::monochrome, "monochrome"},
      {BadgeColorMode::threshold, "threshold"},
      {BadgeColorMode::custom, "custom"},
  }};
};
