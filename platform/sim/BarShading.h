#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace sim {

class Desktop;

// How the system shades the bars it draws on its own: a bar over the revealed desktop at three
// quarters of its light, and the dimmed dark bar of a display whose look says it darkens,
// through the levels the system dims with. Applied to a rendered stretch of global space.
namespace BarShading {

// Whether the system's "WindowManager" window shows the desktop revealed.
bool desktopRevealed(Desktop& desktop);
// Shades the bar bands inside `image`, which shows `global` at `scale` pixels a point.
void shade(Desktop& desktop, platform::Image& image, const platform::Rect& global, double scale);

}  // namespace BarShading
}  // namespace sim
