#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <optional>
#include <vector>

// The measures of the settings controls, apart from the views that draw them.
namespace SettingsCardMath {

inline constexpr double kRowInsetX = 22;
inline constexpr double kRowInsetY = 14;
inline constexpr double kSurfaceInset = 6;
inline constexpr double kSurfaceRadius = 12;
inline constexpr double kHairlineWidth = 0.5;

struct Hairline {
  platform::Point from;
  platform::Point to;
};

// One hairline under every row but the last, given the rows' bottom edges (card space, y
// down) and the card's width.
std::vector<Hairline> hairlines(const std::vector<double>& rowMaxYs, double cardWidth);

// A chip is as wide as its token plus 16, never under 28.
double chipWidth(double tokenWidth);

// Where an input well's text sits in `frame`: 8 in from each side, centred on a line as high as
// the font's box (15 without a font), never of negative width.
platform::Rect inputTextRect(const platform::Rect& frame, std::optional<double> fontHeight);

struct WellLook {
  platform::Color fill;  // unused for a light well, which fills with the text background
  bool fillsWithTextBackground = false;
  bool strokesWithAccent = false;
  platform::Color stroke;
  double strokeWidth = 1;
};
WellLook wellLook(bool dark, bool editing);

}  // namespace SettingsCardMath
