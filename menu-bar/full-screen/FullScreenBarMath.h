#pragma once

#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <optional>
#include <vector>

// The numbers and pictures behind the cover on a pulled-down full-screen bar: when two photos
// agree, how tall the picture is, the picture itself and whether two fills match. Pure;
// rectangles in global points.
namespace FullScreenBarMath {

// A full-screen bar picture: the photo's one-pixel fill stretched, the packed icons drawn on
// it, and the cover rectangle (global points) cut out; none when the photo will not do.
[[nodiscard]] platform::ImageRef fullScreenImage(const platform::ImageRef& glyphs, const platform::Rect& regionPt,
                                                 double scale,
                                                 const std::vector<DodiRerTightPlan::Placement>& placements,
                                                 const platform::Rect& coverRect, std::optional<double> barHeightPt);
// The photo's fill: its pixel at (1, 1) as a one-pixel picture, or null.
[[nodiscard]] platform::ImageRef fillPixelOf(const platform::ImageRef& picture);
// Whether two pictures have the same fill at (1, 1), within 3 per channel.
[[nodiscard]] bool sameFill(const platform::ImageRef& a, const platform::ImageRef& b);
// The same against a one-pixel fill.
[[nodiscard]] bool sameFillAsPixel(const platform::ImageRef& image, const platform::ImageRef& fillPixel);
// Whether two consecutive photos' ink counts let a full-screen picture be built: both at
// least 40 and within one percent of each other; a first photo (no previous ink) never does.
[[nodiscard]] bool fullScreenInksAgree(std::optional<long long> previousInk, long long ink);
// The height of the full-screen picture for a bar of `barHeightPt`: the notched bars of 33 and
// 39 pt show a solid bar of 25 and 29 pt; any other height is kept.
[[nodiscard]] double fullScreenPictureHeightPt(double barHeightPt);

}  // namespace FullScreenBarMath
