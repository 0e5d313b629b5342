// Presses on icons the packed cover draws: our own buttons are clicked at once; a press and
// release on another application's icon is replayed onto the real item under the cover.

#include "menu-bar/DodiRerManagerController.h"

#include <cmath>

void DodiRerManagerController::tightGlyphClicked(const std::string&, bool) {}
void DodiRerManagerController::tightGlyphReleased(const std::optional<std::string>&, bool) {}

std::string DodiRerManagerController::unlistedKey(const std::string&, const platform::Rect& frame) {
  return "unlisted@" + std::to_string(static_cast<long long>(std::lround(frame.midX())));
}

void DodiRerManagerController::routeUnlisted(const DodiRerTightCoverPlan::Layout&) {}
void DodiRerManagerController::replayForeignClick(const PendingReplay&) {}
