#include "launch/own-icons/OwnIconCuratorLogic.h"

namespace OwnIconCuratorLogic {

bool classicHideSafe(double separatorMaxX, const std::vector<OwnIconMinX>& ownIcons) {
  // Safe exactly when the list of icons left of the separator is empty; no icon at all proves nothing.
  return !ownIcons.empty() && ::ownIconsLeftOfSeparator(separatorMaxX, ownIcons, kSeparatorMargin).empty();
}

double notchRightEdge(const std::optional<platform::Screen>& mainScreen) {
  if (!mainScreen || !(mainScreen->safeAreaTopInset > 0) || !mainScreen->notchRightEdge) return 0;
  return *mainScreen->notchRightEdge;
}

bool ownIconEaten(const std::vector<platform::Rect>& ownFrames, double notchRightEdge) {
  for (const auto& frame : ownFrames) {
    if (frame.minX() < 0) return true;
    if (frame.midX() < notchRightEdge) return true;
  }
  return false;
}

}  // namespace OwnIconCuratorLogic
