#pragma once

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "platform/Icon.h"

#include <optional>
#include <string>

// The pictures of the program's own status items. They match a system folder symbol at
// 15 pt in ink height and weight, whatever symbol the user picked: the symbol is rendered
// once at three times the size, cropped to its ink and scaled to the reference ink height.
// Every result is a template (the bar tints it). Sizes are points.
namespace StatusIconGlyph {

inline constexpr platform::FontWeight iconWeight = platform::FontWeight::regular;
// Glyphs are rendered and kept at three pixels per point.
inline constexpr int kRenderScale = 3;

struct ReferenceMetrics {
  double inkHeight = 0;  // the symbol's ink height
  double sideInset = 0;  // half of the width beside the ink, never negative
};

// A cropped glyph's size scaled to `targetH` (kept when not above 0), its width further by
// `widthScale`.
platform::Size scaledSize(double srcW, double srcH, double targetH, double widthScale);
// The picture cut to its ink (alpha above 0.1), drawn at `scale` pixels per point.
std::optional<platform::Icon> tightGlyph(const platform::Icon& image, int scale);
std::optional<ReferenceMetrics> referenceMetrics(const std::string& symbol, double pointSize);
// A template glyph from a system symbol: its ink scaled to `targetHeight` (none: kept), the
// width by `widthScale`, with `sideMargin` of room on either side.
std::optional<platform::Icon> make(const std::string& symbol, double pointSize, std::optional<double> targetHeight,
                                   double widthScale, double sideMargin, const std::string& accessibility);

std::optional<platform::Icon> appsIcon(const std::string& symbol);
std::optional<platform::Icon> clipboardIcon(const std::string& symbol);
std::optional<platform::Icon> notesIcon(const std::string& symbol);
// Two nested rounded squares.
platform::Icon hubIcon(double targetHeight);
// An A of three sticks: two legs crossing below the top, and a bar.
platform::Icon appStoreAIcon(double targetHeight, double crossFraction);

}  // namespace StatusIconGlyph
