#pragma once

#include "app/RawValue.h"

namespace usage {

// How a badge segment is coloured: plain, by how much is used, or in the user's colour.
enum class BadgeColorMode { monochrome, threshold, custom };

}  // namespace usage

template <>
struct RawValues<usage::BadgeColorMode> {
  static constexpr RawValueTable<usage::BadgeColorMode, 3> cases{{
      {usage::BadgeColorMode::monochrome, "monochrome"},
      {usage::BadgeColorMode::threshold, "threshold"},
      {usage::BadgeColorMode::custom, "custom"},
  }};
};
