// The log's forms of frames and colours, and the attached display with a number.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/colour/DodiRerCoverLooksLogic.h"

std::string DodiRerCoverController::frameText(const platform::Rect& frame) {
  return "(" + decimalText(frame.minX()) + ", " + decimalText(frame.minY()) + ", " + decimalText(frame.width()) +
         ", " + decimalText(frame.height()) + ")";
}

std::string DodiRerCoverController::colourText(const std::optional<std::vector<int>>& rgb) {
  return DodiRerCoverLooksLogic::colourText(rgb);
}

std::optional<platform::Screen> DodiRerCoverController::screenWithID(DisplayID id) {
  for (const auto& screen : platform::Screens::all()) {
    if (displayID(screen) == id) return screen;
  }
  return std::nullopt;
}
