#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The pure steps of repainting a shown packed cover from a fresh photograph with the plan it
// already has: where to look for each drawn icon's ink, whether it is still where it was
// planned, how strong it is, and which band of the composed bar the cover shows. Points are
// global; pixels count from the photograph's top-left corner.
namespace TightRepaintLogic {

// A drawn icon may drift this far from where the plan found it before it counts as moved.
inline constexpr double kMovedSlackPt = 1;
// Each drawn icon's ink is looked for this much beyond its planned box on either side.
inline constexpr double kSearchWideningPt = 2;

// One frame per drawn placement, in order: its source widened by kSearchWideningPt sideways.
[[nodiscard]] std::vector<DodiRerGlyphBoxes::Frame> searchFrames(const std::vector<DodiRerTightPlan::Placement>& drawn);

// For each drawn placement, in order: its id alone when `boxes` has none for it, "ID moved
// a..b -> c..d" when either edge is more than kMovedSlackPt from the planned one.
[[nodiscard]] std::vector<std::string> lostOrMovedInk(const std::vector<DodiRerTightPlan::Placement>& drawn,
                                                      const std::map<std::string, platform::Rect>& boxes);

// The highest alpha within each box's pixel columns, rows top to bottom, stopping at 255; a
// box without columns reads 0. None at all when the picture is empty, the scale not positive
// or the bytes shorter than the picture.
[[nodiscard]] std::vector<DodiRerGlyphBoxes::Peak> inkPeaks(std::span<const std::uint8_t> rgba, int widthPx,
                                                            int heightPx, double originX, double scale,
                                                            const std::vector<DodiRerGlyphBoxes::Box>& boxes);

// The height of the band the cover shows: 25 pt on a 33 pt bar, 29 pt on a 39 pt bar, else the bar.
[[nodiscard]] double bandHeightPt(double barHeightPt);

// The cover's band cut from a composed picture of `regionPt`, in pixels rounded half away from
// zero; none when any edge is not finite, the band is empty or it runs outside the picture.
[[nodiscard]] std::optional<platform::Rect> cropPx(double coverMinX, double coverMaxX, const platform::Rect& regionPt,
                                                   double scale, double bandHeightPt, int widthPx, int heightPx);

// A middle-row colour that shows no bar at all: every channel under 3 (an empty list too).
[[nodiscard]] bool showsNoBar(const std::optional<DodiRerBarMeasure::RGB>& midRow);
// A middle-row colour of a real bar to compare a black photograph with: some channel at 20 or more.
[[nodiscard]] bool showsABar(const std::optional<DodiRerBarMeasure::RGB>& midRow);

// "[12, 0, 3]".
[[nodiscard]] std::string rgbText(const DodiRerBarMeasure::RGB& rgb);

}  // namespace TightRepaintLogic
