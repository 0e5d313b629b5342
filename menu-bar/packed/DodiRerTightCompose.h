#pragma once

#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

// Pure picture work for the packed cover: composing the cover from a bar photograph, pixel
// rectangles of photographs, lengthening a band of a picture downwards, and stretching back
// a photograph the capture service squeezed. Rows of every picture count from the top.
namespace DodiRerTightCompose {

struct Gap {
  enum class Kind { sizeMismatch, noContext, nothingToDraw };
  Kind kind = Kind::noContext;
  std::string description;  // sizeMismatch only

  static Gap sizeMismatch(std::string description) { return Gap{Kind::sizeMismatch, std::move(description)}; }
  static Gap noContext() { return Gap{Kind::noContext, {}}; }
  static Gap nothingToDraw() { return Gap{Kind::nothingToDraw, {}}; }
  friend bool operator==(const Gap&, const Gap&) = default;
};

// The case name, with the description in parentheses for a size mismatch.
std::string text(const Gap& gap);
// A scale as the mismatch text writes it: at least one digit after the point, "nan" for NaN.
std::string scaleText(double scale);

struct Composed {
  platform::ImageRef image;
  std::vector<std::string> drawn;  // the ids drawn, in placement order
};

// Copies each icon's pixels from the glyph picture to its packed place on a copy of the
// background; placements that fall outside either picture are left out.
[[nodiscard]] std::expected<Composed, Gap> image(const platform::ImageRef& background, const platform::ImageRef& glyphs,
                                                 const platform::Rect& regionPt, double scale,
                                                 const std::vector<DodiRerTightPlan::Placement>& placements);

// The pixel rectangle of a rectangle in points within a photograph of `regionPt`; with
// `mustFit` none unless it lies wholly inside, otherwise clipped to the picture.
std::optional<platform::Rect> pixelRect(const platform::Rect& rect, const platform::Rect& regionPt, double scale,
                                        int widthPx, int heightPx, bool mustFit);

// A half-open range of pixel columns [first, end).
struct ColumnRange {
  int first = 0;
  int end = 0;
};

// The band `crop` (pixels) lengthened down to row `bottomPx`; below the band only the
// columns inside `columns` (ascending, not overlapping) keep their pixels.
platform::ImageRef extendedBelowBand(const platform::ImageRef& image, const platform::Rect& crop, int bottomPx,
                                     const std::vector<ColumnRange>& columns);

// Clears, from row `firstRow` down, every column of `image` outside the `kept` ranges
// (ascending, not overlapping), which count columns from `origin` of the picture's own.
void clearBelowOutside(platform::Image& image, int firstRow, const std::vector<ColumnRange>& kept, int origin);

struct Unsqueezed {
  platform::ImageRef image;
  int drawnWidth = 0;
};

// A photograph whose content came back squeezed into its left part, stretched back to the
// full width, with the width that was really drawn; none when it does not look squeezed.
std::optional<Unsqueezed> unsqueezed(const platform::ImageRef& image);

}  // namespace DodiRerTightCompose
