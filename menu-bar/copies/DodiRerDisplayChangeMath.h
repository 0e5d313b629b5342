#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

// The arithmetic that keeps the cover and its copies on their bars after displays changed:
// how far a placement moves with its display, how much of a bar photo a repaint keeps, where
// the front application's menus end on another bar, and how long a new display is held.
namespace DodiRerDisplayChangeMath {

// The nearest whole number, halves away from zero.
[[nodiscard]] long long nearest(double x);

// A placement recorded against `recordedScreen`, carried along with its display's top-right
// corner to where that display stands now.
[[nodiscard]] platform::Rect shiftedWithScreen(const platform::Rect& placed, const platform::Rect& recordedScreen,
                                               const platform::Rect& currentScreen);

// The band of a bar photographed for a copy: a notched bar of 33 or 39 pt shows a solid band of
// 25 or 29 pt; any other bar its own height.
[[nodiscard]] std::optional<double> survivorBandHeight(std::optional<double> barHeightPt);

// How many of a photo's rows a repaint keeps. `measuredPt` is the photo's height in points
// (none when it cannot be told); all rows are kept unless the photo reaches well below the
// picture.
struct PhotoRows {
  std::optional<double> measuredPt;
  int keptRows = 0;
};
[[nodiscard]] PhotoRows photoRows(int photoWidthPx, int photoHeightPx, double photoWidthPt,
                                  std::optional<double> photoHeightPt, int pictureHeightPx, double pictureScale);

// Where the front application's menus end on a bar, bounded by the copy's left edge `leftPt`.
struct MenusEndInputs {
  bool notched = false;
  double displayMinX = 0;
  double leftPt = 0;
  // The offset recorded before the change, when the application that owned the bar then
  // still owns it.
  std::optional<double> sameOwnerOffset;
  // The provider's answer in global points, when it was asked.
  std::optional<double> providerEnd;
  // The horizontal spans (minX, maxX) of every display, to find the provider's display.
  std::vector<std::pair<double, double>> displaySpans;
};
struct MenusEnd {
  double end = 0;
  bool fromBefore = false;
};
[[nodiscard]] MenusEnd menusEnd(const MenusEndInputs& inputs);

// The seconds a new display is still held: `holdLength` from when it was first seen.
[[nodiscard]] double holdRemaining(double holdLength, double now, double firstSeen);

// The pixels a copy grows by to reach its display's right edge; 0 when it already does.
[[nodiscard]] int reflowExtraPx(int pictureWidthPx, double frameWidth, double frameMaxX, double displayMaxX);

// The vertical lift of a stand-in on a bar of another height than the cover's.
[[nodiscard]] double standInLift(std::optional<double> coverBarHeight, std::optional<double> barHeight);

}  // namespace DodiRerDisplayChangeMath
