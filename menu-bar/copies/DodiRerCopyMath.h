#pragma once

#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightCompose.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

// The numbers behind the copies of the packed cover and the pictures they show: where a copy
// goes, how far its picture reaches down, which rows fade at the foot and which columns are
// painted below the band. Pure; rectangles in global points (y up) unless a name says pixels.
namespace DodiRerCopyMath {

// Halves away from zero.
[[nodiscard]] int nearest(double x);

// How far the copy lies from the cover: the same distance from its display's right edge, its
// centre on the centre of its own bar (bar heights when both are known).
struct Offset {
  double dx = 0;
  double dy = 0;
};
[[nodiscard]] Offset plannedOffset(const platform::Rect& coverScreen, const platform::Rect& copyScreen,
                                   std::optional<double> coverBarPt, std::optional<double> copyBarPt);

// The cover's own foot fade: none when the crop ends above the bar's last row or the fade
// would start within two rows of it. `lowestInkRow` is -1 without ink.
[[nodiscard]] std::optional<DodiRerGlyphBoxes::FootFade> coverFootFade(double barHeightPt, double scale, int cropMaxY,
                                                                       int lowestInkRow);

// The lowest pixel row of the glyph layer with alpha above 1 over columns [minX, maxX); -1
// when there is none or the buffer is not width x height x 4 bytes.
[[nodiscard]] int lowestInkRow(const std::uint8_t* pixels, std::size_t bytes, int width, int height, int minX,
                               int maxX);

// A drawn placement in pixel columns of the photo.
struct PlacedColumns {
  int sourceStart = 0;
  int sourceEnd = 0;
  int destStart = 0;
};
// The column stretches (photo pixels) where the cover paints below its band: inked columns
// and where their glyphs now stand, widened by 2, merged; the whole crop when the first glyph
// stands more than 2 px in from the crop's left edge.
[[nodiscard]] std::vector<DodiRerTightCompose::ColumnRange> belowBandStretches(
    const std::uint8_t* glyphs, std::size_t bytes, int width, int height, const platform::Rect& cropPx, int barRows,
    const std::vector<PlacedColumns>& placed);

// How many rows of the taller picture of `shownWidth` columns reach the bottom of a bar `barPt`
// high whose top lies `topGap` points below the copy's top.
[[nodiscard]] int rowsToBarBottom(int shownWidth, double barPt, double topGap, double plannedWidth);

// Pixels per point of a copy's picture, snapped to a whole number within 0.02 of it.
[[nodiscard]] double snappedPixelsPerPoint(double k);

// Where the front application's menus end on a bar, given the raw end there: 10 pt left of it,
// or the end seen on the main bar carried over (its distance from its display's left edge + 8,
// at most the raw end); a settling copy that already starts further left keeps its place.
struct MenusEndInputs {
  double raw = 0;
  double seen = 0;                       // 0 until one is seen
  std::optional<double> seenScreenMinX;  // the display the seen end lies on
  double screenMinX = 0;
  std::optional<double> settlingCopyMinX;  // only while the bars settle, same display frame
};
[[nodiscard]] double menusEnd(const MenusEndInputs& in);

}  // namespace DodiRerCopyMath
