// The cover's placement and what the display changes answer.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/displays/DisplayChanges.h"

#include <algorithm>

// Only records the placement; the panel is not moved here. A display without an id clears the
// earlier record, so the cover is not taken to be still there, and the display's size is passed on
// either way.
void DodiRerCoverController::placeCover(const platform::Rect& frame, const platform::Screen& screen) {
  placedFrame_ = frame;
  if (const auto id = BarLookup::displayID(screen)) {
    placedScreen_ = cover::PlacedScreen{*id, screen.frame};
  } else {
    placedScreen_.reset();
  }
  displays_->coverPlaced(screen.frame.size);
}

void DodiRerCoverController::pinToBar() { displays_->pinToBar(); }
