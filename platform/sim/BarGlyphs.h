#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <string>

namespace sim {

// The pictures other applications and the system show in the bar, in black ink on a clear
// ground (the bar tints them), centred in their item's window.
namespace BarGlyphs {

enum class Shape { ring, disc, square, triangle, bars, wifi, battery, toggles, letter, chevron };

// `inkWidth` points of ink, as tall as an icon of the bar, centred in `size` points.
platform::ImageRef shape(Shape shape, double inkWidth, platform::Size size, double scale, const std::string& letter = {});
// An application's own picture, centred in `size` points, whole points from the top left.
platform::ImageRef centred(const platform::Image& glyph, platform::Size size, double scale);
// A title in the bar's font, centred.
platform::ImageRef title(const std::string& text, platform::Size size, double scale);
double titleWidth(const std::string& text);
// A varied shape for an application's n-th item.
// The shapes an application's items take in turn, this many before they repeat.
constexpr std::size_t kShapesInTurn = 6;
Shape shapeFor(std::size_t index);
const char* name(Shape shape);

}  // namespace BarGlyphs
}  // namespace sim
