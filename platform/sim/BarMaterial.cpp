/*
 * Turns a tone and a point row into a premultiplied veil, then lays such a veil over one colour
 * channel. Both blends take the alpha and tint that row() yields, one in unrounded doubles and the
 * other in bytes.
 */
#include "platform/sim/BarMaterial.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

// The straight tint and the veil's strength at the top and foot rows.
struct Look {
  double red = 0;
  double green = 0;
  double blue = 0;
  double topAlpha = 0;
  double footAlpha = 0;
};

constexpr Look kLight{246, 246, 246, 0.82, 0.77};
constexpr Look kDark{30, 30, 32, 0.74, 0.69};

std::uint8_t premultiplied(double component, std::uint8_t alpha) {
  return static_cast<std::uint8_t>(std::lround(component * alpha / 255.0));
}

}  // namespace

BarMaterial::Row BarMaterial::row(Tone tone, int pointRow) {
  const Look& look = tone == Tone::light ? kLight : kDark;
  const double t = static_cast<double>(std::clamp(pointRow, 0, kRows - 1)) / (kRows - 1);
  // Light, row 0: 0.82 * 255 rounds to alpha 209, and red becomes 246 * 209 / 255, or 202. The
  // tints derive from the rounded alpha, so none exceeds it.
  const auto alpha = static_cast<std::uint8_t>(std::lround((look.topAlpha + (look.footAlpha - look.topAlpha) * t) * 255));
  return Row{alpha, {premultiplied(look.red, alpha), premultiplied(look.green, alpha), premultiplied(look.blue, alpha)}};
}

double BarMaterial::veiled(double under, std::uint8_t tint, std::uint8_t alpha) {
  return under * (255 - alpha) / 255.0 + tint;
}

std::uint8_t BarMaterial::veiledByte(std::uint8_t under, std::uint8_t tint, std::uint8_t alpha) {
  // pixman's rounded 8-bit multiply, then a saturating add.
  const unsigned product = static_cast<unsigned>(under) * (255u - alpha) + 128u;
  const unsigned scaled = ((product >> 8) + product) >> 8;
  return static_cast<std::uint8_t>(std::min(scaled + tint, 255u));
}

}  // namespace sim
