// The cover's call on its away patch (away/AwayPatch.h).

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/away/AwayPatch.h"
#include "platform/Screen.h"

void DodiRerCoverController::showAwayPatch(double minX, double maxX, const platform::Screen& screen, bool noCoverYet,
                                           std::function<void(bool)> done) {
  away_->show(minX, maxX, screen, noCoverYet, std::move(done));
}
