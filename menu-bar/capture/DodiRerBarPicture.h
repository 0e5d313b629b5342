#pragma once

#include "menu-bar/packed/DodiRerTightCompose.h"
#include "platform/Geometry.h"
#include "platform/Icon.h"
#include "platform/Image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Reshaping and repainting pictures of a bar stretch for the cover and its copies. Each
// operation returns a new picture and leaves its inputs alone; none when its inputs don't fit.
namespace DodiRerBarPicture {

// Channel levels of a bar as the system dims it: 0.57 of the linear light, sRGB-encoded.
const std::array<std::uint8_t, 256>& dimmedBarLevels();

struct Framed {
  platform::ImageRef image;
  platform::Rect frame;
};

// Widened on the left by repeating the colour of its left edge.
platform::ImageRef widenLeft(const platform::ImageRef& picture, double byPt, double pxPerPt);
// The part of the picture right of x.
std::optional<Framed> cutLeft(const platform::ImageRef& picture, const platform::Rect& frame, double x);
// The part right of the camera housing, whose free area begins at `notchMinX`.
std::optional<Framed> cutAtNotch(const platform::ImageRef& picture, const platform::Rect& frame,
                                 std::optional<double> notchMinX);
platform::ImageRef tallFromFlat(const platform::ImageRef& photo, int width, int rows);
// The band continued downwards by repeating its bottom row.
platform::ImageRef tallFromBand(const platform::ImageRef& band, int rows);
// The band with `below` kept under it only in the given half-open column ranges.
platform::ImageRef belowBand(const platform::ImageRef& band, const platform::ImageRef& below, int rows,
                             std::vector<DodiRerTightCompose::ColumnRange> columns);
platform::ImageRef darkenedBar(const platform::ImageRef& picture);
platform::ImageRef dimmedGlyphs(const platform::ImageRef& picture, const platform::ImageRef& band, bool darkBar);
platform::ImageRef revealedPicture(const platform::ImageRef& picture, const platform::ImageRef& band);

struct Tint {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 255;
};

// An icon drawn into RGBA bytes (premultiplied, rows top first) at `scale` pixels per point, in
// `space`; a template icon is painted with the tint and gives none without one.
struct DrawnPixels {
  std::vector<std::uint8_t> pixels;
  int w = 0;
  int h = 0;
};
std::optional<DrawnPixels> barDrawn(const platform::Icon& icon, double scale, platform::ColorSpace space,
                                    std::optional<Tint> tint);

// The picture moved from the bar colour it was made on onto the bar in `onto`; opaque.
// `plain` is the same stretch without icons on the old bar colour, used when the sizes match.
// The result is in `space`, Display P3 when none is given.
platform::ImageRef recoloured(const platform::ImageRef& picture, const platform::ImageRef& onto, int fromX,
                              const platform::ImageRef& plain,
                              std::optional<platform::ColorSpace> space = std::nullopt);

}  // namespace DodiRerBarPicture
