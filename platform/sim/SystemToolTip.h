#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <string>

namespace platform {
class Canvas;
}

namespace sim {

class Desktop;

// A tool tip the system shows: the text and its box in global space (top-left, y down).
struct ShownToolTip {
  std::string text;
  platform::Rect box;
};

// The system's tool tips over the program's windows: once the pointer has rested on a view with
// a tip for the initial delay, a small pale box with the text stands near it, until the pointer
// moves again or anything is clicked, typed or scrolled. Main thread.
namespace SystemToolTip {

// The system's own delay, for a program that sets none.
constexpr double kSystemDelaySeconds = 1.0;

// The rest before a tip shows: the program's "NSInitialToolTipDelay" (milliseconds) when set.
double delaySeconds();
// The tip of the program's view under `global`; empty when there is none.
std::string textAt(Desktop& desktop, platform::Point global);
// The tip on screen now, if any.
std::optional<ShownToolTip> shown(Desktop& desktop);
// Draws the tip on a canvas laid out in global points.
void draw(platform::Canvas& canvas, const ShownToolTip& tip, bool dark);

}  // namespace SystemToolTip
}  // namespace sim
