/*
 * Sorts a pointer position by height first and then by horizontal distance, so the chevron's
 * margin matters only inside the bar band.
 */
#include "menu-bar/hover/HiddenBarHoverZone.h"

#include <algorithm>

namespace HiddenBarHoverZoneMath {

HiddenBarHoverZone zone(platform::Point pointer, const platform::Rect& screenFrame,
                        const platform::Rect& visibleFrame, const platform::Rect& chevron) {
  const double top = screenFrame.maxY();
  // With a screen top of 900 and a visible top of 875, heights 875 to 900 are in the band, both
  // ends included. The minimum keeps the band from turning upside down.
  const double bottom = std::min(top, visibleFrame.maxY());
  if (pointer.y < bottom || pointer.y > top) return HiddenBarHoverZone::offBar;
  const bool nearChevron = pointer.x >= chevron.minX() - kChevronMargin && pointer.x <= chevron.maxX() + kChevronMargin;
  return nearChevron ? HiddenBarHoverZone::overChevron : HiddenBarHoverZone::onBar;
}

}  // namespace HiddenBarHoverZoneMath
