#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "platform/Screen.h"

#include <optional>
#include <vector>

// Pure measures of the system's overflow and the bar under it. Any thread.
namespace ApplePileLogic {

// The bottom of the bar on `screen`, in its own (y up) coordinates: from the measured bar
// height, else the largest of 24 pt, the gap above the visible frame and the camera inset.
[[nodiscard]] double barBottomY(const platform::Screen& screen, std::optional<double> measuredBarHeight);

// Whether the bar looks full: the leftmost item standing in the bar's top band (at least 1 pt
// wide, top less than 5 pt down) starts left of x = 300.
[[nodiscard]] bool looksFull(const std::vector<DodiRerBarItem>& census);

}  // namespace ApplePileLogic
