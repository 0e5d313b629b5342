#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstdint>
#include <memory>
#include <set>

namespace sim {

class Desktop;
struct Display;

// Software pictures of the simulated screens. Only the asked-for rectangle is drawn:
// desktop pictures, then windows by layer, the menu bars with their material, titles and
// status items among them, and the notch on top.
namespace DesktopRenderer {

// Which windows a picture of a display shows.
struct Filter {
  enum class Kind { excluding, including };
  Kind kind = Kind::excluding;
  std::set<std::uint32_t> windows;  // left out, or the only ones shown
  bool includeMenuBar = true;  // false: the bars' titles and icons go, their ground stays
  // The system's tool tip under a resting pointer; only pictures of a whole display show it.
  bool includeToolTip = false;
};

// The whole display at its own scale, with the tool tip that shows. Empty when the display has
// no area or is too large.
platform::ImageRef render(const Display& display);

// A rectangle of global space (points) at `scale`, as the display at `displayIndex` shows it
// through the filter. What no window covers is black. Empty when the picture would be empty
// or too large.
std::shared_ptr<platform::Image> renderArea(Desktop& desktop, std::size_t displayIndex, const platform::Rect& global,
                                            double scale, const Filter& filter);

// One window alone on a clear ground; `source` is in the window's own points (top-left).
// Empty when the window is unknown or the picture would be empty.
std::shared_ptr<platform::Image> renderWindow(Desktop& desktop, std::uint32_t window, const platform::Rect& source,
                                              double scale);

// A full-screen application's bar on the display numbered `display`, as its window shows it:
// opaque in `fill`, with the menus and the status items in an ink that stands out from it.
// Empty for an unknown display.
platform::ImageRef renderFullScreenBar(Desktop& desktop, std::uint32_t display, platform::Color fill, double scale);

}  // namespace DesktopRenderer
}  // namespace sim
