#pragma once

#include "usage/BadgeColorSpec.h"
#include "usage/IconShape.h"

#include <optional>
#include <string>

namespace usage {

// One provider's part of the usage badge.
struct BadgeSegment {
  IconShape shape = IconShape::pill;
  // How full the glyph is drawn, 0...1; none when the headline has no percent.
  std::optional<double> fill;
  std::string text;
  BadgeColorSpec color;

  friend bool operator==(const BadgeSegment&, const BadgeSegment&) = default;
};

}  // namespace usage
