#pragma once

#include "platform/Geometry.h"

namespace mail {

// Where the reader window goes beside the drop-down: left of it when it fits, else right of
// it, else on the roomier side kept inside the visible frame; top edges aligned, kept 8 pt
// inside the visible frame (the bottom margin when the reader is taller than the frame).
namespace ReaderPlacementMath {

inline constexpr double kGap = 8;

// `dropDown`: the drop-down's window frame; `visible`: the visible frame of its screen.
platform::Point origin(platform::Rect dropDown, platform::Rect visible, platform::Size reader);

}  // namespace ReaderPlacementMath
}  // namespace mail
