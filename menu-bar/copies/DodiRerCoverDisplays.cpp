// The log's forms of frames and colours, the attached display with a number, the cover's
// placement and what the display changes answer.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/displays/DisplayChanges.h"

#include <algorithm>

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

void DodiRerCoverController::placeCover(const platform::Rect& frame, const platform::Screen& screen) {
  placedFrame = frame;
  if (const auto id = displayID(screen)) {
    placedScreen = PlacedScreen{*id, screen.frame};
  } else {
    placedScreen.reset();
  }
  displays_->coverPlaced(screen.frame.size);
}

void DodiRerCoverController::endMainScreenGone() { displays_->endMainScreenGone(); }

bool DodiRerCoverController::mainScreenGone() const { return displays_->mainScreenGone(); }

void DodiRerCoverController::pinToBar() { displays_->pinToBar(); }

void DodiRerCoverController::coverShownOnItsBar(DisplayID screen) { displays_->coverShownOnItsBar(screen); }
