#pragma once

#include "platform/Geometry.h"

// Where the pointer is relative to the menu bar and the chevron, for the hover reveal.
enum class HiddenBarHoverZone {
  overChevron,  // inside the bar band and within the margin of the chevron, horizontally
  onBar,        // inside the bar band, elsewhere
  offBar,       // outside the bar band
};

// Pure: everything in AppKit space (bottom-left, y up).
namespace HiddenBarHoverZoneMath {

// How far left and right of the chevron still counts as over it, in points.
inline constexpr double kChevronMargin = 8;

// The band runs from the lower of the screen's top and its visible area's top up to the
// screen's top; with a visible area reaching the top it is the single line at the top.
HiddenBarHoverZone zone(platform::Point pointer, const platform::Rect& screenFrame,
                        const platform::Rect& visibleFrame, const platform::Rect& chevron);

}  // namespace HiddenBarHoverZoneMath
