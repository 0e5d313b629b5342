#pragma once

#include "platform/Geometry.h"
#include "platform/Screen.h"

#include <optional>
#include <vector>

// Placement and sizing of the floating list panels, apart from their windows. AppKit screen space.
namespace FloatingListPanelMath {

inline constexpr double kAnchorGap = 4;
inline constexpr double kTopDropWithoutAnchor = 120;
inline constexpr double kScreenMargin = 8;

// Centred 4 pt under the anchor, or without one centred on `pointerVisible` `topDrop` below its top.
platform::Point unclampedOrigin(const std::optional<platform::Rect>& anchor, const platform::Rect& pointerVisible,
                                platform::Size size, double topDrop = kTopDropWithoutAnchor);
// Kept 8 pt inside `visible`; where the two bounds cross, the upper one wins.
platform::Point clampedOrigin(platform::Point origin, platform::Size size, const platform::Rect& visible);
// The first screen holding the pointer, else the main screen, else the first.
std::optional<platform::Screen> screenForPointer(const std::vector<platform::Screen>& screens,
                                                 const std::optional<platform::Screen>& main, platform::Point pointer);
// How many rows fit `budget`: by the rows' bottoms once laid out (the largest i whose row
// i − 1 ends within the budget, at most `cap`), else budget / rowHeight; 1 at least.
int rowsFitting(double budget, const std::vector<double>& rowBottoms, double rowHeight, int cap);

}  // namespace FloatingListPanelMath
