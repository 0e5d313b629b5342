#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <vector>

// Reads where other menu-bar items stand from their frames (global points, top-left origin):
// where the items left of the cover begin, and which stretch of the covered display's bar holds
// the hidden items while our own items show on another display's bar. Keeps no state.
namespace DodiRerBarNeighbours {

struct Stretch {
  double minX = 0;
  double maxX = 0;
  friend bool operator==(const Stretch&, const Stretch&) = default;
};

// The smallest left edge of the items at least 1 pt wide that start more than 0.5 pt right of
// the screen's left edge and more than 0.5 pt left of the cover; none when there is none.
[[nodiscard]] std::optional<double> leftOfCover(const std::vector<platform::Rect>& items, double coverMinX,
                                                const platform::Rect& screen);

// The stretch of the covered display's bar (`mainItems` on `mainScreen`) that holds the hidden
// items, given the items of the display that shows our chevron (`awayItems` on `awayScreen`),
// the chevron's window frame `arrow` and the right end of the covered screen's notch.
[[nodiscard]] std::optional<Stretch> hiddenStretch(const std::vector<platform::Rect>& mainItems,
                                                   const std::vector<platform::Rect>& awayItems,
                                                   const platform::Rect& arrow, const platform::Rect& mainScreen,
                                                   const platform::Rect& awayScreen, std::optional<double> notchRight);

}  // namespace DodiRerBarNeighbours
